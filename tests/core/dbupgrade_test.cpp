/*
 * Checks that opening a player database brings an old file step by step to version 40, or refuses
 * it and leaves it fit to resume. Tests build a file in an old layout, sometimes plant a column or
 * trigger that makes one step fail, call OpenCheckAndUpdateDB and then read the tables, the
 * scripted dialogs and Error.OUT. Macros travel a path of their own: from the old macro file
 * through the global TeskMacroStore into the Macros table and g_oMacros. These globals and g_oDB
 * outlive a test, so the fixture clears them before and after each one.
 */
#include "core/dbupgrade.h"
#include "core/globals.h"
#include "core/oldmacrofile.h"
#include "core/playerdbschema.h"
#include "core/recordsets.h"
#include "emotes_macros/clsmacros.h"
#include "oldlayouts.h"
#include "platform/basic.h"
#include "platform/dialogs.h"
#include "platform/teskmacrostore.h"
#include "platform/teskrecord.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

using oldlayouts::OldCharacter;
using oldlayouts::OldItem;

class DBUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        veld::Connection::SetDurableWrites(false);
        ASSERT_TRUE(dir.isValid());
        // Points the global folder paths into the temporary folder, so it has to come before
        // g_sPlayersPath is used. From here on databases, the macro file and Error.OUT are private
        // to the test.
        BuildFolderPaths(dir.path());
        QDir().mkpath(g_sPlayersPath);
        TeskMacroStore::Global().Clear();
        g_oMacros.Col().Clear();
        g_oDB.reset();
    }
    void TearDown() override {
        g_oMacros.Col().Clear();
        TeskMacroStore::Global().Clear();
        // TearDown runs before dir is destroyed, so a connection still held in g_oDB is let go
        // before its file is deleted.
        g_oDB.reset();
    }
    QString file(const QString& name) { return g_sPlayersPath + name; }
    // The running count keeps names apart when one test builds several files of a version: two
    // calls with 29 give v29_1.PL2 and v29_2.PL2. The defaults give a file with no characters and
    // no items.
    QString build(int version, const std::vector<OldCharacter>& characters = {},
                  const std::vector<OldItem>& items = {}) {
        const QString path = file(QStringLiteral("v%1_%2.PL2").arg(version).arg(++count));
        oldlayouts::Build(path, version, characters, items);
        return path;
    }
    // Opens the file anew, so it also works after a refused upgrade, which returns no connection.
    // DBInfo must have a row, as front() on an empty result is undefined.
    static int versionOf(const QString& path) {
        auto db = veld::Connection::Open(path);
        return db->Select(QStringLiteral("SELECT Version FROM DBInfo")).front().value(0).toInt();
    }
    // table -> its columns as "name TYPE", in order.
    static std::map<QString, QStringList> layoutOf(veld::Connection& db) {
        std::map<QString, QStringList> layout;
        // The name filter leaves out SQLite's own tables, such as sqlite_sequence, which are not
        // part of the layout.
        for (const QSqlRecord& t : db.Select(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                 "'sqlite%'"))) {
            QStringList columns;
            for (const veld::ColumnInfo& c : db.Columns(t.value(0).toString()))
                columns << c.name + u' ' + c.declaredType;
            // Sorted because ALTER TABLE ADD COLUMN puts a column last: an upgraded table may hold
            // the same columns as a fresh one in another order and must still compare equal.
            columns.sort();
            layout[t.value(0).toString()] = columns;
        }
        return layout;
    }
    // Returns the first column only; queries that need several values join them with || in SQL.
    // Null comes back as <null>, so it cannot be mistaken for empty text, a difference several
    // tests rely on.
    static QStringList column(veld::Connection& db, const QString& sql) {
        QStringList out;
        for (const QSqlRecord& r : db.Select(sql))
            out << (r.isNull(0) ? QStringLiteral("<null>") : r.value(0).toString());
        return out;
    }
    QString errorLog() { return veld::ReadTextFile(g_sAppPath + QStringLiteral("Error.OUT")); }

    QTemporaryDir dir;
    veld::ScopedScriptedDialogs dialogs;
    int count = 0;
};

