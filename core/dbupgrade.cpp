/*
 * Brings an older player database up to the current schema in numbered steps. Opening a file reads
 * its stored version, turns away anything below 12, leaves newer files as they are and sends the
 * rest through a map of steps keyed by the version each one starts from. Step N changes tables or
 * moves data, and the file is then stamped N + 1. Later steps rely on columns and tables that
 * earlier ones made, so the ascending order matters. The macro step also fills the program's
 * global macro list, which is emptied again if that step fails.
 */
#include "core/dbupgrade.h"
#include "core/oldmacrofile.h"
#include "core/playerdbschema.h"
#include "core/recordsets.h"
#include "emotes_macros/clsmacros.h"
#include "platform/basic.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/logs.h"
#include "platform/teskmacrostore.h"
#include "platform/teskrecord.h"
#include "platform/trap.h"

#include <QScopeGuard>
#include <functional>
#include <map>

namespace DBUpgrade {
namespace {

using PlayerDatabase::ColumnDef;
using PlayerDatabase::JetType;
using Db = veld::Connection;

const QString kSource = QStringLiteral("Veldmoran.DBUpgrade");
// Named because two places must agree on it: the step map and the failure branch of UpgradeFrom.
constexpr int kMacroMigrationStep = 37;

// Adds columns as the current schema defines them.
void addColumns(Db& db, const QString& table, std::initializer_list<const char*> names) {
    // A name the current definition lacks raises an error, and the step's transaction takes back
    // the columns added before it. A column that a later step removes is therefore written out
    // with its type in its own step, as step16 does for sPicture in Items.
    const PlayerDatabase::TableDef& def = PlayerDatabase::Table(table);
    for (const char* name : names) {
        const QString wanted = QString::fromLatin1(name);
        const auto it = std::find_if(def.columns.begin(), def.columns.end(),
                                     [&](const ColumnDef& c) { return c.name == wanted; });
        if (it == def.columns.end())
            veld::RaiseError(
                QStringLiteral("No column <") + wanted + QStringLiteral("> in ") + table, kSource);
        PlayerDatabase::AddColumn(db, table, *it);
    }
}

// Creates a table with the first columns of its current definition.
void createTable(Db& db, const QString& table, int columnCount = -1) {
    PlayerDatabase::CreateTable(db, PlayerDatabase::Table(table), columnCount);
}

void dropColumns(Db& db, const QString& table, std::initializer_list<const char*> names) {
    for (const char* name : names)
        db.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                       .arg(veld::QuoteIdentifier(table),
                            veld::QuoteIdentifier(QString::fromLatin1(name))));
}

// Inserts seed classes (first..last, 1-based) with the columns the table has when
// the step runs; the table's counter gives the ids.
void insertSeedClasses(Db& db, int first, int last) {
    // The range counts from 1 and the seed list from 0, so 7 to 9 read entries 6 to 8. The
    // statement leaves out sProficiencies and nCritOn, which Classes does not have yet when step17
    // and step21 call this.
    const auto& seeds = PlayerDatabase::SeedClasses();
    for (int i = first; i <= last; ++i) {
        const PlayerDatabase::SeedClass& c = seeds[static_cast<size_t>(i - 1)];
        db.Execute(QStringLiteral("INSERT INTO Classes (sClassName, sTHACO, sSaves, sLevels, "
                                  "bMageSpells, bPriestSpells) VALUES (?, ?, ?, ?, ?, ?)"),
                   {c.name, c.thaco, c.saves, c.levels, c.mageSpells, c.priestSpells});
    }
}

void setVersion(Db& db, int version) {
    // There is no WHERE clause: DBInfo is treated as holding one row, the one readStoredVersion
    // reads.
    db.Execute(QStringLiteral("UPDATE DBInfo SET Version = ?"), {version});
}

void step12(Db& db) {
    addColumns(db, QStringLiteral("CharacterInfo"), {"Experience2", "Level2", "ExpForNextLevel2"});
    // Class2 is only needed for a while: step17 turns its text into nClass2ID and step18 drops it.
    PlayerDatabase::AddColumn(db, QStringLiteral("CharacterInfo"),
                              {QStringLiteral("Class2"), JetType::Char, 50});
}

void step13(Db& db) {
    addColumns(db, QStringLiteral("CharacterInfo"),
               {"CombatNumDice2", "CombatDice2", "CombatDamagePlus2", "CombatTHACOBonus2",
                "CombatNumOfAttacks2", "CombatNumOfAttacksEvery2"});
    // Old items are discarded, not converted. No step before step24 inserts into Items, so a file
    // that starts at version 12 or 13 reaches the copy there with an empty table.
    db.Execute(QStringLiteral("DROP TABLE CharacterItems"));
    db.Execute(QStringLiteral("DELETE FROM Items"));
    PlayerDatabase::AddColumn(db, QStringLiteral("Items"),
                              {QStringLiteral("Description"), JetType::Memo});
    PlayerDatabase::AddColumn(db, QStringLiteral("Items"),
                              {QStringLiteral("CharacterID"), JetType::Integer, 0, true});
}

void step14(Db& db) {
    // The old column goes first to free its name, and its text is not carried over.
    dropColumns(db, QStringLiteral("Items"), {"Name"});
    PlayerDatabase::AddColumn(db, QStringLiteral("Items"),
                              {QStringLiteral("Name"), JetType::Char, 100});
}

void step15(Db& db) {
    PlayerDatabase::AddColumn(db, QStringLiteral("Items"),
                              {QStringLiteral("bIdentified"), JetType::YesNo});
    PlayerDatabase::AddColumn(db, QStringLiteral("Items"),
                              {QStringLiteral("sNewValue"), JetType::Char, 100});
    // The Value column stays, but sNewValue is the one step24 carries into CharacterItems.
    db.Execute(QStringLiteral("UPDATE Items SET sNewValue = Value"));
}

void step16(Db& db) {
    PlayerDatabase::AddColumn(db, QStringLiteral("Items"),
                              {QStringLiteral("sPicture"), JetType::Char, 100});
}

void step17(Db& db) {
    // Limited to the leading 7 columns, because step22 and step26 add sProficiencies and nCritOn
    // themselves.
    createTable(db, QStringLiteral("Classes"), 7);
    addColumns(db, QStringLiteral("CharacterInfo"), {"nClass1ID", "nClass2ID"});
    // The table is new, so its counter hands out 1 to 6 in seed order. The ids in the list below
    // depend on that.
    insertSeedClasses(db, 1, 6);
    // Names match as Jet compares text: without regard to letter case. Other
    // names leave the id Null.
    db.Execute(QStringLiteral("UPDATE CharacterInfo SET nClass1ID = NULL, nClass2ID = NULL"));
    // A character with Class1 "FIGHTER" and Class2 "Mage" ends with nClass1ID 4 and nClass2ID 1.
    // The spellings are compared with text already stored in files, so changing one here would
    // leave the matching characters without an id.
    const std::pair<const char*, int> ids[] = {{"Paladin", 6}, {"Druid", 5},  {"Worrior", 4},
                                               {"Fighter", 4}, {"Priest", 3}, {"Theif", 2},
                                               {"Mage", 1}};
    for (const auto& [name, id] : ids) {
        db.Execute(QStringLiteral("UPDATE CharacterInfo SET nClass1ID = ? WHERE Class1 = ? "
                                  "COLLATE NOCASE"),
                   {id, QString::fromLatin1(name)});
        db.Execute(QStringLiteral("UPDATE CharacterInfo SET nClass2ID = ? WHERE Class2 = ? "
                                  "COLLATE NOCASE"),
                   {id, QString::fromLatin1(name)});
    }
}

void step18(Db& db) {
    // Class1 and Class2 may go only after step17 has read them to set the class ids.
    dropColumns(db, QStringLiteral("CharacterInfo"),
                {"Class1", "OnlineRefLevel", "OnlineRefSave", "Class2"});
}

void step19(Db& db) {
    dropColumns(db, QStringLiteral("CharacterInfo"), {"OnlineRefTHACO"});
}

void step20(Db& db) {
    addColumns(db, QStringLiteral("Spells"), {"SpellType"});
}

void step21(Db& db) {
    insertSeedClasses(db, 7, 9);
}

void step22(Db& db) {
    addColumns(db, QStringLiteral("Classes"), {"sProficiencies"});
    // Rows are matched by name, so a class whose name is not in the seed list gets no text here.
    // The classes step21 inserted are already present and are covered too.
    for (const PlayerDatabase::SeedClass& c : PlayerDatabase::SeedClasses())
        db.Execute(QStringLiteral("UPDATE Classes SET sProficiencies = ? WHERE sClassName = ? "
                                  "COLLATE NOCASE"),
                   {c.proficiencies, c.name});
    addColumns(db, QStringLiteral("CharacterInfo"), {"sProficiencies", "sLanguages"});
}

void step23(Db& db) {
    PlayerDatabase::AddColumn(db, QStringLiteral("Items"),
                              {QStringLiteral("bInitBonus"), JetType::Long});
}

void step24(const veld::ConnectionPtr& connection) {
    Db& db = *connection;
    // Sixteen columns are the ItemID key plus the 15 fields listed in copied below. Later columns
    // such as bActive and nCharges come with the steps numbered 25, 28, 33 and 39.
    createTable(db, QStringLiteral("CharacterItems"), 16);
    TeskRecord item;
    item.Bind(connection, QStringLiteral("CharacterItems"), QStringLiteral("ItemID"));
    // The old damage bonus becomes the initiative bonus; the old name both names.
    const std::pair<const char*, const char*> copied[] = {
        {"Weight", "Weight"},
        {"Bulk", "Bulk"},
        {"sNewValue", "sNewValue"},
        {"DetectsAsMagic", "DetectsAsMagic"},
        {"TypeOfMagic", "TypeOfMagic"},
        {"ToHitBonus", "ToHitBonus"},
        {"InitBonus", "DamageBonus"},
        {"ACBonus", "ACBonus"},
        {"SavingThrowBonus", "SavingThrowBonus"},
        {"Description", "Description"},
        {"CharacterID", "CharacterID"},
        {"IdentifiedName", "Name"},
        {"UnIdentifiedName", "Name"},
        {"bIdentified", "bIdentified"},
        {"sPicture", "sPicture"},
    };
    // One bound record serves all rows: NewRecord starts a row, the inner loop fills it and
    // SaveAsNew writes it. An item named "Ring" with a DamageBonus of 2 becomes a row with both
    // names "Ring" and an InitBonus of 2.
    for (const QSqlRecord& row : db.Select(QStringLiteral("SELECT * FROM Items"))) {
        item.NewRecord();
        for (const auto& [to, from] : copied) {
            // A missing source column stops the step instead of quietly losing a value; the
            // rollback leaves Items in place for the next try.
            const int index = row.indexOf(QString::fromLatin1(from));
            if (index < 0)
                veld::RaiseError(QStringLiteral("Items has no column ") + QString::fromLatin1(from),
                                 kSource);
            // DetectsAsMagic may not be Null in the new table.
            const QVariant value = QString::fromLatin1(to) == QStringLiteral("DetectsAsMagic")
                                       ? veld::ValueOrDefault(row, index)
                                       : row.value(index);
            item.SetField(QString::fromLatin1(to), value);
        }
        item.SaveAsNew();
    }
    // Has to follow the loop, which reads from Items. From here on items live only in
    // CharacterItems.
    db.Execute(QStringLiteral("DROP TABLE Items"));
}

void step25(Db& db) {
    addColumns(db, QStringLiteral("CharacterItems"),
               {"bActive", "nType", "nWeapon_NumDice", "nWeapon_DiceSides", "nWeapon_Damage"});
    addColumns(db, QStringLiteral("CharacterInfo"), {"nWeaponID1", "nWeaponID2"});
    // Items already in the file become active, with type 0 and weapon dice of 1D6 + 0, so 1 to 6.
    db.Execute(QStringLiteral("UPDATE CharacterItems SET bActive = 1, nType = 0, "
                              "nWeapon_NumDice = 1, nWeapon_DiceSides = 6, nWeapon_Damage = 0"));
    addColumns(db, QStringLiteral("CharacterInfo"), {"nCombatDamageBonus"});
    db.Execute(QStringLiteral("UPDATE CharacterInfo SET nCombatDamageBonus = 0"));
}

void step26(Db& db) {
    addColumns(db, QStringLiteral("Classes"), {"nCritOn"});
    db.Execute(QStringLiteral("UPDATE Classes SET nCritOn = 20"));
}

void step27(Db& db) {
    addColumns(db, QStringLiteral("CharacterInfo"), {"bLoadedLastTime"});
    db.Execute(QStringLiteral("UPDATE CharacterInfo SET bLoadedLastTime = 1"));
}

void step28(const veld::ConnectionPtr& connection) {
    // This is the one step that looks before it adds, so a file at version 28 that already has a
    // column still passes. The two columns are checked separately, because a file may have just
    // one of them.
    if (TeskUtility::IsColumnMissing(connection, QStringLiteral("CharacterItems"),
                                     QStringLiteral("sWeapProfType")))
        addColumns(*connection, QStringLiteral("CharacterItems"), {"sWeapProfType"});
    if (TeskUtility::IsColumnMissing(connection, QStringLiteral("CharacterInfo"),
                                     QStringLiteral("sWeapProf")))
        addColumns(*connection, QStringLiteral("CharacterInfo"), {"sWeapProf"});
}

void step30(Db& db) {
    // Only the first 6 columns: steps 31, 32 and 34 add nVersion, sGUID and nLenEqualOneDay.
    // MapItems gets its whole current definition because no later step touches it; a future step
    // that adds a column there would need a column count here as well.
    createTable(db, QStringLiteral("Maps"), 6);
    createTable(db, QStringLiteral("MapItems"));
}

void step37(const veld::ConnectionPtr& connection) {
    // New macros bind their records to g_oDB: point it at the file under upgrade.
    const veld::ConnectionPtr previous = g_oDB;
    g_oDB = connection;
    // Runs on every way out, including a throw further down, so the rest of the program does not
    // keep using the file under upgrade through g_oDB.
    const auto restore = qScopeGuard([&] { g_oDB = previous; });

    createTable(*connection, QStringLiteral("Macros"));
    createTable(*connection, QStringLiteral("CharacterMacros"));

    // The global list holds only the moved macros (UpgradeFrom empties it again
    // when the step fails, so no macro keeps a row that was rolled back).
    g_oMacros.Col().Clear();
    // Code, name and event are all that is carried over; the other members keep what a new
    // clsMacro starts with.
    for (const TeskMacroStoreItem& item : TeskMacroStore::Global().Macros()) {
        auto macro = std::make_shared<clsMacro>();
        macro->m_sMacroCode = item.Code();
        macro->m_sMacroName = item.Name();
        macro->m_sMacroEvent = item.Event();
        g_oMacros.Add(macro);
    }
    // Save tells of a failure through its return value. Raising an error here is what makes the
    // transaction roll back and keeps the file at version 37.
    if (!g_oMacros.Save(connection))
        veld::RaiseError(QStringLiteral("The old macros could not be moved into the database"),
                         kSource);
    // With no join condition, each macro is paired with each character: 3 macros and 2 characters
    // give 6 rows, and none of either gives no rows. It reads the ids from Macros, so it has to
    // come after Save.
    connection->Execute(QStringLiteral(
        "INSERT INTO CharacterMacros (nMacroID, nCharID, sSpellKey) SELECT Macros.nMacroID, "
        "CharacterInfo.CharacterID, '' FROM Macros, CharacterInfo ORDER BY Macros.nMacroID, "
        "CharacterInfo.CharacterID"));
}

void step38(Db& db) {
    addColumns(db, QStringLiteral("CharacterInfo"), {"sAttackText1", "sAttackText2"});
}

void step39(Db& db) {
    addColumns(db, QStringLiteral("CharacterItems"), {"sWeapon_Text"});
}

using Step = std::function<void(const veld::ConnectionPtr&)>;

// Wraps a step that needs only the database.
Step on(void (*body)(Db&)) {
    // A lambda without captures converts to this plain function pointer, which is why short steps
    // can be written directly in the map.
    return [body](const veld::ConnectionPtr& c) { body(*c); };
}

const std::map<int, Step>& steps() {
    // The map sorts by key, so the steps run in ascending order however they are listed. A new
    // step takes key 40 and needs kCurrentVersion raised to 41 with it; otherwise the next login
    // would treat the upgraded file as newer than the program.
    static const std::map<int, Step> all{
        {12, on(step12)},
        {13, on(step13)},
        {14, on(step14)},
        {15, on(step15)},
        {16, on(step16)},
        {17, on(step17)},
        {18, on(step18)},
        {19, on(step19)},
        {20, on(step20)},
        {21, on(step21)},
        {22, on(step22)},
        {23, on(step23)},
        {24, step24},
        {25, on(step25)},
        {26, on(step26)},
        {27, on(step27)},
        {28, step28},
        {29, [](const veld::ConnectionPtr&) { OldMacroFile::AddHealingSampleToStore(); }},
        {30, on(step30)},
        {31, on([](Db& db) { addColumns(db, QStringLiteral("Maps"), {"nVersion"}); })},
        {32, on([](Db& db) { addColumns(db, QStringLiteral("Maps"), {"sGUID"}); })},
        {33, on([](Db& db) {
             addColumns(db, QStringLiteral("CharacterInfo"), {"nMR"});
             addColumns(db, QStringLiteral("CharacterItems"), {"nCharges", "sMacros"});
         })},
        {34, on([](Db& db) { addColumns(db, QStringLiteral("Maps"), {"nLenEqualOneDay"}); })},
        {35,
         on([](Db& db) { addColumns(db, QStringLiteral("PlayerInfo"), {"sDistributionNotes"}); })},
        {36, [](const veld::ConnectionPtr&) { OldMacroFile::AppendSampleLines(); }},
        {kMacroMigrationStep, step37},
        {38, on(step38)},
        {39, on(step39)},
    };
    return all;
}

int readStoredVersion(const veld::ConnectionPtr& connection) {
    // A file without the column counts as version 1, which the caller refuses as below 12. The
    // cases further down raise errors instead, since a guessed version could repeat steps already
    // applied.
    if (TeskUtility::IsColumnMissing(connection, QStringLiteral("DBInfo"),
                                     QStringLiteral("Version")))
        return 1;
    const auto rs =
        GlobalFunctions::OpenMyRecordset(connection, QStringLiteral("SELECT Version FROM DBInfo"));
    if (!rs)
        veld::RaiseError(QStringLiteral("Unable to read the database version"), kSource);
    if (rs->Eof())
        veld::RaiseError(QStringLiteral("The database holds no version row"), kSource);
    if (rs->IsNull(QStringLiteral("Version")))
        veld::RaiseError(QStringLiteral("The database version is empty"), kSource);
    return vb::CLng(rs->Field(QStringLiteral("Version")));
}

} // namespace

