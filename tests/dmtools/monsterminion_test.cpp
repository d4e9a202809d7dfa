/*
 * Checks how a row of the monster table becomes a minion: which cells turn into combat values,
 * what stands in for cells that are no numbers, and when the user is asked. A test writes a small
 * table or copies the shipped one, calls CreateMonsterousMinion with a table name, a new name and
 * a flag to take default damage, then looks at the minion, the registry, the dialogs or the error
 * log. Dialog answers must be queued before the call, because the boxes are answered while it
 * runs.
 */
#include "dmtools/monsterminion.h"
#include "monsterfixture.h"

#include "core/messagesender.h"
#include "network/messagecodes.h"
#include "platform/teskerrorhandler.h"

using GlobalFunctions::CreateMonsterousMinion;

namespace {

// Cells in the order of the header that UseTable writes: name, AC, hit dice, THAC0, movement,
// size, attacks, damage, damage per attack, specials, magic resistance and notes.
const QString kOrcRow = QStringLiteral("\"Orc\",\"4\",\"3\",\"17\",\"9\",\"M\",\"2\",\"1d6\",\"1-"
                                       "6\",\"Nil\",\"Nil\",\"25\",\"Smelly\"");

// Builds a row from the cells under test and fixes the others. The single arg call fills all
// places at once, so a percent sign in a cell is not taken for a place.
QString Row(const QString& name, const QString& ac, const QString& hd, const QString& thac0,
            const QString& attacks, const QString& damage, const QString& mr) {
    return QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",\"9\",\"M\",\"%5\",\"%6\",\"x\",\"Nil\","
                          "\"Nil\",\"%7\",\"\"")
        .arg(name, ac, hd, thac0, attacks, damage, mr);
}

} // namespace

TEST_F(MonsterTableTest, RowBecomesRegisteredLevelOneMinionOfTheLocalPlayer) {
    UseTable({kOrcRow});
    const auto orc = CreateMonsterousMinion(QStringLiteral("Orc"), QString(), false);
    ASSERT_TRUE(orc);
    EXPECT_EQ(orc->sName, QStringLiteral("Orc"));
    EXPECT_EQ(orc->nOwnerNumber, 3);
    EXPECT_EQ(orc->nLevel1, 1);
    EXPECT_EQ(orc->nLevel2, 1);
    // Armor class counts down from 10, so AC 4 gives 10 - 4 = 6.
    EXPECT_EQ(orc->nCombatACBonus, 6);
    // Eight hit points for each hit die, with no roll: 3 * 8 = 24.
    EXPECT_EQ(orc->nHP, 24);
    EXPECT_EQ(orc->nMaxHP, 24);
    // The bonus is what THAC0 lacks to 20: 20 - 17 = 3.
    EXPECT_EQ(orc->nCombatTHACOBonus1, 3);
    EXPECT_EQ(orc->nCombatNumOfAttacks1, 2);
    EXPECT_EQ(orc->nCombatNumOfAttacksEvery1, 1);
    EXPECT_EQ(orc->nCombatNumDice1, 1);
    EXPECT_EQ(orc->nCombatDice1, 6);
    EXPECT_EQ(orc->nCombatDamagePlus1, 0);
    EXPECT_EQ(orc->nMR, 25);
    EXPECT_TRUE(orc->bCombatAIOn);
    EXPECT_TRUE(orc->bWillAttackParty);
    EXPECT_FALSE(orc->bRangedCombat);
    EXPECT_LT(orc->nCharID, 0);
    EXPECT_EQ(GlobalFunctions::GetMinion(orc->sGUID), orc);
    // Columns from the THAC0 on, without the attacks and the magic resistance.
    EXPECT_EQ(orc->sNotes, QStringLiteral("THAC0: 17\r\nMovement: 9\r\nSize: M\r\nDamage: 1d6\r\n"
                                          "Damage/Attack: 1-6\r\nSpecial Attacks: Nil\r\n"
                                          "Special Defenses: Nil\r\nNotes: Smelly\r\n"));
    EXPECT_TRUE(m_dialogs->asked().empty());
}

