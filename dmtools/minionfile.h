#pragma once
// Minion files (*.MNS): one quoted line per minion, its character record with
// items, "< NOTESSTART >" and its notes. Saving writes every registered minion
// but the DM's pseudo-character; loading makes every record a new minion of
// the loading player, announced to every copy.
//
// A double quote inside a minion's text is written doubled, as quoted fields
// usually escape it, so names and notes keep their quotes; files without such
// doubling read as before.

#include <QString>
#include <QStringList>
#include <optional>

namespace veld::dm {

inline const QString kNotesStart = QStringLiteral("< NOTESSTART >");
inline const QString kMinionFileFilter =
    QStringLiteral("Minions (*.MNS)|*.MNS|All Files (*.*)|*.*");

// The file's text for the registered minions.
QString MinionFileText();
// Writes the file whole or not at all; false when it cannot be written, the
// user told in a box naming the file and the reason.
bool SaveMinionFile(const QString& path);

// The minion texts of a file's text; nothing when the text is broken (a quote
// that is never closed, or text after a closing quote). Empty fields (blank
// lines) are no minions.
std::optional<QStringList> MinionFileFields(const QString& text);

// Reads the whole file first: when it cannot be read, a quote is left open or
// any record does not read whole, the user is told (a "File Error" box) and no
// minion is made. Otherwise each record becomes a new minion of this player
// with a new GUID, sent with "<MinionAllStatsCode ÿ>" and its notes given to
// the minion registered here. Answers the number of minions loaded, or -1.
int LoadMinionFile(const QString& path);

} // namespace veld::dm
