// Ability checks, saving throws with magic resistance, and turning undead,
// with fixed dice and the shipped turn-undead table.

#include "tests/characters/rulesfixture.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using Saves = RulesTest;

struct RollCase {
    const char* stat;
    const char* name;
    int d20;
    int d100;
    const char* expected;
};

// Ability checks roll under the score, saving throws over the number; the
// naturals mean the opposite in each.
TEST_F(Saves, AbilityChecksAndSavingThrows) {
    const RollCase cases[] = {
        {"nStr", "Str", 12, 50, "[ Made The Str Check By 0 ]"},
        {"nStr", "Str", 13, 50, "[ Missed The Str Check By 1 ]"},
        {"nStr", "Str", 2, 50, "[ Made The Str Check By 10 ]"},
        {"nStr", "Str", 1, 50, "[ Critically Makes The Str Check ]"},
        {"nStr", "Str", 20, 50, "[ Critically Fails The Str Check ]"},
        {"NDEX", "Dex", 12, 50, "[ Made The Dex Check By 3 ]"}, // any letter case
        {"nPer", "Per", 19, 50, "[ Missed The Per Check By 7 ]"},
        // The amulet's +2 counts for saves only.
        {"nDeath", "Death", 12, 50, "[ Made The Death Roll By 0 ]"},
        {"nDeath", "Death", 11, 50, "[ Missed The Death Roll By 1 ]"},
        {"nDeath", "Death", 19, 50, "[ Made The Death Roll By 7 ]"},
        {"nDeath", "Death", 20, 50, "[ Critically Makes The Death Roll ]"},
        {"nDeath", "Death", 1, 50, "[ Critically Failes The Death Roll ]"},
        // Magic resistance helps against spells only, and only at or under nMR.
        {"nSpell", "Spell", 1, 30, "[ Made The Spell Roll Because Of Magic Resistance ]"},
        {"NSPELL", "Spell", 5, 1, "[ Made The Spell Roll Because Of Magic Resistance ]"},
        {"nspell", "Spell", 1, 31, "[ Critically Failes The Spell Roll ]"},
        {"nSpell", "Spell", 10, 31, "[ Missed The Spell Roll By 2 ]"},
        {"nDeath", "Death", 1, 5, "[ Critically Failes The Death Roll ]"},
    };
    auto c = Character();
    c->nStr = 12;
    c->nDex = 15;
    c->nPer = 12;
    c->nDeath = 14;
    c->nSpell = 14;
    c->nMR = 30;
    GiveItem(*c, 1, QStringLiteral("Amulet"))->m_nSavingThrowBonus = 2;
    for (const RollCase& t : cases) {
        Rolls({t.d20, t.d100});
        EXPECT_EQ(c->RollStat(QString::fromUtf8(t.stat), QString::fromUtf8(t.name)),
                  QString::fromUtf8(t.expected))
            << t.stat << " " << t.d20 << " " << t.d100;
    }
}

TEST_F(Saves, NoMagicResistanceNeverHelps) {
    auto c = Character();
    c->nSpell = 14;
    c->nMR = 0;
    Rolls({13, 1});
    EXPECT_EQ(c->RollStat(QStringLiteral("nSpell"), QStringLiteral("Spell")),
              QStringLiteral("[ Missed The Spell Roll By 1 ]"));
}

TEST_F(Saves, AFieldThatIsNoStatGivesNothingButTheNaturals) {
    auto c = Character();
    Rolls({10, 50});
    EXPECT_EQ(c->RollStat(QStringLiteral("nLuck"), QStringLiteral("Luck")), QString());
    Rolls({20, 50});
    EXPECT_EQ(c->RollStat(QStringLiteral("nLuck"), QStringLiteral("Luck")),
              QStringLiteral("[ Critically Makes The Luck Roll ]"));
    Rolls({10, 50});
    EXPECT_EQ(c->RollStat(QStringLiteral("nFoo"), QStringLiteral("Foo")), QString());
}

QString Turned(const char* kind) {
    return QStringLiteral("Turned 7 creatures, ") + QString::fromUtf8(kind) +
           QStringLiteral(" level or weaker");
}

TEST_F(Saves, TurnUndead) {
    struct Case {
        int level1;
        int level2;
        int d20;
        const char* expected;
    };
    const Case cases[] = {
        // A 7th-level priest: wights on 4, ghasts on 7, wraiths on 10, mummies on 13.
        {7, 0, 12, "Turned 7 creatures, Wraith or 6 HD level or weaker"},
        {7, 0, 13, "Turned 7 creatures, Mummy or 7 HD level or weaker"},
        // Below the wight's number: the ghouls and shadows are turned outright.
        {7, 0, 3, "Turned 7 creatures, Shadow or 3-4 HD level or weaker"},
        // A roll that meets every number turns up to the last kind with one.
        {7, 0, 20, "Turned 7 creatures, Ghost or 10 HD level or weaker"},
        {12, 0, 7, "Turned 7 creatures, Vampire or 9 HD level or weaker"},
        // Below the weakest kind's number nothing is turned.
        {1, 0, 9, "Failed to turn any undead"},
        {0, 0, 15, "Unable to locate characters level <0,0> on the turn undead table"},
        {5, -1, 15, "Unable to locate characters level <5,-1> on the turn undead table"},
        {25, 0, 15, "Turned 7 creatures, Special level or weaker"},
    };
    for (const Case& t : cases) {
        auto c = Character(kPriest, t.level1);
        c->nLevel2 = t.level2;
        Rolls({t.d20, 7});
        EXPECT_EQ(c->TurnUndead(), QString::fromUtf8(t.expected)) << t.level1 << " " << t.d20;
    }
}