// The seed classes as a new database must hold them, written out here on their own.
const char* const kSeedRows[] = {
    "1|Mage|Wizard|MageSaves.DAT|MageLevels.DAT|1|0|Wizard, General, |20",
    "2|Theif|Rogue|ThiefSaves.DAT|ThiefLevels.DAT|0|0|Rogue, General|20",
    "3|Priest|Priest|PriestSaves.DAT|PriestLevels.DAT|0|1|Priest, General, |20",
    "4|Worrior|Warrior|WorriorSaves.DAT|WorriorLevels.DAT|0|0|Warrior, General, |20",
    "5|Druid|Priest|ClericSaves.DAT|DruidLevels.DAT|0|1|Priest, Warrior, General, |20",
    "6|Paladin|Warrior|WorriorSaves.DAT|PaladinLevels.DAT|0|1|Warrior, Priest, General, |20",
    "7|Ranger|Warrior|WorriorSaves.DAT|PaladinLevels.DAT|0|1|Warrior, Wizard, General, |20",
    "8|Illusionist|Wizard|MageSaves.DAT|MageLevels.DAT|1|0|Wizard, General, |20",
    "9|Bard|Rogue|ThiefSaves.DAT|ThiefLevels.DAT|1|0|Rogue, Warrior, Wizard, General, |20",
};

