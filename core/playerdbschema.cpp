/*
 * Describes the player database as lists of column definitions and turns them into SQLite
 * statements. Schema builds the description once, on first use, and CreateNewDatabase walks it in
 * order, creating the tables and then inserting the first rows in the same transaction. ColumnSql
 * alone decides how a column is written, so a column created with its table and one added later
 * get the same type and default. EnsureTemplate falls back on CreateNewDatabase when it finds no
 * template file. The text helpers at the end touch no database; they convert values on their way
 * in and out.
 */
#include "core/playerdbschema.h"
#include "core/globals.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PlayerDatabase {
namespace {

using T = JetType;

// The notNull and nullMeansNone flags stay false here; a caller that needs one sets it on the
// returned definition before adding it to a table.
ColumnDef col(const char* name, JetType type, int size = 0) {
    return {QString::fromLatin1(name), type, size};
}

// Gives all the names one type and size and keeps their order, which becomes the order of the
// columns in the table.
std::vector<ColumnDef> cols(std::initializer_list<const char*> names, JetType type, int size = 0) {
    std::vector<ColumnDef> out;
    for (const char* n : names)
        out.push_back(col(n, type, size));
    return out;
}

void append(std::vector<ColumnDef>& to, std::vector<ColumnDef> more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The order of the calls is the order of the columns. CreateTable can be asked for only the first
// few columns, so a column inserted in the middle would shift what such a count covers.
TableDef characterInfo() {
    // Base columns (Long, Text, Memo are the template's choice), with the later
    // columns in the places the schema lists them.
    std::vector<ColumnDef> c{col("CharacterID", T::Counter), col("Name", T::Text)};
    append(c, cols({"MaxHP", "HP", "SP", "MaxSP", "Experience1", "Level1", "ExpForNextLevel1"},
                   T::Long));
    // Integer here and Long for the first class differ only in the description: ColumnSql writes
    // INTEGER for both.
    append(c, cols({"Experience2", "Level2", "ExpForNextLevel2"}, T::Integer));
    c.push_back(col("Strength", T::Long));
    c.push_back(col("ExceptionalStr", T::Text));
    append(c, cols({"Dexterity", "Constitution", "Intelligence", "Wisdom", "Charisma", "Comliness",
                    "Perception", "Para_Pois_Death", "Rod_Staff_Wand", "Petrification_Polymorph",
                    "BreathWeapon", "Spell", "PhysicalAge", "ActualAge"},
                   T::Long));
    c.push_back(col("Race", T::Text));
    append(c, cols({"Height", "Weight"}, T::Long));
    append(c, cols({"DistinguishingMarks", "EyeColor", "HairColor"}, T::Text));
    append(c, cols({"THAC0", "AC"}, T::Long));
    c.push_back(col("Notes", T::Memo));
    c.push_back(col("CharPicture", T::Text));
    append(c, cols({"Sex", "Alignment"}, T::Text));
    append(c, cols({"CombatNumDice1", "CombatDice1", "CombatDamagePlus1", "CombatTHACOBonus1",
                    "CombatNumOfAttacks1", "CombatNumOfAttacksEvery1"},
                   T::Long));
    append(c, cols({"CombatNumDice2", "CombatDice2", "CombatDamagePlus2", "CombatTHACOBonus2",
                    "CombatNumOfAttacks2", "CombatNumOfAttacksEvery2"},
                   T::Integer));
    append(c, cols({"CombatACBonus", "CombatInitModifier"}, T::Long));
    c.push_back(col("Font", T::Text));
    c.push_back(col("FontColor", T::Long));
    append(c, cols({"nClass1ID", "nClass2ID"}, T::Integer));
    append(c, cols({"sProficiencies", "sLanguages"}, T::Memo));
    append(c, cols({"nWeaponID1", "nWeaponID2", "nCombatDamageBonus"}, T::Integer));
    c.push_back(col("bLoadedLastTime", T::YesNo));
    c.push_back(col("sWeapProf", T::Memo));
    c.push_back(col("nMR", T::Long));
    append(c, cols({"sAttackText1", "sAttackText2"}, T::Text));
    return {QStringLiteral("CharacterInfo"), c};
}

TableDef characterItems() {
    // The first sixteen columns are the ones the upgrade creates the table with.
    std::vector<ColumnDef> c{col("ItemID", T::Counter)};
    append(c, cols({"Weight", "Bulk"}, T::Long));
    c.push_back(col("sNewValue", T::Char, 100));
    ColumnDef detects = col("DetectsAsMagic", T::YesNo);
    // Together with the default from ColumnSql this gives INTEGER NOT NULL DEFAULT 0, so an insert
    // that leaves the column out still succeeds.
    detects.notNull = true;
    c.push_back(detects);
    c.push_back(col("TypeOfMagic", T::Char, 100));
    append(c, cols({"ToHitBonus", "InitBonus", "ACBonus", "SavingThrowBonus"}, T::Long));
    c.push_back(col("Description", T::Memo));
    c.push_back(col("CharacterID", T::Long));
    append(c, cols({"IdentifiedName", "UnIdentifiedName"}, T::Char, 200));
    c.push_back(col("bIdentified", T::YesNo));
    c.push_back(col("sPicture", T::Memo));
    // This is the seventeenth column: CreateTable with a columnCount of 16 ends just before it, at
    // sPicture. Later columns must therefore go below this point, not among the first sixteen.
    c.push_back(col("bActive", T::YesNo));
    append(c,
           cols({"nType", "nWeapon_NumDice", "nWeapon_DiceSides", "nWeapon_Damage"}, T::Integer));
    c.push_back(col("sWeapProfType", T::Char, 100));
    c.push_back(col("nCharges", T::Long));
    c.push_back(col("sMacros", T::Memo));
    c.push_back(col("sWeapon_Text", T::Text));
    return {QStringLiteral("CharacterItems"), c};
}

std::vector<TableDef> buildSchema() {
    // Password and sDistributionNotes get no DEFAULT, so a row that leaves them out holds Null,
    // which stays distinct from an empty text.
    ColumnDef password = col("Password", T::Text);
    password.nullMeansNone = true;
    ColumnDef notes = col("sDistributionNotes", T::Memo);
    notes.nullMeansNone = true;

    std::vector<TableDef> s;
    s.push_back({QStringLiteral("DBInfo"), {col("Version", T::Long)}});
    s.push_back({QStringLiteral("PlayerInfo"), {password, notes}});
    s.push_back(characterInfo());
    s.push_back(characterItems());
    s.push_back(
        {QStringLiteral("Spells"),
         {col("CharacterID", T::Long), col("SpellName", T::Text), col("SpellQuantity", T::Long),
          col("SpellLevel", T::Long), col("Cost", T::Long), col("SpellType", T::Char, 10)}});
    s.push_back({QStringLiteral("Classes"),
                 {col("nClassID", T::Counter), col("sClassName", T::Text), col("sTHACO", T::Text),
                  col("sSaves", T::Text), col("sLevels", T::Text), col("bMageSpells", T::YesNo),
                  col("bPriestSpells", T::YesNo), col("sProficiencies", T::Char, 50),
                  col("nCritOn", T::Integer)}});
    s.push_back({QStringLiteral("Maps"),
                 {col("nMapID", T::Counter), col("sPicture", T::Char, 200),
                  col("sName", T::Char, 200), col("sDescription", T::Memo), col("nPartyX", T::Long),
                  col("nPartyY", T::Long), col("nVersion", T::Long), col("sGUID", T::Char, 200),
                  col("nLenEqualOneDay", T::Double)}});
    s.push_back({QStringLiteral("MapItems"),
                 {col("nMapItemID", T::Counter), col("nMapID", T::Long), col("sName", T::Char, 200),
                  col("sDescription", T::Memo), col("sHistory", T::Memo), col("sPicture", T::Memo),
                  col("nX", T::Long), col("nY", T::Long), col("nWidth", T::Long),
                  col("nHeight", T::Long)}});
    s.push_back({QStringLiteral("Macros"),
                 {col("nMacroID", T::Counter), col("sMacroName", T::Text),
                  col("sMacroEvent", T::Text), col("sMacroCode", T::Memo)}});
    s.push_back({QStringLiteral("CharacterMacros"),
                 {col("nCharacterMacroID", T::Counter), col("nMacroID", T::Long),
                  col("nCharID", T::Long), col("sSpellKey", T::Text)}});
    return s;
}

// Needs the tables to exist already. The classes are inserted with their own ids although nClassID
// is a counter; SQLite's AUTOINCREMENT continues above the largest id used, so the next class
// added gets 10.
void insertNewDatabaseRows(veld::Connection& db) {
    db.Execute(QStringLiteral("INSERT INTO DBInfo (Version) VALUES (?)"), {kCurrentVersion});
    db.Execute(QStringLiteral("INSERT INTO PlayerInfo (Password, sDistributionNotes) "
                              "VALUES (NULL, NULL)"));
    for (const SeedClass& c : SeedClasses())
        db.Execute(QStringLiteral("INSERT INTO Classes (nClassID, sClassName, sTHACO, sSaves, "
                                  "sLevels, bMageSpells, bPriestSpells, sProficiencies, nCritOn) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {c.id, c.name, c.thaco, c.saves, c.levels, c.mageSpells, c.priestSpells,
                    c.proficiencies, c.critOn});
}

} // namespace

// The parts are appended in the order type, NOT NULL, DEFAULT. After the quoted name, a Long
// column becomes INTEGER DEFAULT 0, a Memo column TEXT DEFAULT '', and a text column with
// nullMeansNone just TEXT. The size of a Char column is not written.
QString ColumnSql(const ColumnDef& column) {
    QString sql = veld::QuoteIdentifier(column.name) + u' ';
    switch (column.type) {
    case JetType::Counter:
        // Returns at once, so neither flag nor default applies to a counter. The type must read
        // INTEGER exactly, since SQLite allows AUTOINCREMENT on nothing else.
        return sql + QStringLiteral("INTEGER CONSTRAINT Primarykey PRIMARY KEY AUTOINCREMENT");
    case JetType::Integer:
    case JetType::Long:
    case JetType::YesNo:
        sql += QStringLiteral("INTEGER");
        break;
    case JetType::Double:
        sql += QStringLiteral("REAL");
        break;
    case JetType::Char:
    case JetType::Text:
    case JetType::Memo:
        sql += QStringLiteral("TEXT");
        break;
    }
    if (column.notNull)
        sql += QStringLiteral(" NOT NULL");
    if (!column.nullMeansNone)
        sql += column.type == JetType::Char || column.type == JetType::Text ||
                       column.type == JetType::Memo
                   ? QStringLiteral(" DEFAULT ''")
                   : QStringLiteral(" DEFAULT 0");
    return sql;
}

// Any negative count means the whole table, and a count beyond the last column stops at the last
// one. Zero would leave the parentheses empty, which SQLite rejects.
void CreateTable(veld::Connection& db, const TableDef& table, int columnCount) {
    const size_t n = columnCount < 0 ? table.columns.size() : static_cast<size_t>(columnCount);
    QStringList defs;
    for (size_t i = 0; i < n && i < table.columns.size(); ++i)
        defs << ColumnSql(table.columns[i]);
    // Both values go into one arg call, which replaces the markers in a single pass; with chained
    // calls a percent marker inside the name could be replaced too.
    db.Execute(QStringLiteral("CREATE TABLE %1 (%2)")
                   .arg(veld::QuoteIdentifier(table.name), defs.join(QStringLiteral(", "))));
}

// SQLite puts the added column last, whatever its place in the TableDef, so statements should name
// their columns rather than count on positions. A Counter column cannot be added this way, because
// SQLite refuses to add a primary key.
void AddColumn(veld::Connection& db, const QString& table, const ColumnDef& column) {
    db.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                   .arg(veld::QuoteIdentifier(table), ColumnSql(column)));
}

