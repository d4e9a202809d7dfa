#pragma once
// The player database at schema version 40: its tables and columns in Jet's
// type words, how each maps to SQLite, the rows of a new database, the template
// file built from them, and the stored forms that writers and readers share.

#include "platform/database.h"

#include <QString>
#include <vector>

namespace PlayerDatabase {

inline constexpr int kCurrentVersion = 40;
inline const QString kTemplateFileName = QStringLiteral("Template.mdb");

enum class JetType { Counter, Integer, Long, Double, YesNo, Char, Text, Memo };

struct ColumnDef {
    QString name;
    JetType type;
    int size = 0;               // CHAR(n)
    bool notNull = false;       // "not Null" columns
    bool nullMeansNone = false; // no DEFAULT: Null carries a meaning (no password)
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
};

// SQLite's column definition for a Jet column: COUNTER is the integer primary key
// "Primarykey" that the database assigns, YESNO an integer 0/1, every text type
// TEXT; every other column has DEFAULT of its type's zero, so a column added to a
// table with rows gives them that value rather than Null.
QString ColumnSql(const ColumnDef& column);
// CREATE TABLE with the first columnCount columns of the table (all when -1).
void CreateTable(veld::Connection& db, const TableDef& table, int columnCount = -1);
void AddColumn(veld::Connection& db, const QString& table, const ColumnDef& column);

// The ten tables at version 40, in the order a new database creates them.
const std::vector<TableDef>& Schema();
const TableDef& Table(const QString& name);

// The nine seed classes with the ids 1 to 9, exactly as a new database holds them.
struct SeedClass {
    int id;
    QString name, thaco, saves, levels;
    bool mageSpells, priestSpells;
    QString proficiencies;
    int critOn;
};
const std::vector<SeedClass>& SeedClasses();

// Builds a new player database at version 40 in an empty file.
void CreateNewDatabase(const QString& path);
// Players/Template.mdb in the program folder, built when it is missing.
// Answers its path.
QString EnsureTemplate();

// Short text columns of characters and items: one blank appended on writing,
// trimmed of blanks on reading (so an empty text is stored as " ").
QString BlankPadded(const QString& text);
QString UnPadded(const QString& stored);

// Macros.sMacroCode: CR LF as "<VBCRLF>", then CR as "<VBCR>", then LF as
// "<VBLF>"; reading turns them back in the same order.
QString StoredMacroCode(const QString& code);
QString MacroCodeFromStored(const QString& stored);

} // namespace PlayerDatabase
