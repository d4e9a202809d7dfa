/*
 * Tests macros and macro lists against a fresh player database in a temporary folder. A clsMacro
 * is stored as a row of Macros, and giving one to a character adds a row to CharacterMacros; a
 * clsMacros list loads either the global macros (scope -1) or those of one character. The tests
 * change objects, save or reload them, and then query the tables directly, so the objects and the
 * stored rows are checked separately. List methods that take no connection depend on the global
 * g_oDB, which the fixture sets to the same database.
 */
#include "core/globals.h"
#include "core/playerdbschema.h"
#include "emotes_macros/clsmacros.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MacrosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The database is thrown away with its folder, so nothing here needs its writes to survive
        // a crash.
        veld::Connection::SetDurableWrites(false);
        ASSERT_TRUE(dir.isValid());
        BuildFolderPaths(dir.path());
        const QString path = dir.filePath(QStringLiteral("m.PL2"));
        PlayerDatabase::CreateNewDatabase(path);
        db = veld::Connection::Open(path);
        // Removing from a list takes no connection argument, so this global has to refer to the
        // same database that the tests query through db.
        g_oDB = db;
        // The global list outlives a single test, so it is emptied before and after each one.
        g_oMacros.Col().Clear();
    }
    void TearDown() override {
        g_oMacros.Col().Clear();
        g_oDB.reset();
    }
    // Returns a macro that already has its row, so its m_nMacroID can be used in assignments right
    // away.
    std::shared_ptr<clsMacro> saved(const QString& name,
                                    const QString& code = QStringLiteral("x")) {
        auto m = std::make_shared<clsMacro>();
        m->m_sMacroName = name;
        m->m_sMacroCode = code;
        EXPECT_TRUE(m->SaveMacro(db));
        return m;
    }
    // Gives the first column as text, which is why counts are compared with strings such as "1".
    QStringList column(const QString& sql) {
        QStringList out;
        for (const QSqlRecord& r : db->Select(sql))
            out << r.value(0).toString();
        return out;
    }
    QStringList names(const clsMacros& list) {
        QStringList out;
        for (const auto& [key, m] : list.Col())
            out << m->m_sMacroName;
        return out;
    }

    QTemporaryDir dir;
    // Declared after dir and therefore destroyed before it, so this reference to the database is
    // let go before the folder is deleted.
    veld::ConnectionPtr db;
};

TEST_F(MacrosTest, LineBreaksAreStoredAsMarkersAndComeBackUnchanged) {
    // Holds all three kinds of line break. The pair \r\n has to become the single marker <VBCRLF>,
    // not a <VBCR> followed by a <VBLF>.
    const QString code = QStringLiteral("one\r\ntwo\rthree\nfour\r\n");
    auto m = saved(QStringLiteral("  Name  "), code);
    m->m_sMacroEvent = QStringLiteral(" Event_CombatBegins() ");
    EXPECT_TRUE(m->SaveMacro(db));
    EXPECT_EQ(column(QStringLiteral("SELECT sMacroCode FROM Macros")),
              QStringList{"one<VBCRLF>two<VBCR>three<VBLF>four<VBCRLF>"});
    EXPECT_EQ(m->m_sMacroCode, code); // the object keeps its real line breaks

    clsMacro loaded;
    // The last argument ends up as m_nCharMacroID. The checks below also show that the name comes
    // back trimmed while the event keeps its blanks, and that the GUID is not the one of the saved
    // object.
    loaded.LoadMacro(db, m->m_nMacroID, 7);
    EXPECT_EQ(loaded.m_sMacroCode, code);
    EXPECT_EQ(loaded.m_sMacroName, QStringLiteral("Name"));
    EXPECT_EQ(loaded.m_sMacroEvent, QStringLiteral(" Event_CombatBegins() "));
    EXPECT_EQ(loaded.m_nCharMacroID, 7);
    EXPECT_NE(loaded.m_sGUID, m->m_sGUID);

    // A marker typed into the code itself reads back as the line break.
    db->Execute(QStringLiteral("UPDATE Macros SET sMacroCode = 'a<VBLF>b'"));
    loaded.LoadMacro(db, m->m_nMacroID, -1);
    EXPECT_EQ(loaded.m_sMacroCode, QStringLiteral("a\nb"));
}