// The list is built at the first call and lives until the program ends, so references into it,
// such as those Table returns, stay valid.
const std::vector<TableDef>& Schema() {
    static const std::vector<TableDef> schema = buildSchema();
    return schema;
}

// Compares the names exactly, case included: "classes" does not find "Classes". Nothing is
// returned after the error, so the function depends on RaiseError never coming back.
const TableDef& Table(const QString& name) {
    for (const TableDef& t : Schema())
        if (t.name == name)
            return t;
    veld::RaiseError(QStringLiteral("No table <") + name + QStringLiteral("> in the schema"),
                     QStringLiteral("Veldmoran.PlayerDatabase.Table"));
}

const std::vector<SeedClass>& SeedClasses() {
    // As the first databases shipped them, misspellings included: every database
    // holds the same rows under the same ids until the user edits them.
    static const std::vector<SeedClass> seeds{
        {1, "Mage", "Wizard", "MageSaves.DAT", "MageLevels.DAT", true, false, "Wizard, General, ",
         20},
        {2, "Theif", "Rogue", "ThiefSaves.DAT", "ThiefLevels.DAT", false, false, "Rogue, General",
         20},
        {3, "Priest", "Priest", "PriestSaves.DAT", "PriestLevels.DAT", false, true,
         "Priest, General, ", 20},
        {4, "Worrior", "Warrior", "WorriorSaves.DAT", "WorriorLevels.DAT", false, false,
         "Warrior, General, ", 20},
        {5, "Druid", "Priest", "ClericSaves.DAT", "DruidLevels.DAT", false, true,
         "Priest, Warrior, General, ", 20},
        {6, "Paladin", "Warrior", "WorriorSaves.DAT", "PaladinLevels.DAT", false, true,
         "Warrior, Priest, General, ", 20},
        {7, "Ranger", "Warrior", "WorriorSaves.DAT", "PaladinLevels.DAT", false, true,
         "Warrior, Wizard, General, ", 20},
        {8, "Illusionist", "Wizard", "MageSaves.DAT", "MageLevels.DAT", true, false,
         "Wizard, General, ", 20},
        {9, "Bard", "Rogue", "ThiefSaves.DAT", "ThiefLevels.DAT", true, false,
         "Rogue, Warrior, Wizard, General, ", 20},
    };
    return seeds;
}