TEST_F(Saves, TurnUndeadAtEveryColumnOfTheHandbooksTable) {
    // Each column of the table is the one before it moved down one kind: a 10
    // turns the kind whose number is 10 at that level, a 3 the kind one above
    // the kind that needs a 4 (automatic results need no roll).
    struct Case {
        int level;
        const char* onTen;
        const char* onThree;
    };
    const Case cases[] = {
        {1, "Skeleton or 1 HD", nullptr},
        {2, "Zombie", nullptr},
        {3, "Ghoul or 2 HD", nullptr},
        {4, "Shadow or 3-4 HD", "Skeleton or 1 HD"},
        {5, "Wight or 5 HD", "Zombie"},
        {6, "Ghast", "Ghoul or 2 HD"},
        {7, "Wraith or 6 HD", "Shadow or 3-4 HD"},
        {8, "Mummy or 7 HD", "Wight or 5 HD"},
        {9, "Spectre or 8 HD", "Ghast"},
        {10, "Vampire or 9 HD", "Wraith or 6 HD"},
        {11, "Vampire or 9 HD", "Wraith or 6 HD"},
        {12, "Ghost or 10 HD", "Mummy or 7 HD"},
        {13, "Ghost or 10 HD", "Mummy or 7 HD"},
        {14, "Lich or 11+ HD", "Spectre or 8 HD"},
        {20, "Lich or 11+ HD", "Spectre or 8 HD"},
    };
    for (const Case& t : cases) {
        auto c = Character(kPriest, t.level);
        Rolls({10, 7});
        EXPECT_EQ(c->TurnUndead(), Turned(t.onTen)) << t.level;
        Rolls({3, 7});
        EXPECT_EQ(c->TurnUndead(),
                  t.onThree ? Turned(t.onThree) : QStringLiteral("Failed to turn any undead"))
            << t.level;
    }
    // A zombie needs a 4 at 4th level.
    auto c = Character(kPriest, 4);
    Rolls({4, 7});
    EXPECT_EQ(c->TurnUndead(), Turned("Zombie"));
}

TEST_F(Saves, WhoTurnsUndeadFollowsTheClassRecords) {
    // Classes made in the class editor follow the class they resemble.
    AddClass(21, "Priest of Light", "Priest", "PriestSaves.DAT", "PriestLevels.DAT", false, true,
             "Priest, General, ");
    AddClass(22, "Holy Knight", "Warrior", "WorriorSaves.DAT", "PaladinLevels.DAT", false, true,
             "Warrior, Priest, General, ");
    const QString cannot = QStringLiteral("Cannot turn undead");
    struct Case {
        int classId;
        int level;
        const char* onTen; // nullptr: the class cannot turn
    };
    const Case cases[] = {
        {kPriest, 7, "Wraith or 6 HD"},
        {kPaladin, 5, "Ghoul or 2 HD"},    // as a 3rd-level priest
        {kPaladin, 3, "Skeleton or 1 HD"}, // as a 1st-level priest
        {kPaladin, 2, nullptr},
        {kFighter, 9, nullptr},
        {kMage, 9, nullptr},
        {kThief, 9, nullptr},
        {kDruid, 9, nullptr},
        {kRanger, 9, nullptr},
        {kBard, 9, nullptr},
        {kIllusionist, 9, nullptr},
        {21, 7, "Wraith or 6 HD"},
        {22, 9, "Wraith or 6 HD"},
    };
    for (const Case& t : cases) {
        auto c = Character(t.classId, t.level);
        Rolls({10, 7});
        EXPECT_EQ(c->TurnUndead(), t.onTen ? Turned(t.onTen) : cannot)
            << t.classId << " level " << t.level;
    }
    // A dual-classed character turns with the later column of its turning classes.
    auto fighterPriest = Character(kFighter, 9);
    fighterPriest->nClassID2 = kPriest;
    fighterPriest->nLevel2 = 3;
    Rolls({10, 7});
    EXPECT_EQ(fighterPriest->TurnUndead(), Turned("Ghoul or 2 HD"));
    auto priestPaladin = Character(kPriest, 3);
    priestPaladin->nClassID2 = kPaladin;
    priestPaladin->nLevel2 = 9; // turns as a 7th-level priest
    Rolls({10, 7});
    EXPECT_EQ(priestPaladin->TurnUndead(), Turned("Wraith or 6 HD"));
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

TEST_F(Saves, TheNumberTurnedIsOneDrawFromTwoToTwelve) {
    auto c = Character(kPriest, 5);
    veld::SetRandomSource(std::make_unique<veld::SeededRandom>(7));
    QSet<int> seen;
    for (int i = 0; i < 300; ++i) {
        const QString text = c->TurnUndead();
        if (!text.startsWith(QStringLiteral("Turned ")))
            continue;
        const int n = text.section(u' ', 1, 1).toInt();
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 12);
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 11); // every value from 2 to 12 comes up
}

TEST_F(Saves, IsCaster) {
    auto c = Character();
    EXPECT_FALSE(c->IsCaster());
    c->nMaxSP = 1;
    EXPECT_TRUE(c->IsCaster());
}

} // namespace
