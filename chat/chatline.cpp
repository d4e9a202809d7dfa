/*
 * Trial-reads, completes, names and formats the text that chat rooms handle. PeerLineProblem
 * judges a line without showing it, while AsChatLine and InCharactersFont produce RTF from a box's
 * contents or from plain words. The functions keep no state between calls.
 */
#include "chat/chatline.h"

#include "characters/clscharacter.h"
#include "emotes_macros/clsemotes.h"
#include "platform/richtext/makertf.h"
#include "platform/richtext/rtfreader.h"

#include <QTextCursor>
#include <QTextDocument>

namespace veld::chat {

std::optional<QString> PeerLineProblem(const QString& rtf) {
    // The length test comes first, so an overlong text is never parsed.
    if (rtf.size() > kMaxPeerLineChars)
        return QStringLiteral("the line is %1 characters long").arg(rtf.size());
    if (!rtf::LooksLikeRtf(rtf))
        return QStringLiteral("the line is no rich text");
    // The trial insert goes into a throwaway document, so a text that fails halfway leaves nothing
    // in a shown one.
    QTextDocument scratch;
    QTextCursor cursor(&scratch);
    if (!rtf::InsertRtf(cursor, rtf))
        return QStringLiteral("the line's rich text is not well formed");
    return std::nullopt;
}

QString AsChatLine(const QString& boxRtf) {
    // The last brace closes the RTF group, so the paragraph goes just before it: "{\rtf1 Hi}" ends
    // up as "{\rtf1 Hi\par", a line break and "}". Text without a closing brace comes back
    // unchanged.
    const qsizetype end = boxRtf.lastIndexOf(u'}');
    if (end < 0)
        return boxRtf;
    QString line = boxRtf;
    line.insert(end, QStringLiteral("\\par\r\n"));
    return line;
}

QString NewRoomName(const QString& playerName, int count) {
    return playerName + QString::number(count);
}

QString DailyLogPath(const QString& logsPath, const QDate& day) {
    return logsPath + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_Veldmoran.VM2");
}

QString InCharactersFont(const QString& text, const clsCharacter& who) {
    const QString rtf = TeskUtility::MakeRTF(text, who.m_nFontColor, who.m_oFont, false);
    // While no emote object exists the RTF is returned unconverted.
    return g_oEmotes ? g_oEmotes->ConvertEmotes(rtf) : rtf;
}

} // namespace veld::chat
