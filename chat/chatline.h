#pragma once
// What a chat line and a room's name must be: a line that came from another
// copy is shown only when it is rich text that reads whole and is not too long;
// rooms made from the main window are named after the player and a count; the
// conversation of a day goes to one log file.

#include <QDate>
#include <QString>
#include <optional>

class clsCharacter;

namespace veld::chat {

// A line longer than this (in characters of RTF) is not shown: a chat line
// with a few emote pictures stays far below it.
inline constexpr qsizetype kMaxPeerLineChars = 2 * 1024 * 1024;

// Why a chat line from another copy cannot be shown, or nothing when it can.
std::optional<QString> PeerLineProblem(const QString& rtf);

// The input box's contents as a chat line: rich text that ends its line, as
// every line a room shows must (a box's RTF ends without a final paragraph).
QString AsChatLine(const QString& boxRtf);

// The name of the count-th room the player creates in this run: "Ann" and 2
// give "Ann2".
QString NewRoomName(const QString& playerName, int count);

// The day's conversation log in the Logs folder: Logs/yyyy-mm-dd_Veldmoran.VM2.
QString DailyLogPath(const QString& logsPath, const QDate& day);

// A line a character speaks without the input box (a script's Send, a spell's
// chant): rich text in the character's chat font and colour, emote codes
// converted.
QString InCharactersFont(const QString& text, const clsCharacter& who);

} // namespace veld::chat