TEST_F(MonsterTableTest, NumbersRoundAndNonNumbersTakeTheTablesFallbacks) {
    struct Case {
        QString ac, hd, attacks, mr;
        int acBonus, hp, numAttacks, magicRes;
    };
    // Rounding comes before the sums: AC 2.5 becomes 2 and gives 10 - 2 = 8, hit dice 2.5 become 2
    // and give 16 hit points. A negative AC adds, 10 + 2 = 12. Hit dice that are no number give
    // 100 hit points, not a multiple of eight.
    const Case cases[] = {
        {"4", "4+1", "1", "0", 6, 100, 1, 0},      // hit dice with a plus is no number
        {"4", "3.5", "1", "0", 6, 32, 1, 0},       // 3.5 rounds to 4 first
        {"2.5", "2.5", "2.5", "2.5", 8, 16, 2, 2}, // halves to even
        {"-", "Nil", "x", "Nil", 0, 100, 1, 0},    // each column's own fallback
        {"-2", "10", "3", "95", 12, 80, 3, 95},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        // The same file is rewritten in each pass, so the tables read before must be dropped or
        // the new monster would not be found.
        g_oTables.Reset();
        const QString name = QStringLiteral("M%1").arg(i++);
        UseTable(
            {Row(name, c.ac, c.hd, QStringLiteral("19"), c.attacks, QStringLiteral("1d4"), c.mr)});
        const auto m = CreateMonsterousMinion(name, QString(), false);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->nCombatACBonus, c.acBonus);
        EXPECT_EQ(m->nHP, c.hp);
        EXPECT_EQ(m->nMaxHP, c.hp);
        EXPECT_EQ(m->nCombatNumOfAttacks1, c.numAttacks);
        EXPECT_EQ(m->nMR, c.magicRes);
    }
}

TEST_F(MonsterTableTest, NonNumberThac0IsReportedNotMadeABonusOfAHundred) {
    UseTable({Row(QStringLiteral("Blob"), "5", "2", "-", "1", "1d4", "0")});
    const auto blob = CreateMonsterousMinion(QStringLiteral("Blob"), QString(), true);
    ASSERT_TRUE(blob);
    // The bonus stays 0 and the minion is still made; the flag for default damage does not silence
    // this box.
    EXPECT_EQ(blob->nCombatTHACOBonus1, 0);
    ASSERT_EQ(m_dialogs->asked().size(), 1u);
    EXPECT_EQ(m_dialogs->asked()[0].title, QStringLiteral("Creation Error"));
    EXPECT_TRUE(m_dialogs->asked()[0].prompt.contains(QStringLiteral("THAC0")));
}

TEST_F(MonsterTableTest, NamesAreMatchedExactlyAndTheHeaderRowIsNoMonster) {
    UseTable({kOrcRow});
    for (const char* name : {"orc", "Orc ", "Creature", ""}) {
        SCOPED_TRACE(name);
        // Counted from zero for each name, so every failed lookup must report exactly one error.
        TeskErrorHandler::ResetCounters();
        EXPECT_FALSE(CreateMonsterousMinion(QString::fromUtf8(name), QString(), true));
        EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    }
    EXPECT_EQ(g_colMinions.Count(), 0);
    ASSERT_FALSE(errorLines().isEmpty());
    // The first line belongs to orc, the first name tried. Only its end is compared, because other
    // text stands before the message.
    EXPECT_TRUE(errorLines().first().endsWith(
        QStringLiteral(" - GlobalFunctions.CreateMonsterousMinion.Unable to find monster with name "
                       "<orc>")));
}

TEST_F(MonsterTableTest, BlankNewNameTakesTheTablesNameAndOtherNamesStayAsGiven) {
    UseTable({kOrcRow});
    EXPECT_EQ(CreateMonsterousMinion(QStringLiteral("Orc"), QStringLiteral("   "), true)->sName,
              QStringLiteral("Orc"));
    // Blanks matter only for deciding whether a name was given; a given name is not trimmed.
    EXPECT_EQ(CreateMonsterousMinion(QStringLiteral("Orc"), QStringLiteral(" Grub "), true)->sName,
              QStringLiteral(" Grub "));
    EXPECT_EQ(g_colMinions.Count(), 2);
}