// Builds the same nine cells, joined by |, that kSeedRows spells out. Ordering by nClassID makes
// the comparison independent of the order of insertion. A Null cell reads as empty text here,
// unlike in column().
QStringList classRows(veld::Connection& db) {
    QStringList rows;
    for (const QSqlRecord& r : db.Select(QStringLiteral(
             "SELECT nClassID, sClassName, sTHACO, sSaves, sLevels, bMageSpells, bPriestSpells, "
             "sProficiencies, nCritOn FROM Classes ORDER BY nClassID"))) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells << r.value(i).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList expectedClassRows() {
    QStringList rows;
    for (const char* r : kSeedRows)
        rows << QString::fromLatin1(r);
    return rows;
}

TEST_F(DBUpgradeTest, NewAccountFromTheTemplateIsCurrentWithTheSeedClasses) {
    const QString templatePath = PlayerDatabase::EnsureTemplate();
    EXPECT_EQ(templatePath, g_sPlayersPath + QStringLiteral("Template.mdb"));
    ASSERT_TRUE(QFile::copy(templatePath, file(QStringLiteral("ann.PL2"))));

    auto db = DBUpgrade::OpenCheckAndUpdateDB(file(QStringLiteral("ann.PL2")));
    ASSERT_TRUE(db);
    EXPECT_TRUE(dialogs->asked().empty());
    const auto layout = layoutOf(*db);
    QStringList tables;
    for (const auto& [name, columns] : layout)
        tables << name;
    EXPECT_EQ(tables,
              (QStringList{"CharacterInfo", "CharacterItems", "CharacterMacros", "Classes",
                           "DBInfo", "Macros", "MapItems", "Maps", "PlayerInfo", "Spells"}));
    EXPECT_EQ(layout.at(QStringLiteral("CharacterInfo")).size(), 68);
    EXPECT_EQ(layout.at(QStringLiteral("CharacterItems")).size(), 25);
    EXPECT_EQ(column(*db, QStringLiteral("SELECT Version FROM DBInfo")), QStringList{"40"});
    EXPECT_EQ(column(*db, QStringLiteral("SELECT Password FROM PlayerInfo")),
              QStringList{"<null>"});
    EXPECT_EQ(classRows(*db), expectedClassRows());
    for (const char* empty : {"CharacterInfo", "CharacterItems", "Spells", "Maps", "MapItems",
                              "Macros", "CharacterMacros"})
        EXPECT_EQ(column(*db, QStringLiteral("SELECT count(*) FROM ") + QLatin1String(empty)),
                  QStringList{"0"})
            << empty;
    // The template is built once and then reused as it is.
    EXPECT_EQ(PlayerDatabase::EnsureTemplate(), templatePath);
}

TEST_F(DBUpgradeTest, OldFilesAreRefusedWithTheMessage) {
    const QString noVersion = file(QStringLiteral("noversion.PL2"));
    oldlayouts::BuildWithoutVersion(noVersion);
    // A file at version 11 and one without a version get the same refusal. It shows as an empty
    // result plus a box, not as an exception.
    for (const QString& path : {build(11), noVersion}) {
        EXPECT_FALSE(DBUpgrade::OpenCheckAndUpdateDB(path)) << path.toStdString();
        ASSERT_FALSE(dialogs->asked().empty());
        const auto& asked = dialogs->asked().back();
        EXPECT_EQ(asked.prompt, QStringLiteral("Your database is version 11 or before, you must "
                                               "run Vorlimar_3_0_0.EXE first."));
        EXPECT_EQ(asked.title, QStringLiteral("Error"));
        EXPECT_EQ(asked.buttons, veld::vbOKOnly | veld::vbCritical);
    }
    EXPECT_EQ(versionOf(build(11)), 11); // refused files stay as they are
}

TEST_F(DBUpgradeTest, MissingFileReachesTheCallersTrap) {
    // Unlike a version that is too old, a file that does not exist is thrown as a VeldError, so a
    // caller has to handle both the exception and the empty result.
    EXPECT_THROW(DBUpgrade::OpenCheckAndUpdateDB(file(QStringLiteral("nobody.PL2"))),
                 veld::VeldError);
}

TEST_F(DBUpgradeTest, UpgradeFrom12ReachesTheCurrentLayoutAndMigratesTheSampleMacro) {
    const QString path =
        build(12, {{"Arn", "Paladin", "mage"}, {"Bel", "Fighter", ""}, {"Cid", "Ranger", "Theif"}});
    auto db = DBUpgrade::OpenCheckAndUpdateDB(path);
    ASSERT_TRUE(db);
    EXPECT_TRUE(dialogs->asked().empty());

    // Same tables and columns as a new database.
    PlayerDatabase::CreateNewDatabase(file(QStringLiteral("fresh.PL2")));
    auto fresh = veld::Connection::Open(file(QStringLiteral("fresh.PL2")));
    EXPECT_EQ(layoutOf(*db), layoutOf(*fresh));

    EXPECT_EQ(column(*db, QStringLiteral("SELECT Version FROM DBInfo")), QStringList{"40"});
    EXPECT_EQ(classRows(*db), expectedClassRows());
    // In SQL, joining Null with || makes the whole text Null, so ifnull keeps the two IDs
    // readable. Paladin gives 6 and Fighter gives 4, the ID of the seed class Worrior; Ranger
    // stays Null although a seed class has that name.
    EXPECT_EQ(column(*db, QStringLiteral("SELECT ifnull(nClass1ID, 'null') || '/' || "
                                         "ifnull(nClass2ID, 'null') FROM CharacterInfo ORDER BY "
                                         "CharacterID")),
              (QStringList{"6/null", "4/null", "null/null"}));
    EXPECT_EQ(column(*db, QStringLiteral("SELECT count(*) FROM CharacterItems")),
              QStringList{"0"}); // step 13 emptied the old items

    // No old macro file: only the healing sample, assigned to every character.
    const auto macros = db->Select(QStringLiteral("SELECT nMacroID, sMacroName, sMacroEvent, "
                                                  "sMacroCode FROM Macros"));
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].value(1).toString(), QStringLiteral("Cast C3 Cure Serious Wounds"));
    EXPECT_FALSE(macros[0].isNull(2)) << "a button macro's event is the empty text";
    EXPECT_EQ(macros[0].value(2).toString(), QString());
    // A line break has three spellings on the way: <CRLF> in the sample and the old file, a real
    // CR LF in between, and <VBCRLF> in the table. The expected value goes through the same two
    // conversions.
    EXPECT_EQ(macros[0].value(3).toString(),
              PlayerDatabase::StoredMacroCode(vb::ReplaceAll(OldMacroFile::HealingSample().script,
                                                             QStringLiteral("<CRLF>"),
                                                             QStringLiteral("\r\n"))));
    EXPECT_TRUE(macros[0].value(3).toString().startsWith(QStringLiteral(
        "'Calculate The Healing:<VBCRLF>nHeal = RollDice( 2,8 )+1:<VBCRLF><VBCRLF>")));
    // One macro and three characters give three rows. The text ends in a slash because sSpellKey
    // is empty; a Null key would turn the whole row into <null>.
    EXPECT_EQ(column(*db, QStringLiteral("SELECT nMacroID || '/' || nCharID || '/' || sSpellKey "
                                         "FROM CharacterMacros ORDER BY nCharID")),
              (QStringList{"1/1/", "1/2/", "1/3/"}));
    EXPECT_EQ(g_oMacros.Col().Count(), 1);
    EXPECT_FALSE(g_oDB); // pointed at the file only while the macros moved

    // Step 29 created the old macro file with the healing sample, step 36 added
    // its three lines.
    const QStringList lines =
        veld::ReadTextFile(OldMacroFile::Path()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Cast C3 Cure Serious Wounds[SS_\u00e6]")));
    EXPECT_TRUE(lines[1].startsWith(
        QStringLiteral("Loaded Char List[SS_\u00e6]<Query:60864.02,4320,18>[SS_\u00e6]True[SS_"
                       "\u00e6]'Get the number of characters currently loaded<CRLF>")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("GetChar( sName ).RollAttack();[SS_\u00e6]")));
}

