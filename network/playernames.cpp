#include "network/playernames.h"

#include <algorithm>

namespace veld::net {

namespace {
// A character that would break a list line or hide in it: tab, line feed and
// the other controls, and the line and paragraph separators.
bool Unprintable(QChar c) {
    const auto category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}
} // namespace

NameRefusal CheckJoiningName(const QString& name, const NetPlayerList& players) {
    const QString bare = name.trimmed();
    if (std::any_of(name.begin(), name.end(), Unprintable))
        return NameRefusal::ControlCharacter;
    if (bare.isEmpty())
        return NameRefusal::Empty;
    if (HolderOfName(name, players))
        return NameRefusal::Taken;
    return NameRefusal::None;
}

std::optional<std::int32_t> HolderOfName(const QString& name, const NetPlayerList& players) {
    const QString bare = name.trimmed();
    for (const NetPlayer& player : players.Items)
        if (QString::compare(player.Name.trimmed(), bare, Qt::CaseInsensitive) == 0)
            return player.Number;
    return std::nullopt;
}

QString NameRefusalText(std::int32_t refusal, const QString& name) {
    switch (static_cast<NameRefusal>(refusal)) {
    case NameRefusal::Taken:
        return QStringLiteral("The host refused the name \"%1\": a player of that name is "
                              "already in the session.")
            .arg(name);
    case NameRefusal::Empty:
        return QStringLiteral("The host refused an empty player name.");
    case NameRefusal::ControlCharacter:
        return QStringLiteral("The host refused the player name: it holds a tab, a line break or "
                              "another control character.");
    default:
        return QStringLiteral("The host refused to let this copy join the session.");
    }
}

} // namespace veld::net
