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

TEST_F(Saves, TurnUndead) {
    struct Case {
        int level1;
        int level2;
        int d20;
        const char* expected;
    };
    const Case cases[] = {
        // A 7th-level priest: ghasts on 4, wraiths on 7, mummies on 10, spectres on 13.
        {7, 0, 12, "Turned 7 creatures, Mummy or 7 HD level or weaker"},
        {7, 0, 13, "Turned 7 creatures, Spectre or 8 HD level or weaker"},
        // Below the ghast's number: the shadows and wights are turned outright.
        {7, 0, 3, "Turned 7 creatures, Wight or 5 HD level or weaker"},
        // A roll that meets every number turns up to the last kind with one.
        {7, 0, 20, "Turned 7 creatures, Ghost or 10 HD level or weaker"},
        // The later column of a dual-classed priest's two levels.
        {3, 9, 10, "Turned 7 creatures, Vampire or 9 HD level or weaker"},
        {12, 0, 7, "Turned 7 creatures, Ghost or 10 HD level or weaker"},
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
