/*
 * Reads the pool's entries and the distribution notes from the player's database and builds the
 * texts that go with them. Nothing is kept between calls, so a caller sees changes by asking
 * again. A gift's line comes from ItemNotesLine or ExpNotesLine and is joined to the old notes by
 * AppendNotesLine. That join works on plain text while loading and saving deal in RTF, so the
 * caller converts between the two.
 */
#include "dmtools/itempool.h"

#include "refdata/clstable.h"
#include "refdata/clstables.h"

#include <QLocale>
#include <QSqlRecord>

namespace veld::dm {
namespace {

// The moment in the system's general date format.
QString GeneralDate(const QDateTime& when) {
    return QLocale::system().toString(when, QLocale::ShortFormat);
}

} // namespace

QList<PoolEntry> ListPool(const ConnectionPtr& db) {
    QList<PoolEntry> out;
    // Sorting goes by the stored name, not the text shown: an entry with a blank identified name
    // that shows "Ring" still comes ahead of "Axe". ItemID settles ties, so equal names keep a
    // steady order.
    const auto rows = db->Select(
        QStringLiteral("SELECT ItemID, IdentifiedName, UnIdentifiedName FROM CharacterItems "
                       "WHERE CharacterID = ? ORDER BY IdentifiedName COLLATE NOCASE, ItemID"),
        {kPoolCharacterID});
    for (const QSqlRecord& row : rows) {
        const QString identified = row.value(1).toString().trimmed();
        out.append({identified.isEmpty() ? row.value(2).toString().trimmed() : identified,
                    row.value(0).toInt()});
    }
    return out;
}

QString NewEntryText(const QString& identified, const QString& unidentified) {
    // Two blanks with "Old ring" give the two blanks here, but "Old ring" in EditedEntryText.
    return identified.isEmpty() ? unidentified : identified;
}

QString EditedEntryText(const QString& identified, const QString& unidentified) {
    return identified.trimmed().isEmpty() ? unidentified : identified;
}

QList<std::pair<QString, QString>> WeaponProficiencyChoices() {
    const clsTable& table = veld::RequireTable(
        g_oTables->GetTableByFile(QStringLiteral("Table37_WeaponProficiencies.DAT")));
    QList<std::pair<QString, QString>> out;
    // Rows count from 1 and the first is skipped as the header, so the last row is Rows() itself.
    for (int row = 2; row <= table.Rows(); ++row)
        out.append({table.Data(1, row), table.Data(1, row)});
    return out;
}

QString LoadDistributionNotes(const ConnectionPtr& db) {
    const auto rows = db->Select(QStringLiteral("SELECT sDistributionNotes FROM PlayerInfo"));
    // A missing row and a NULL column both come back as an empty string.
    return rows.empty() ? QString() : rows.front().value(0).toString();
}

void SaveDistributionNotes(const ConnectionPtr& db, const QString& rtf) {
    // PlayerInfo holds the one row of the player; the notes go in as a value.
    db->Execute(QStringLiteral("UPDATE PlayerInfo SET sDistributionNotes = ?"), {rtf});
}

QString ItemNotesLine(const QDateTime& when, const QString& identifiedName,
                      const QStringList& recipients) {
    return GeneralDate(when) + QStringLiteral(": ") + identifiedName +
           QStringLiteral(" given to ") + recipients.join(QStringLiteral(", "));
}

QString ExpNotesLine(const QDateTime& when, const QString& amount, const QStringList& recipients) {
    return GeneralDate(when) + QStringLiteral(": ") + amount + QStringLiteral(" EXP given to ") +
           recipients.join(QStringLiteral(", "));
}

QString AppendNotesLine(const QString& notes, const QString& line) {
    // The break goes in front of the new line, so the first entry gets no empty line above it.
    return notes.isEmpty() ? line : notes + QStringLiteral("\r\n") + line;
}

} // namespace veld::dm