TEST_F(MonsterTableTest, UnreadableDamageTakesTheDefaultOrAsksUntilItReads) {
    struct Case {
        const char* cell;
        bool useDefault;
        std::vector<std::optional<QString>> answers;
        int asked, dice, sides, plus;
    };
    // With the default flag, damage that does not read becomes 1d6+1 without a question. Without
    // it the box returns until an answer reads: oops fails, 1d8 + 1 passes, so two boxes. When the
    // user gives up, 2d4-1 keeps its 2 dice but has no sides or plus.
    const Case cases[] = {
        {"1d8-1", true, {}, 0, 1, 6, 1},
        {"", true, {}, 0, 1, 6, 1},
        {"2D4+3", false, {}, 0, 2, 4, 3},
        {"1d8-1", false, {QStringLiteral("oops"), QStringLiteral("1d8 + 1")}, 2, 1, 8, 1},
        {"", false, {QStringLiteral("3d6")}, 1, 3, 6, 0},
        {"2d4-1", false, {QString()}, 1, 2, 0, 0},        // an empty answer stops
        {"By weapon", false, {std::nullopt}, 1, 0, 0, 0}, // so does Cancel
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        g_oTables.Reset();
        const QString name = QStringLiteral("D%1").arg(i++);
        UseTable({Row(name, "5", "1", "19", "1", QString::fromUtf8(c.cell), "0")});
        // Takes the place of the fixture's m_dialogs for this pass, so the queue and the count of
        // boxes start empty.
        veld::ScopedScriptedDialogs dialogs;
        for (const auto& answer : c.answers)
            dialogs->QueueInput(answer);
        const auto m = CreateMonsterousMinion(name, QString(), c.useDefault);
        ASSERT_TRUE(m);
        ASSERT_EQ(static_cast<int>(dialogs->asked().size()), c.asked);
        if (c.asked > 0) {
            EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Dice for attack"));
            const QString shown =
                QString::fromUtf8(c.cell).trimmed().isEmpty() ? "?" : QString::fromUtf8(c.cell);
            EXPECT_EQ(dialogs->asked()[0].prompt,
                      QStringLiteral("The damage specified for this monster is unreadable.  The "
                                     "monsters manual specifies [") +
                          shown + QStringLiteral("], please put it in XDX + X format."));
        }
        EXPECT_EQ(m->nCombatNumDice1, c.dice);
        EXPECT_EQ(m->nCombatDice1, c.sides);
        EXPECT_EQ(m->nCombatDamagePlus1, c.plus);
    }
}

TEST_F(MonsterTableTest, EveryShippedMonsterMakesAMinionWithoutAnError) {
    UseShippedTable();
    clsTable* table = g_oTables->GetTableByNode(QStringLiteral("Monster Manual"));
    ASSERT_TRUE(table);
    const int rows = table->Rows();
    ASSERT_GT(rows, 400);
    // Row 1 is the header, so the monsters start at row 2 and number rows - 1.
    for (int row = 2; row <= rows; ++row) {
        const QString name = table->Data(1, row);
        const auto m = CreateMonsterousMinion(name, QString(), true);
        ASSERT_TRUE(m) << name.toStdString();
        EXPECT_EQ(m->sName, name);
        EXPECT_GT(m->nCombatDice1, 0) << name.toStdString();
    }
    // Made in one quick run, they still get GUIDs of their own.
    EXPECT_EQ(g_colMinions.Count(), rows - 1);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
    EXPECT_TRUE(m_dialogs->asked().empty());
}

TEST_F(MonsterTableTest, ShippedMonsterWithUnreadableDamageOpensTheRetryBox) {
    UseShippedTable();
    m_dialogs->QueueInput(QStringLiteral("1d10"));
    const auto m = CreateMonsterousMinion(QStringLiteral("Death Knight"), QString(), false);
    ASSERT_TRUE(m);
    ASSERT_EQ(m_dialogs->asked().size(), 1u);
    EXPECT_TRUE(m_dialogs->asked()[0].prompt.contains(QStringLiteral("[By weapon]")));
    EXPECT_EQ(m->nCombatDice1, 10);
}

// The maker registers the minion on this copy only; a monster from the
// reference reaches every copy once, shown, as one made in the minions window
// does; its notes stay with this copy.
TEST_F(MonsterTableTest, TheMakerSendsNothingAndTheSharedMonsterIsSentOnceShown) {
    UseTable({kOrcRow});
    QList<QStringList> sent;
    veld::SetMessageSender([&](const QString& code, const QStringList& values) {
        sent << (QStringList{code} + values);
    });
    const auto quiet = CreateMonsterousMinion(QStringLiteral("Orc"), QStringLiteral("Orc1"), false);
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(sent.isEmpty()) << "the caller sends the record with the state it chose";
    const auto orc =
        GlobalFunctions::CreateSharedMonster(QStringLiteral("Orc"), QStringLiteral("Orc2"), false);
    // Removed before the assertions below, since a failed ASSERT leaves the test at once and the
    // sender holds a reference to the local list.
    veld::SetMessageSender({});
    ASSERT_TRUE(orc);
    // One message for two monsters: the quiet one added none.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value(0), veld::codes::kMinionAllStats);
    EXPECT_EQ(sent[0].value(1), orc->sGUID);
    EXPECT_EQ(sent[0].value(2), orc->Serialize(false));
    EXPECT_TRUE(orc->bShowToUsers);
    EXPECT_FALSE(orc->sNotes.isEmpty());
}
