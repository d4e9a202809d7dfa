#pragma once
// The DM's item pool: the items of the player's own database that belong to no
// character (CharacterID -1), and the distribution notes kept beside them in
// PlayerInfo. Nothing here travels to other copies.

#include "platform/database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>

namespace veld::dm {

inline constexpr std::int32_t kPoolCharacterID = -1;

struct PoolEntry {
    QString text;
    std::int32_t itemID = 0;
};

// The pool in the order of the stored identified names (letter case ignored),
// each entry showing its trimmed identified name, else its trimmed
// unidentified name.
QList<PoolEntry> ListPool(const ConnectionPtr& db);

// The text of an entry just saved as new: the identified name when the box is
// not empty (blanks count), else the unidentified name.
QString NewEntryText(const QString& identified, const QString& unidentified);
// The text of an entry saved after an edit: the identified name as typed when
// it is not blank, else the unidentified name as typed.
QString EditedEntryText(const QString& identified, const QString& unidentified);

// The weapon-proficiency chooser's entries: column 1 of every data row of
// the reference table of weapon proficiencies, as text and key alike.
QList<std::pair<QString, QString>> WeaponProficiencyChoices();

// The notes as RTF ("" while never written).
QString LoadDistributionNotes(const ConnectionPtr& db);
void SaveDistributionNotes(const ConnectionPtr& db, const QString& rtf);

// The notes lines of a gift: "<when>: <item> given to <names>" and
// "<when>: <amount> EXP given to <names>", names separated by ", ".
QString ItemNotesLine(const QDateTime& when, const QString& identifiedName,
                      const QStringList& recipients);
QString ExpNotesLine(const QDateTime& when, const QString& amount, const QStringList& recipients);
// The plain notes with the line appended, on a line of its own when the notes
// held text.
QString AppendNotesLine(const QString& notes, const QString& line);

} // namespace veld::dm