void CreateNewDatabase(const QString& path) {
    if (QFileInfo::exists(path))
        veld::RaiseError(QStringLiteral("The file '") + path + QStringLiteral("' already exists"),
                         QStringLiteral("Veldmoran.PlayerDatabase.CreateNewDatabase"));
    // Built under a temporary name and renamed when complete, so a half-built
    // file never stands under the real name.
    const QString building = path + QStringLiteral(".building");
    // An earlier attempt that broke off may have left its file behind, and its tables would clash
    // with the ones created below. Removing a file that is not there does no harm.
    QFile::remove(building);
    {
        // The inner block ends the connection's life before the rename, because Windows does not
        // rename a file that is still open. The connection is declared before the guard, so it
        // outlives it. An error inside the block skips the rename, and nothing appears under the
        // real name.
        const veld::ConnectionPtr db = veld::Connection::Create(building);
        veld::TransactionGuard tx(*db);
        for (const TableDef& table : Schema())
            CreateTable(*db, table);
        insertNewDatabaseRows(*db);
        tx.Commit();
        db->Close();
    }
    // QFile::rename does not overwrite: if a file has appeared under the real name since the check
    // above, it is kept, the temporary one is deleted and the error is raised.
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        veld::RaiseError(QStringLiteral("Could not create '") + path + u'\'',
                         QStringLiteral("Veldmoran.PlayerDatabase.CreateNewDatabase"));
    }
}

