// Characters whose numbers every seasoned AD&D player knows by heart, computed
// from the shipped tables: if one of these is off, a table or a rule is wrong.

#include "tests/characters/rulesfixture.h"

#include <gtest/gtest.h>

namespace {

using KnownRules = RulesTest;

TEST_F(KnownRules, FirstLevelFighterWithEighteenPercentileHundredAndALongSword) {
    auto c = Character(kFighter, 1);
    c->nStr = 18;
    c->sExceptionalStr = QStringLiteral("00");
    GiveWeapon(*c, 1, QStringLiteral("Long Sword"), QStringLiteral("Long Sword"), 1, 8, 0);
    c->nWeaponID1 = 1;
    c->sWeapProf = QStringLiteral("Long Sword<!>1<S>");

    // THAC0 20, +3 to hit for 18/00: 17.
    THACOParts hit;
    EXPECT_EQ(c->GetTHACO(1, hit), 17);
    EXPECT_EQ(hit.sBase, QStringLiteral("Level 1 Worrior = 20"));
    EXPECT_EQ(hit.sStat, QStringLiteral("Str of 18/00 = 3"));
    // 1d8 +6 damage: 7 to 14.
    DamageParts damage;
    c->GetDamage(1, damage);
    EXPECT_EQ(damage.nTotalMin, 7);
    EXPECT_EQ(damage.nTotalMax, 14);
    EXPECT_EQ(damage.sStrDesc, QStringLiteral("18/00 = +6"));
    EXPECT_EQ(damage.sWeaponDesc, QStringLiteral("Long Sword = 1D8"));
    // One attack a round while merely proficient.
    EXPECT_EQ(c->GetNumAttacksThisRound(1, 1), 1);
    EXPECT_EQ(c->GetNumAttacksThisRound(1, 2), 1);
    // A natural 20 against AC 0 is a hit (17 - 20 = -3 is hit).
    Rolls({D20(20), Face(5, 8)});
    int acHit = 0;
    int dmg = 0;
    int rolled = 0;
    c->RollAttack(acHit, dmg, rolled, 1);
    EXPECT_EQ(acHit, -3);
    EXPECT_EQ(dmg, 5 + 6 + 8 + 6); // a critical adds the normal maximum once more

    // Specialised in the long sword: +1 to hit, +2 damage, 3 attacks every 2 rounds.
    c->sWeapProf = QStringLiteral("Long Sword<!>2<S>");
    EXPECT_EQ(c->GetTHACO(1, hit), 16);
    c->GetDamage(1, damage);
    EXPECT_EQ(damage.nTotalMin, 9);
    EXPECT_EQ(damage.nTotalMax, 16);
    EXPECT_EQ(c->GetNumAttacksThisRound(1, 1) + c->GetNumAttacksThisRound(1, 2), 3);

    // Warrior saves at level 1: 14 16 15 17 17; four weapon and three other slots.
    c->Level();
    EXPECT_EQ(QList<int>({c->nDeath, c->nRod, c->nPoly, c->nBreath, c->nSpell}),
              QList<int>({14, 16, 15, 17, 17}));
    EXPECT_EQ(c->GetNumMaxWeapProf(), 4);
    EXPECT_EQ(c->GetNumMaxNonWeapProf(), 3);
}

TEST_F(KnownRules, FifthLevelMage) {
    auto c = Character(kMage, 1);
    c->nExperience1 = 20000; // exactly 5th level
    c->nInt = 16;
    c->nDex = 16;
    c->nHP = 12;
    c->Level();
    EXPECT_EQ(c->nLevel1, 5);
    EXPECT_EQ(c->nExpForNextLevel1, 40000);
    // Wizard saves at levels 1-5: 14 11 13 15 12.
    EXPECT_EQ(QList<int>({c->nDeath, c->nRod, c->nPoly, c->nBreath, c->nSpell}),
              QList<int>({14, 11, 13, 15, 12}));
    THACOParts hit;
    EXPECT_EQ(c->GetTHACO(1, hit), 19);
    // No armour, Dexterity 16: AC 8.
    EXPECT_EQ(c->AC(), 8);
    // The mage's spell points at 5th level with the Intelligence bonus.
    EXPECT_EQ(c->nMaxSP, 22 + 4);
    EXPECT_TRUE(c->IsCaster());
    EXPECT_EQ(c->GetNumMaxLanguages(), 5);
}

TEST_F(KnownRules, SeventhLevelClericTurningUndead) {
    auto c = Character(kPriest, 7);
    struct Case {
        int d20;
        const char* strongestTurned;
    };
    // Level 7: skeletons and zombies destroyed, ghouls and shadows turned
    // outright, then wights on 4, ghasts on 7, wraiths on 10, mummies on 13,
    // spectres on 16, vampires on 19 and ghosts on 20.
    const Case cases[] = {{1, "Shadow or 3-4 HD"}, {4, "Wight or 5 HD"},
                          {6, "Wight or 5 HD"},    {7, "Ghast"},
                          {10, "Wraith or 6 HD"},  {15, "Mummy or 7 HD"},
                          {16, "Spectre or 8 HD"}, {19, "Vampire or 9 HD"},
                          {20, "Ghost or 10 HD"}};
    for (const Case& t : cases) {
        Rolls({t.d20, 4});
        EXPECT_EQ(c->TurnUndead(), QStringLiteral("Turned 4 creatures, ") +
                                       QString::fromUtf8(t.strongestTurned) +
                                       QStringLiteral(" level or weaker"))
            << t.d20;
    }
    // Priest THAC0 at 7th level is 16; saves of levels 7-9: 7 11 10 13 12.
    THACOParts hit;
    EXPECT_EQ(c->GetTHACO(1, hit), 16);
    c->nExperience1 = 55000;
    c->Level();
    EXPECT_EQ(c->nLevel1, 7);
    EXPECT_EQ(QList<int>({c->nDeath, c->nRod, c->nPoly, c->nBreath, c->nSpell}),
              QList<int>({7, 11, 10, 13, 12}));
}

} // namespace