TEST_F(MacrosTest, SavingTwiceUpdatesTheSameRowAndDeleteRemovesIt) {
    auto m = saved(QStringLiteral("A"));
    const int id = m->m_nMacroID;
    EXPECT_GT(id, 0);
    m->m_sMacroName = QStringLiteral("B");
    EXPECT_TRUE(m->SaveMacro(db));
    // The id set by the first save makes the second one an update, so the rename leaves a single
    // row.
    EXPECT_EQ(m->m_nMacroID, id);
    EXPECT_EQ(column(QStringLiteral("SELECT sMacroName FROM Macros")), QStringList{"B"});

    clsMacro fresh;
    fresh.Delete(db); // neither loaded nor saved: nothing to delete
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Macros")), QStringList{"1"});
    m->Delete(db);
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Macros")), QStringList{"0"});
}

TEST_F(MacrosTest, AssignmentIsWrittenOnceAndACopyAssignsTheSameMacro) {
    auto m = saved(QStringLiteral("A"));
    auto copy = m->Copy();
    EXPECT_EQ(copy->m_sGUID, m->m_sGUID);
    EXPECT_EQ(copy->m_nMacroID, m->m_nMacroID);
    copy->SaveCharacterMacro(db, 3);
    const int assignment = copy->m_nCharMacroID;
    EXPECT_GT(assignment, 0);
    // The first call stored the assignment's id in the copy, so this one adds no row; the query
    // below finds the single pair of macro id and character 3.
    copy->SaveCharacterMacro(db, 3);
    EXPECT_EQ(copy->m_nCharMacroID, assignment);
    EXPECT_EQ(column(QStringLiteral("SELECT nMacroID || '/' || nCharID FROM CharacterMacros")),
              QStringList{QStringLiteral("%1/3").arg(m->m_nMacroID)});
    // The copy holds no row: saving it inserts a second macro.
    EXPECT_TRUE(copy->SaveMacro(db));
    EXPECT_NE(copy->m_nMacroID, m->m_nMacroID);
}

TEST_F(MacrosTest, CharacterListsJoinTheirAssignmentsWithExistingMacros) {
    auto a = saved(QStringLiteral("A"));
    auto b = saved(QStringLiteral("B"));
    // Macro A is assigned twice, since a character may hold the same macro more than once.
    for (int macroId : {a->m_nMacroID, a->m_nMacroID, b->m_nMacroID})
        db->Execute(QStringLiteral("INSERT INTO CharacterMacros (nMacroID, nCharID, sSpellKey) "
                                   "VALUES (?, 5, '')"),
                    {macroId});
    // No macro has the id 99, so this assignment points at nothing.
    db->Execute(QStringLiteral("INSERT INTO CharacterMacros (nMacroID, nCharID) VALUES (99, 5)"));

    clsMacros list;
    list.Load(db, 5);
    EXPECT_EQ(list.Scope(), 5);
    EXPECT_EQ(names(list), (QStringList{"A", "A", "B"})); // the row of macro 99 is skipped

    // Removing by id deletes the first assignment only.
    list.RemoveByID(a->m_nMacroID);
    EXPECT_EQ(names(list), (QStringList{"A", "B"}));
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM CharacterMacros WHERE nMacroID = ") +
                     QString::number(a->m_nMacroID)),
              QStringList{"1"});

    // A fresh copy of a global macro is assigned at the next save; stored rows are not rewritten.
    ASSERT_TRUE(list.Add(a->Copy()));
    EXPECT_TRUE(list.Save(db));
    // Four rows: the remaining A, B, the one for the missing macro 99, and the newly added A.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM CharacterMacros WHERE nCharID = 5")),
              QStringList{"4"});

    // Deleting the global macro drops it from the character's next load, not its rows.
    clsMacros global;
    global.Load(db, -1);
    EXPECT_EQ(names(global), (QStringList{"A", "B"}));
    // In the global list this deletes the macro itself, whereas the same call on the character's
    // list above deleted an assignment.
    global.RemoveByID(b->m_nMacroID);
    list.Load(db, 5);
    EXPECT_EQ(names(list), (QStringList{"A", "A"}));
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM CharacterMacros WHERE nMacroID = ") +
                     QString::number(b->m_nMacroID)),
              QStringList{"1"});
}