QString EnsureTemplate() {
    // The file name is appended directly, so g_sPlayersPath has to end with a separator.
    const QString wanted = g_sPlayersPath + kTemplateFileName;
    const QString found = veld::ResolvePath(wanted);
    if (QFileInfo(found).isFile())
        return found;
    // SQLite creates a missing file but not a missing folder; mkpath also succeeds when the folder
    // is already there.
    QDir().mkpath(g_sPlayersPath);
    CreateNewDatabase(wanted);
    return wanted;
}

QString BlankPadded(const QString& text) {
    return text + u' ';
}

// Trimming works on both ends, so blanks that belonged to the text itself at its start or end are
// lost along with the padding.
QString UnPadded(const QString& stored) {
    return vb::Trim(stored);
}

// The pair has to be replaced before its halves: done the other way round, CR LF would be stored
// as "<VBCR><VBLF>" and the "<VBCRLF>" mark would never appear. With this order "a", CR LF, "b",
// LF, "c" is stored as "a<VBCRLF>b<VBLF>c".
QString StoredMacroCode(const QString& code) {
    QString s = vb::ReplaceAll(code, QStringLiteral("\r\n"), QStringLiteral("<VBCRLF>"));
    s = vb::ReplaceAll(s, QStringLiteral("\r"), QStringLiteral("<VBCR>"));
    return vb::ReplaceAll(s, QStringLiteral("\n"), QStringLiteral("<VBLF>"));
}

// No mark is contained in another, as the closing bracket tells "<VBCR>" from "<VBCRLF>", so each
// replacement leaves the other marks intact.
QString MacroCodeFromStored(const QString& stored) {
    QString s = vb::ReplaceAll(stored, QStringLiteral("<VBCRLF>"), QStringLiteral("\r\n"));
    s = vb::ReplaceAll(s, QStringLiteral("<VBCR>"), QStringLiteral("\r"));
    return vb::ReplaceAll(s, QStringLiteral("<VBLF>"), QStringLiteral("\n"));
}

} // namespace PlayerDatabase