TEST_F(DBUpgradeTest, ClassNamesMapToIdsWithoutRegardToLetterCase) {
    auto db = DBUpgrade::OpenCheckAndUpdateDB(build(
        15, {{"Arn", "priest", "DRUID"}, {"Bel", "Worrior", "Theif"}, {"Cid", "Bard", "Mage"}}));
    ASSERT_TRUE(db);
    // priest and DRUID give 3 and 5. Bard stays Null though seed class 9 has that name: a name
    // without a mapping is stored as Null and does not stop the upgrade.
    EXPECT_EQ(column(*db, QStringLiteral("SELECT ifnull(nClass1ID, 'null') || '/' || "
                                         "ifnull(nClass2ID, 'null') FROM CharacterInfo ORDER BY "
                                         "CharacterID")),
              (QStringList{"3/5", "4/2", "null/1"}));
}

TEST_F(DBUpgradeTest, ItemsFrom23AreCopiedWithNewIdsAndTheDamageBonusAsInitiative) {
    // The two numbers of each item are the damage bonus and the owner: 2 and 1 for the sword end
    // as InitBonus 2 and CharacterID 1, and the wand's owner of -1 is carried over unchanged. The
    // old name fills both name columns.
    const QString path = build(23, {{"Arn", "Mage", ""}},
                               {{"Long sword", "15 gp", 2, 1}, {"Wand", "100 gp", -1, -1}});
    auto db = DBUpgrade::OpenCheckAndUpdateDB(path);
    ASSERT_TRUE(db);
    const auto rows = db->Select(
        QStringLiteral("SELECT ItemID, IdentifiedName, UnIdentifiedName, InitBonus, sNewValue, "
                       "CharacterID, Weight, DetectsAsMagic, bActive, nWeapon_DiceSides, "
                       "sWeapProfType FROM CharacterItems ORDER BY ItemID"));
    ASSERT_EQ(rows.size(), 2u);
    const char* const expected[][11] = {
        {"1", "Long sword", "Long sword", "2", "15 gp", "1", "2", "1", "1", "6", ""},
        {"2", "Wand", "Wand", "-1", "100 gp", "-1", "2", "1", "1", "6", ""},
    };
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 11; ++c)
            EXPECT_EQ(rows[r].value(c).toString(), QString::fromLatin1(expected[r][c]))
                << "row " << r << " column " << c;
    EXPECT_TRUE(TeskUtility::IsColumnMissing(db, QStringLiteral("Items"), QStringLiteral("Name")));
}

TEST_F(DBUpgradeTest, AFailedStepRefusesTheLoginAndTheNextOpenResumes) {
    // A stray column makes the step from 25 fail after its first changes.
    const QString path = build(15, {{"Arn", "Mage", ""}}, {{"Dagger", "2 gp", 1, 1}});
    {
        auto raw = veld::Connection::Open(path);
        raw->Execute(QStringLiteral("ALTER TABLE CharacterInfo ADD COLUMN nWeaponID1 INTEGER"));
    }
    EXPECT_FALSE(DBUpgrade::OpenCheckAndUpdateDB(path));
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(dialogs->asked()[0].prompt.contains(QStringLiteral("from version 25")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("DBUpdate.UpgradeFrom.")));

    {
        auto raw = veld::Connection::Open(path);
        // Each step commits together with its version number, so the steps from 15 to 24 stay done
        // and only the step from 25 is undone. The next open starts at 25.
        EXPECT_EQ(versionOf(path), 25);
        // The failed step's first change was rolled back with it.
        EXPECT_TRUE(TeskUtility::IsColumnMissing(raw, QStringLiteral("CharacterItems"),
                                                 QStringLiteral("bActive")));
        EXPECT_EQ(column(*raw, QStringLiteral("SELECT IdentifiedName FROM CharacterItems")),
                  QStringList{"Dagger"});
        // With the cause removed the same file goes on from 25 to 40. The bActive of 1 checked
        // below comes from the step that failed before.
        raw->Execute(QStringLiteral("ALTER TABLE CharacterInfo DROP COLUMN nWeaponID1"));
    }
    auto db = DBUpgrade::OpenCheckAndUpdateDB(path);
    ASSERT_TRUE(db);
    EXPECT_EQ(versionOf(path), 40);
    EXPECT_EQ(column(*db, QStringLiteral("SELECT bActive FROM CharacterItems")), QStringList{"1"});
}