TEST_F(MacrosTest, SpellMacrosFollowTheAssignedOnesAndCarryTheirKey) {
    // The name and text of a spell's macro come from the spell tables, so the data path must lead
    // to the shipped ones before the list is loaded.
    g_sDataPath = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");
    auto a = saved(QStringLiteral("A"));
    // The spell row has no macro id, just a key, and is inserted first to show that the list still
    // puts assigned macros ahead of it. The row for character 9 must not turn up in the list of
    // character 8.
    db->Execute(QStringLiteral("INSERT INTO CharacterMacros (nMacroID, nCharID, sSpellKey) VALUES "
                               "(NULL, 8, '1;Mage;Burning Hands'), (?, 8, NULL), (?, 9, '')"),
                {a->m_nMacroID, a->m_nMacroID});
    clsMacros list;
    list.Load(db, 8);
    EXPECT_EQ(names(list), (QStringList{"A", "Burning Hands"}));
    // Positions in the collection start at 1, so this is the second entry, the spell.
    const auto spell = list.Col().At(2);
    EXPECT_EQ(spell->m_sSpellKey, QStringLiteral("1;Mage;Burning Hands"));
    EXPECT_EQ(spell->m_nMacroID, -1);
    // The spell row was the first one inserted into CharacterMacros, hence the assignment id 1.
    EXPECT_EQ(spell->m_nCharMacroID, 1);
    // Stored once: saving the list writes no row again.
    EXPECT_TRUE(list.Save(db));
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM CharacterMacros")), QStringList{"3"});
}

TEST_F(MacrosTest, ListBasics) {
    clsMacros list;
    EXPECT_EQ(list.Name(), QStringLiteral("clsMacros"));
    list.Load(db, -1);
    EXPECT_EQ(list.Col().Count(), 0);
    auto m = std::make_shared<clsMacro>();
    EXPECT_TRUE(list.Add(m));
    // A copy keeps the GUID, and the list refuses a second entry with the same one.
    EXPECT_FALSE(list.Add(m->Copy())); // same GUID
    EXPECT_EQ(list.Col().Count(), 1);
    EXPECT_EQ(list.GetMacroByGUID(m->m_sGUID), m);
    EXPECT_FALSE(list.GetMacroByID(42));
    list.RemoveByID(42); // reported, nothing removed
    EXPECT_EQ(list.Col().Count(), 1);
    // Without a database the list reports the error instead of failing hard.
    g_oDB.reset();
    // Removal needs the database row gone as well, so without a connection the entry stays in the
    // list and the count remains 1.
    list.RemoveByGUID(m->m_sGUID);
    EXPECT_FALSE(list.Save(nullptr));
    EXPECT_EQ(list.Col().Count(), 1);
}

TEST_F(MacrosTest, AFailedSaveUndoesOnlyItsOwnRowsNotTheCallersTransaction) {
    // The trigger lets "good" through and stops "bad", so the save fails after one insert has
    // already succeeded.
    db->Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Macros WHEN "
                               "NEW.sMacroName = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    clsMacros list;
    for (const char* name : {"good", "bad"}) {
        auto m = std::make_shared<clsMacro>();
        m->m_sMacroName = QString::fromLatin1(name);
        list.Add(m);
    }
    veld::TransactionGuard outer(*db);
    // SQLite can roll back the creation of a table, so this one shows whether the caller's own
    // work survives the failed save.
    db->Execute(QStringLiteral("CREATE TABLE Outer (x INTEGER)"));
    EXPECT_FALSE(list.Save(db));
    // The depth is back at the caller's single level: the save ended what it had begun and left
    // the outer transaction open.
    EXPECT_EQ(db->TransactionDepth(), 1);
    EXPECT_TRUE(db->TableExists(QStringLiteral("Outer")));
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Macros")), QStringList{"0"});
    outer.Commit();
    EXPECT_TRUE(db->TableExists(QStringLiteral("Outer")));
    // The macros forgot the rows that were undone: the next save inserts both.
    EXPECT_EQ(list.Col().At(1)->m_nMacroID, -1);
    db->Execute(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_TRUE(list.Save(db));
    EXPECT_EQ(column(QStringLiteral("SELECT sMacroName FROM Macros ORDER BY nMacroID")),
              (QStringList{"good", "bad"}));
}

} // namespace