bool UpgradeFrom(veld::ConnectionPtr& connection, int storedVersion, int* reachedVersion) {
    const QString traceName = QStringLiteral("DBUpdate.UpgradeFrom");
    GlobalFunctions::WriteProcStart(traceName);
    int reached = storedVersion;
    int running = 0;
    const bool ok = veld::Trap(
        traceName, veld::kNoTrace,
        [&] {
            // Starts at the first key not below the stored version: 36 runs steps 36 to 39, while
            // 40 finds none and succeeds. A version below 12 would start at step 12, so the caller
            // must refuse such files first.
            for (auto it = steps().lower_bound(storedVersion); it != steps().end(); ++it) {
                running = it->first;
                // The step and its new version commit together, or neither does.
                veld::TransactionGuard tx(*connection);
                it->second(connection);
                setVersion(*connection, it->first + 1);
                tx.Commit();
                // Set only after the commit, so it matches what the file holds. Starting from 36,
                // step 36 sets it to 37, and it stays 37 if step 37 throws.
                reached = it->first + 1;
            }
        },
        [&] {
            // If step 38 or 39 fails instead, the macros and their rows are already committed, so
            // the list stays filled.
            if (running == kMacroMigrationStep)
                g_oMacros.Col().Clear();
        });
    if (reachedVersion)
        *reachedVersion = reached;
    return ok;
}