TEST_F(DBUpgradeTest, AFailedMacroMigrationLeavesNoHalfMovedMacros) {
    const QString path = build(36, {{"Arn", "Mage", ""}});
    {
        // The step from 37 fails at its very end, after the macros were saved.
        auto raw = veld::Connection::Open(path);
        raw->Execute(QStringLiteral("CREATE TRIGGER stop AFTER UPDATE ON DBInfo WHEN "
                                    "NEW.Version = 38 BEGIN SELECT RAISE(ABORT, 'stopped'); END"));
    }
    TeskMacroStore::Global().AddMacro(QStringLiteral("Hello"), QStringLiteral("Send(1)"));
    EXPECT_FALSE(DBUpgrade::OpenCheckAndUpdateDB(path));
    EXPECT_EQ(versionOf(path), 37);
    EXPECT_EQ(g_oMacros.Col().Count(), 0); // no macro keeps a rolled-back row
    EXPECT_FALSE(g_oDB);
    {
        auto raw = veld::Connection::Open(path);
        // The table was created inside the failed step, so it must be gone too, or the retry would
        // find it already there.
        EXPECT_FALSE(raw->TableExists(QStringLiteral("Macros")));
        raw->Execute(QStringLiteral("DROP TRIGGER stop"));
    }
    auto db = DBUpgrade::OpenCheckAndUpdateDB(path);
    ASSERT_TRUE(db);
    EXPECT_EQ(column(*db, QStringLiteral("SELECT sMacroName FROM Macros")), QStringList{"Hello"});
    EXPECT_EQ(column(*db, QStringLiteral("SELECT count(*) FROM CharacterMacros")),
              QStringList{"1"});
    ASSERT_EQ(g_oMacros.Col().Count(), 1);
    // At counts from 1. The ID belongs to the row written by the retry, so the macro in memory and
    // the table agree.
    EXPECT_EQ(g_oMacros.Col().At(1)->m_nMacroID, 1);
}

TEST_F(DBUpgradeTest, StoredMacrosFromTheOldFileMoveWithTheirLineBreaks) {
    // An old file written in Windows-1252, the terminator's "æ" as the byte E6.
    QFile old(g_sAppPath + QStringLiteral("MACROS.dat"));
    // This name and the Macros.DAT of the next test differ in letter case, and both have to be
    // found.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(
        "Greet\xe6[SS_\xe6]<Query:1,2,3>[SS_\xe6]True[SS_\xe6]Send(\"hi\")<CRLF>Send(2)[SS_\xe6]"
        "\r\n");
    old.close();
    // Loaded before the upgrade, because the upgrade moves what the global store holds and SetUp
    // left that empty.
    ASSERT_TRUE(OldMacroFile::LoadIfPresent());
    const QString path = build(29, {{"Arn", "Mage", ""}, {"Bel", "Mage", ""}});
    auto db = DBUpgrade::OpenCheckAndUpdateDB(path);
    ASSERT_TRUE(db);
    EXPECT_EQ(column(*db, QStringLiteral("SELECT sMacroName FROM Macros ORDER BY nMacroID")),
              (QStringList{QStringLiteral("Greet\u00e6"), "Cast C3 Cure Serious Wounds"}));
    EXPECT_EQ(column(*db, QStringLiteral("SELECT sMacroCode FROM Macros WHERE nMacroID = 1")),
              QStringList{"Send(\"hi\")<VBCRLF>Send(2)"});
    EXPECT_EQ(column(*db, QStringLiteral("SELECT count(*) FROM CharacterMacros")),
              QStringList{"4"});
}

