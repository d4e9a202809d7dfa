#include "network/playernames.h"

#include <QList>
#include <algorithm>
#include <unicode/uspoof.h>

namespace veld::net {

namespace {

// A character that would break a list line or hide in it: tab, line feed and
// the other controls, the line and paragraph separators, and the invisible
// and formatting characters (bidirectional controls among them).
bool Unprintable(char32_t c) {
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph || category == QChar::Other_Format;
}

bool CombiningMark(char32_t c) {
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// ICU's spoof checker, made once; its skeletons are made without changing it.
const USpoofChecker* SpoofChecker() {
    static const auto checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* made = uspoof_open(&status);
        if (U_FAILURE(status))
            return static_cast<USpoofChecker*>(nullptr);
        uspoof_setChecks(made, USPOOF_CONFUSABLE, &status);
        return made;
    }();
    return checker;
}

// The name's confusable skeleton: names that look alike have equal skeletons.
QString Skeleton(const QString& name) {
    const USpoofChecker* checker = SpoofChecker();
    if (!checker)
        return name;
    QString skeleton(name.size() * 2 + 8, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uspoof_getSkeleton(
            checker, 0, reinterpret_cast<const UChar*>(name.utf16()),
            static_cast<int32_t>(name.size()), reinterpret_cast<UChar*>(skeleton.data()),
            static_cast<int32_t>(skeleton.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            skeleton.resize(length);
            continue;
        }
        if (U_FAILURE(status))
            return name;
        skeleton.resize(length);
        return skeleton;
    }
    return name;
}

// The name with its accents taken off: an accent put on a letter of another
// player's name ("Eve" with an acute over its last letter) reads as that name
// on a list at a glance, and the confusable skeletons keep such marks.
QString WithoutMarks(const QString& name) {
    QString bare;
    for (const char32_t c : name.normalized(QString::NormalizationForm_D).toUcs4())
        if (!CombiningMark(c))
            bare.append(QString::fromUcs4(&c, 1));
    return bare;
}

// One name stands for another when they differ only in letter case,
// surrounding blanks, accents, or letters that look alike.
bool Alike(const QString& a, const QString& b) {
    const QString bareA = a.trimmed();
    const QString bareB = b.trimmed();
    if (QString::compare(bareA, bareB, Qt::CaseInsensitive) == 0)
        return true;
    const auto folded = [](const QString& name) { return Skeleton(name).toCaseFolded(); };
    return folded(bareA) == folded(bareB) ||
           folded(bareA.toCaseFolded()) == folded(bareB.toCaseFolded()) ||
           folded(WithoutMarks(bareA).toCaseFolded()) == folded(WithoutMarks(bareB).toCaseFolded());
}

} // namespace

NameRefusal CheckJoiningName(const QString& name, const NetPlayerList& players) {
    const QList<uint> characters = name.toUcs4();
    if (std::any_of(characters.begin(), characters.end(), [](uint c) { return Unprintable(c); }))
        return NameRefusal::ControlCharacter;
    const QString bare = name.trimmed();
    if (bare.isEmpty())
        return NameRefusal::Empty;
    if (CombiningMark(bare.toUcs4().value(0)))
        return NameRefusal::ControlCharacter;
    if (HolderOfName(name, players))
        return NameRefusal::Taken;
    return NameRefusal::None;
}

std::optional<std::int32_t> HolderOfName(const QString& name, const NetPlayerList& players) {
    for (const NetPlayer& player : players.Items)
        if (Alike(player.Name, name))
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
        return QStringLiteral("The host refused the player name: it holds a tab, a line break, "
                              "another control character or an invisible or formatting "
                              "character, or it starts with an accent.");
    default:
        return QStringLiteral("The host refused to let this copy join the session.");
    }
}

} // namespace veld::net