veld::ConnectionPtr OpenCheckAndUpdateDB(const QString& path) {
    const QString traceName = QStringLiteral("DBUpdate.OpenCheckAndUpdateDB");
    veld::TraceGuard trace(traceName);
    veld::ConnectionPtr connection = TeskUtility::OpenDatabase(path);
    const int stored = readStoredVersion(connection);
    if (stored < 12) {
        veld::Dialogs().MsgBox(kRefusedMessage, veld::vbOKOnly | veld::vbCritical,
                               QStringLiteral("Error"));
        connection->Close();
        return nullptr;
    }
    if (stored > PlayerDatabase::kCurrentVersion) {
        // A newer program wrote this file: use it as it is, never downgrade it.
        GlobalFunctions::WriteErrorOut(
            traceName + QStringLiteral(".Database version %1 is newer than %2; opened unchanged.")
                            .arg(stored)
                            .arg(PlayerDatabase::kCurrentVersion));
        return connection;
    }
    int reached = stored;
    if (!UpgradeFrom(connection, stored, &reached)) {
        // A half-upgraded file is never handed to the program: the login is refused
        // and the next one resumes at the version of the last finished step.
        veld::Dialogs().MsgBox(
            QStringLiteral("Your database could not be upgraded from version %1 to version %2. "
                           "It stays at version %1; the next login will try again. The reason "
                           "is written to Error.OUT.")
                .arg(reached)
                .arg(PlayerDatabase::kCurrentVersion),
            veld::vbOKOnly | veld::vbCritical, QStringLiteral("Error"));
        connection->Close();
        return nullptr;
    }
    return connection;
}

} // namespace DBUpgrade