TEST_F(DBUpgradeTest, SampleLinesAreAppendedOnceAcrossFilesAndRetries) {
    // A file that already holds the second sample line, without a final line end.
    const auto& samples = OldMacroFile::AppendedSamples();
    // With no line end at the close of the file, the next sample would run on into this line
    // unless the append ends it first. The four separate names below show that it does.
    ASSERT_TRUE(veld::WriteTextFile(
        g_sAppPath + QStringLiteral("Macros.DAT"),
        TeskMacroStore::FileLine(samples[1].name, samples[1].identity, samples[1].script)));
    // Both rounds share one macro file. The first adds the healing sample in the step from 29 and
    // the two missing samples in step 36; the second finds all four and adds nothing.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(DBUpgrade::OpenCheckAndUpdateDB(build(29)));
    TeskMacroStore store;
    ASSERT_TRUE(store.Load(OldMacroFile::Path()));
    QStringList names;
    for (const auto& m : store.Macros())
        names << m.Name();
    // The healing sample is written once, by the first file's upgrade.
    EXPECT_EQ(names, (QStringList{"RollAttack Test", "Cast C3 Cure Serious Wounds",
                                  "Loaded Char List", "Create Dust Devil"}));
    EXPECT_EQ(store.Macros()[3].Code().count(QStringLiteral("\r\n")), 10);
}

TEST_F(DBUpgradeTest, TheHealingSampleSurvivesALaterFailedStepAndARestart) {
    const QString path = build(29, {{"Arn", "Mage", ""}});
    {
        // The step from 31 fails: the steps from 29 and 30 stay committed.
        auto raw = veld::Connection::Open(path);
        raw->Execute(QStringLiteral("CREATE TRIGGER stop AFTER UPDATE ON DBInfo WHEN "
                                    "NEW.Version = 32 BEGIN SELECT RAISE(ABORT, 'stopped'); END"));
    }
    EXPECT_FALSE(DBUpgrade::OpenCheckAndUpdateDB(path));
    EXPECT_EQ(versionOf(path), 31);
    {
        auto raw = veld::Connection::Open(path);
        raw->Execute(QStringLiteral("DROP TRIGGER stop"));
    }

    // A restart: the store holds only what the old macro file gives.
    TeskMacroStore::Global().Clear();
    // The step from 29 does not run again for a file at version 31, so the sample can come back
    // only from the macro file it was written to. A copy kept in memory alone would be lost here.
    ASSERT_TRUE(OldMacroFile::LoadIfPresent());
    auto db = DBUpgrade::OpenCheckAndUpdateDB(path);
    ASSERT_TRUE(db);
    EXPECT_EQ(column(*db, QStringLiteral("SELECT sMacroName FROM Macros")),
              QStringList{"Cast C3 Cure Serious Wounds"});
    EXPECT_EQ(column(*db, QStringLiteral("SELECT count(*) FROM CharacterMacros")),
              QStringList{"1"});
    EXPECT_EQ(column(*db, QStringLiteral("SELECT sMacroEvent FROM Macros")), QStringList{""});
}

TEST_F(DBUpgradeTest, Step28AddsOnlyTheMissingWeaponProficiencyColumn) {
    const QString path = build(29);
    {
        auto raw = veld::Connection::Open(path);
        // A file at 29 with the column dropped and the version set back plays the part of one from
        // 28 that lacks it. The upgrade then has to pass step 28 and put sWeapProf back.
        raw->Execute(QStringLiteral("ALTER TABLE CharacterInfo DROP COLUMN sWeapProf"));
        raw->Execute(QStringLiteral("UPDATE DBInfo SET Version = 28"));
    }
    auto db = DBUpgrade::OpenCheckAndUpdateDB(path);
    ASSERT_TRUE(db);
    EXPECT_FALSE(TeskUtility::IsColumnMissing(db, QStringLiteral("CharacterInfo"),
                                              QStringLiteral("sWeapProf")));
    EXPECT_EQ(versionOf(path), 40);
}

TEST_F(DBUpgradeTest, NoCharactersNoAssignments) {
    TeskMacroStore::Global().AddMacro(QStringLiteral("Lonely"), QStringLiteral("Send(1)"));
    auto db = DBUpgrade::OpenCheckAndUpdateDB(build(36));
    ASSERT_TRUE(db);
    // The macro is moved all the same. Only the assignments, one for each pair of macro and
    // character, come to 1 x 0 = 0.
    EXPECT_EQ(column(*db, QStringLiteral("SELECT sMacroName FROM Macros")), QStringList{"Lonely"});
    EXPECT_EQ(column(*db, QStringLiteral("SELECT count(*) FROM CharacterMacros")),
              QStringList{"0"});
}

TEST_F(DBUpgradeTest, CurrentAndNewerFilesOpenUnchanged) {
    for (int version : {40, 41}) {
        const QString path = file(QStringLiteral("v%1.PL2").arg(version));
        PlayerDatabase::CreateNewDatabase(path);
        {
            auto raw = veld::Connection::Open(path);
            // The layout is the current one in both rounds and only the number differs. 41 must be
            // neither refused nor stamped back to 40.
            raw->Execute(QStringLiteral("UPDATE DBInfo SET Version = ?"), {version});
        }
        auto db = DBUpgrade::OpenCheckAndUpdateDB(path);
        ASSERT_TRUE(db);
        EXPECT_EQ(versionOf(path), version);
        // Depth 0 means that no transaction was left open on the connection handed to the caller.
        EXPECT_EQ(db->TransactionDepth(), 0);
    }
    EXPECT_TRUE(dialogs->asked().empty());
    EXPECT_TRUE(errorLog().contains(QStringLiteral(
        "DBUpdate.OpenCheckAndUpdateDB.Database version 41 is newer than 40; opened unchanged.")));
    EXPECT_FALSE(errorLog().contains(QStringLiteral("version 40 is newer")));
}

TEST_F(DBUpgradeTest, RowsFromOlderVersionsReadNewColumnsAsDefaults) {
    const QString path = build(22, {{"Arn", "Mage", ""}});
    {
        // A row written by an older program leaves the later columns Null.
        auto raw = veld::Connection::Open(path);
        raw->Execute(QStringLiteral("UPDATE CharacterInfo SET nClass1ID = NULL, Race = NULL"));
    }
    auto db = DBUpgrade::OpenCheckAndUpdateDB(path);
    ASSERT_TRUE(db);
    TeskRecord character;
    character.Bind(db, QStringLiteral("CharacterInfo"), TeskRecord::kFirstColumnFound);
    ASSERT_TRUE(character.LoadWhere(QStringLiteral("WHERE Name = ?"), {QStringLiteral("Arn")}));
    // FieldValue turns Null into a default that suits the column, 0 for a number and empty text
    // for text, while the row itself keeps its Null.
    EXPECT_EQ(character.FieldValue(QStringLiteral("nClass1ID")), QVariant(0));
    EXPECT_EQ(character.FieldValue(QStringLiteral("Race")), QVariant(QString()));
    EXPECT_EQ(character.FieldValue(QStringLiteral("nMR")), QVariant(0));
    EXPECT_EQ(character.FieldValue(QStringLiteral("sAttackText1")), QVariant(QString()));
    EXPECT_EQ(character.FieldValue(QStringLiteral("bLoadedLastTime")).toInt(), 1);
    EXPECT_EQ(character.FieldValue(QStringLiteral("HP")).toInt(), 7);
    // Saving one field leaves every other column of the old row as it was.
    character.SetField(QStringLiteral("nMR"), 5);
    character.Save();
    // Race is still Null in the table and HP still 7, hence null7. A Save that wrote back the
    // defaults it had read would give 7 alone.
    EXPECT_EQ(column(*db, QStringLiteral("SELECT ifnull(Race, 'null') || HP FROM CharacterInfo")),
              QStringList{"null7"});
}

TEST_F(DBUpgradeTest, OpenMyRecordsetLogsABadQueryAndAnswersNothing) {
    PlayerDatabase::CreateNewDatabase(file(QStringLiteral("a.PL2")));
    auto db = veld::Connection::Open(file(QStringLiteral("a.PL2")));
    // The misspelt column makes the query fail and has to stay misspelt. The caller gets an empty
    // result instead of an exception, the reason goes to the log, and the connection stays usable,
    // as the next query shows with the nine seed classes.
    EXPECT_FALSE(
        GlobalFunctions::OpenMyRecordset(db, QStringLiteral("SELECT Verison FROM DBInfo")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("GlobalFunctions.OpenMyRecordset.")));
    auto rs = GlobalFunctions::OpenMyRecordset(db, QStringLiteral("SELECT * FROM Classes"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 9);
}

} // namespace
