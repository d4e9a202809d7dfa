// Attack resolution with fixed dice: attacks per round, critical hits and
// fumbles, damage of one attack and the lines of a whole round.

#include "tests/characters/rulesfixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace {

using Attacks = RulesTest;

// A rate is a number of attacks every so many rounds, and where it does not divide evenly the
// smaller share comes first: 3 every 2 gives 1 attack in round 1, 2 in round 2 and 1 again in
// round 3, while 1 every 2 gives none in odd rounds. Each case asks a new character about a single
// round, so the answer has to come from the round number and not from rounds played before.
TEST_F(Attacks, AttacksPerRoundWithoutAnItemAcrossRounds) {
    struct Case {
        int attacks;
        int every;
        int round;
        int expected;
    };
    const Case cases[] = {{3, 2, 1, 1}, {3, 2, 2, 2}, {3, 2, 3, 1}, {3, 2, 4, 2},
                          {1, 2, 1, 0}, {1, 2, 2, 1}, {1, 2, 3, 0}, {2, 1, 1, 2},
                          {2, 1, 2, 2}, {5, 2, 1, 2}, {5, 2, 2, 3}, {1, 1, 7, 1}};
    for (const Case& t : cases) {
        auto c = Character();
        c->nCombatNumOfAttacks2 = t.attacks;
        c->nCombatNumOfAttacksEvery2 = t.every;
        EXPECT_EQ(c->GetNumAttacksThisRound(2, t.round), t.expected)
            << t.attacks << "/" << t.every << " round " << t.round;
    }
}

// The extra attack falls the other way round than in the plain rates above: at 3/2 the item weapon
// strikes twice in round 1 and once in round 2, and 5/2 gives 3, then 2. At character level 1,
// proficiency level 1 or none stays at one attack.
TEST_F(Attacks, AttacksPerRoundOfASpecialisedItemWeapon) {
    struct Case {
        int level;
        int profLevel;
        int round;
        int expected;
    };
    // Melee specialists: 3/2 up to level 6, 2/1 from level 7, 5/2 from 13.
    const Case cases[] = {{1, 2, 1, 2}, {1, 2, 2, 1}, {1, 2, 3, 2},  {1, 1, 1, 1},  {1, 1, 2, 1},
                          {7, 2, 1, 2}, {7, 2, 2, 2}, {13, 3, 1, 3}, {13, 3, 2, 2}, {1, 0, 1, 1}};
    for (const Case& t : cases) {
        auto c = Character(kFighter, t.level);
        GiveWeapon(*c, 3, QStringLiteral("Long Sword"), QStringLiteral("Long Sword"), 1, 8, 0);
        c->nWeaponID1 = 3;
        // An entry is the weapon's name, its level and the closing mark, so level 2 gives "Long
        // Sword<!>2<S>". Level 0 writes no entry, which is the case of a fighter without the
        // proficiency.
        if (t.profLevel > 0)
            c->sWeapProf = QStringLiteral("Long Sword<!>%1<S>").arg(t.profLevel);
        EXPECT_EQ(c->GetNumAttacksThisRound(1, t.round), t.expected)
            << "level " << t.level << " prof " << t.profLevel << " round " << t.round;
    }
}

TEST_F(Attacks, AttacksPerRoundFailures) {
    auto c = Character();
    // A weapon type the proficiency table does not know: one attack, no error.
    GiveWeapon(*c, 3, QStringLiteral("Odd Thing"), QStringLiteral("Odd Thing"), 1, 6, 0);
    c->nWeaponID1 = 3;
    EXPECT_EQ(c->GetNumAttacksThisRound(1, 1), 1);
    // This has to be checked before the failures below, since each of them adds a line to the same
    // log.
    EXPECT_TRUE(errorLines().isEmpty());
    // A weapon item that is not carried: none.
    c->nWeaponID1 = 99;
    EXPECT_EQ(c->GetNumAttacksThisRound(1, 1), 0);
    EXPECT_TRUE(errorLines().last().endsWith(QStringLiteral(
        "clsCharacter.GetNumAttacksThisRound.Unable to find item currently assigned as primary "
        "weapon.")));
    // Attacks every 0 rounds: none, reported, no crash.
    c->nCombatNumOfAttacks2 = 1;
    c->nCombatNumOfAttacksEvery2 = 0;
    EXPECT_EQ(c->GetNumAttacksThisRound(2, 1), 0);
    EXPECT_TRUE(errorLines().last().endsWith(
        QStringLiteral("clsCharacter.GetNumAttacksThisRound.Division by zero")));
}

TEST_F(Attacks, HitTexts) {
    auto c = Character();
    // The last argument is the d20 as rolled, and it decides between a hit, a critical hit and a
    // fumble. An armour class below -10 is shown as -10 with the real value in brackets; -10
    // itself gets no brackets.
    EXPECT_EQ(c->ACHitToText(-12, 7, 10), QStringLiteral("[ Hits AC -10 ( -12 ) for 7 damage ]"));
    EXPECT_EQ(c->ACHitToText(-10, 7, 10), QStringLiteral("[ Hits AC -10 for 7 damage ]"));
    EXPECT_EQ(c->ACHitToText(4, 7, 19), QStringLiteral("[ Hits AC 4 for 7 damage ]"));
    EXPECT_EQ(c->ACHitToText(0, 12, 20), QStringLiteral("[ Critically Hits AC 0 for 12 damage ]"));
    EXPECT_EQ(c->ACHitToText(-14, 12, 20),
              QStringLiteral("[ Critically Hits AC -10 ( -14 ) for 12 damage ]"));
    // Single weapon style makes 19 a critical hit.
    c->sWeapProf = QStringLiteral("Single Weapon Proficiency<!>1<S>");
    EXPECT_EQ(c->ACHitToText(1, 9, 19), QStringLiteral("[ Critically Hits AC 1 for 9 damage ]"));
    // ...but not for a two-weapon fighter.
    c->nCombatNumOfAttacks2 = 1;
    // One attack for weapon 2 is enough to lose the style's bonus; no item has to be assigned to
    // that slot.
    EXPECT_EQ(c->ACHitToText(1, 9, 19), QStringLiteral("[ Hits AC 1 for 9 damage ]"));
}

TEST_F(Attacks, ACriticalNumberOfOneMakesEveryRollACriticalHit) {
    // The number is set on the shared class record, not on the character. A roll of 1 otherwise
    // fumbles, as in FumbleEndings, so this also shows that the critical hit is decided ahead of
    // the fumble.
    g_oClasses.GetClassByID(kFighter)->m_nCritOn = 1;
    auto c = Character();
    EXPECT_EQ(c->ACHitToText(5, 3, 1), QStringLiteral("[ Critically Hits AC 5 for 3 damage ]"));
}

TEST_F(Attacks, FumbleEndings) {
    struct Case {
        // The list only refers to its elements, which live as long as the array below. Copying a
        // Case somewhere that outlives that array would leave the rolls dangling.
        std::initializer_list<int> rolls;
        const char* ending;
    };
    const Case cases[] = {
        {{Face(1, 6)}, "breaks the weapon ]"},
        {{Face(2, 6), Face(17, 20)}, "throws the weapon 17 yards ]"},
        {{Face(3, 6), Face(4, 10)}, "throws the weapon 4 yards ]"},
        {{Face(4, 6)}, "misses ]"},
        // Strength 16 adds 1 damage, which a fumble does not deal.
        {{Face(5, 6)}, "hits themself for 6 ]"},
        {{Face(6, 6)}, "hits a party member for 6 ]"},
    };
    for (const Case& t : cases) {
        auto c = Character();
        c->nStr = 16;
        // The first die, a d6, picks the ending. Only the two throws need a second one for the
        // distance: a d20 after a 2, a d10 after a 3. In the last two cases the 7 passed in loses
        // the strength bonus of 1 and shows as 6.
        Rolls(t.rolls);
        EXPECT_EQ(c->ACHitToText(8, 7, 1), QStringLiteral("[ Critically Fails The attack and ") +
                                               QString::fromUtf8(t.ending));
    }
}

TEST_F(Attacks, OneAttackWithDamageAndCriticalHit) {
    struct Case {
        int d20;
        int d8;
        int acHit;
        int damage;
        const char* text;
    };
    // Long sword 1D8+1, strength 16 (+1 damage), THAC0 20.
    const Case cases[] = {
        {10, 1, 10, 3, "[ Hits AC 10 for 3 damage ]"},
        {10, 8, 10, 10, "[ Hits AC 10 for 10 damage ]"},
        {20, 1, 0, 13, "[ Critically Hits AC 0 for 13 damage ]"},
        {20, 8, 0, 20, "[ Critically Hits AC 0 for 20 damage ]"},
    };
    // The armour class hit is THAC0 less the d20, so 20 - 10 = 10. A plain hit deals die + 1 + 1.
    // A critical hit adds the most the weapon can do, 8 + 1 + 1 = 10, to what was rolled: a die of
    // 1 gives 3 + 10 = 13, not twice 3, and a die of 8 gives 20.
    for (const Case& t : cases) {
        auto c = Character();
        c->nStr = 16;
        auto sword =
            GiveWeapon(*c, 3, QStringLiteral("Long Sword"), QStringLiteral("Long Sword"), 1, 8, 1);
        sword->m_sWeapon_Text = QStringLiteral("  Swings at ");
        c->nWeaponID1 = 3;
        // The order matters: the roll to hit is taken first, then the damage die.
        Rolls({D20(t.d20), Face(t.d8, 8)});
        int acHit = 0;
        int damage = 0;
        int rolled = 0;
        QString blurb;
        EXPECT_EQ(c->RollAttack(acHit, damage, rolled, 1, &blurb), QString::fromUtf8(t.text));
        EXPECT_EQ(rolled, t.d20);
        EXPECT_EQ(acHit, t.acHit);
        EXPECT_EQ(damage, t.damage);
        // The weapon's text comes back apart from the result line, without its leading blanks but
        // with the trailing one, so a caller can put the two together.
        EXPECT_EQ(blurb, QStringLiteral("Swings at "));
    }
}

TEST_F(Attacks, ItemWeaponTwoRollsWithItsSpecialisationBonus) {
    auto c = Character();
    GiveWeapon(*c, 4, QStringLiteral("Short Sword"), QStringLiteral("Short Sword"), 1, 6, 0);
    c->nWeaponID2 = 4;
    c->sWeapProf = QStringLiteral("Short Sword<!>2<S>");
    Rolls({D20(12), Face(3, 6)});
    int acHit = 0;
    int damage = 0;
    int rolled = 0;
    c->RollAttack(acHit, damage, rolled, 2);
    EXPECT_EQ(damage, 3 + 2);
    // Specialised: 1 better to hit.
    EXPECT_EQ(acHit, 19 - 12);
}

// The outputs start at values other than 0, so that leaving them alone can be told from setting
// them to 0. No dice are prepared, as the attack ends before it has a roll to report.
TEST_F(Attacks, AMissingWeaponItemEndsTheAttackEmpty) {
    auto c = Character();
    c->nWeaponID2 = 12;
    int acHit = 5;
    int damage = 6;
    int rolled = 7;
    EXPECT_EQ(c->RollAttack(acHit, damage, rolled, 2), QString());
    EXPECT_EQ(acHit, 5);
    EXPECT_EQ(rolled, 7);
}

// What another copy accepts as one attack's damage: what the weapon rolls,
// critical hits included, as it is sent (below 0 as 0); a weapon naming no
// item held here (another player's, whose items never travel) is judged as
// the strongest weapon the game holds, 100d100+100; no dice are too many to
// judge.
TEST_F(Attacks, DamageOneAttackCanClaim) {
    struct Case {
        const char* weapon;
        std::function<void(clsCharacter&)> arm;
        std::vector<std::pair<std::int32_t, bool>> claims;
    };
    // The bounds follow from how a critical hit adds the maximum to the roll. The sword does 1 + 1
    // + 1 = 3 at least and 10 + 10 = 20 at most. For the unknown item the top is twice 100 * 100 +
    // 100 + 1, or 20202, and the bottom is 0, since its real dice may be smaller. 1D4-10 rolls -9
    // to -6, which is sent as 0, so 0 is its one possible claim.
    const Case cases[] = {
        {"1D8+1 sword, strength 16",
         [this](clsCharacter& c) {
             c.nStr = 16;
             GiveWeapon(c, 3, QStringLiteral("Long Sword"), QStringLiteral("Long Sword"), 1, 8, 1);
             c.nWeaponID1 = 3;
         },
         {{-1, false}, {0, false}, {2, false}, {3, true}, {20, true}, {21, false}}},
        {"an item id naming no item held here, strength 16",
         [](clsCharacter& c) {
             c.nStr = 16;
             c.nWeaponID1 = 12;
         },
         {{-1, false},
          {0, true},
          {5, true},
          {2 * (100 * 100 + 100 + 1), true},
          {2 * (100 * 100 + 100 + 1) + 1, false},
          {1000000000, false}}},
        {"1D4-10: every roll below 0",
         [](clsCharacter& c) {
             c.nCombatNumDice1 = 1;
             c.nCombatDice1 = 4;
             c.nCombatDamagePlus1 = -10;
         },
         {{-9, false}, {-1, false}, {0, true}, {1, false}}},
        {"the largest dice a record holds",
         [](clsCharacter& c) {
             // Even the lowest roll, 1 on each die plus the addition, is above INT32_MAX, so the
             // claim is accepted only if both ends of the range are held to the field's limit and
             // no sum wraps round.
             c.nCombatNumDice1 = INT32_MAX;
             c.nCombatDice1 = INT32_MAX;
             c.nCombatDamagePlus1 = INT32_MAX;
         },
         {{-1, false}, {INT32_MAX, true}}},
    };
    for (const Case& t : cases) {
        auto c = Character();
        t.arm(*c);
        for (const auto& [claim, can] : t.claims)
            EXPECT_EQ(c->CanRollDamage(claim), can) << t.weapon << ": " << claim;
    }
}

// A critical hit of a record's largest additions stays within the field.
TEST_F(Attacks, DamageStaysWithinItsField) {
    for (const std::int32_t add : {INT32_MAX, INT32_MIN}) {
        auto c = Character();
        c->nCombatNumDice1 = 1;
        c->nCombatDice1 = 6;
        c->nCombatDamagePlus1 = add;
        c->nCombatDamageBonus = add;
        Rolls({D20(20), Face(6, 6)});
        int acHit = 0;
        int damage = 0;
        int rolled = 0;
        c->RollAttack(acHit, damage, rolled, 1);
        // The additions alone come to twice the limit, so the total must stop at it instead of
        // wrapping to the other sign. The negative case also shows that RollAttack reports damage
        // below 0 as it is.
        EXPECT_EQ(damage, add);
    }
}

TEST_F(Attacks, LinesOfAWholeRound) {
    auto c = Character();
    c->nCombatNumDice1 = 1;
    c->nCombatDice1 = 6;
    c->nCombatNumOfAttacks1 = 2;
    // Each attack takes its d20 and then its damage die before the next one starts. THAC0 20 makes
    // the rolls of 10 and 11 hit AC 10 and AC 9.
    Rolls({D20(10), Face(2, 6), D20(11), Face(3, 6)});
    EXPECT_EQ(c->CharacterAttack(1), QStringLiteral("Attacks [ Hits AC 10 for 2 damage ]\r\n"
                                                    "Attacks [ Hits AC 9 for 3 damage ]"));
    EXPECT_EQ(c->nLastRoundAttackedFor, 1);

    // One attack with each weapon: weapon 1's line first.
    c->nCombatNumOfAttacks1 = 1;
    c->nCombatNumOfAttacks2 = 1;
    c->nCombatNumOfAttacksEvery2 = 1;
    c->nCombatNumDice2 = 1;
    c->nCombatDice2 = 4;
    c->SetAttackText2(QStringLiteral(" Bites "));
    Rolls({D20(10), Face(2, 6), D20(15), Face(4, 4)});
    EXPECT_EQ(c->CharacterAttack(2), QStringLiteral("Attacks [ Hits AC 10 for 2 damage ]\r\n"
                                                    "Bites [ Hits AC 5 for 4 damage ]"));

    // A second weapon without an attack this round still ends the first's line.
    c->nCombatNumOfAttacksEvery2 = 2;
    // At 1 every 2 the second weapon has no attack in round 3, so dice for the first weapon are
    // enough.
    Rolls({D20(10), Face(2, 6)});
    EXPECT_EQ(c->CharacterAttack(3), QStringLiteral("Attacks [ Hits AC 10 for 2 damage ]\r\n"));
}

TEST_F(Attacks, TheRoundIsRememberedAlsoWithoutAnAttack) {
    auto c = Character();
    c->nCombatNumOfAttacks1 = 1;
    c->nCombatNumOfAttacksEvery1 = 2;
    // The first weapon also has none in round 3 at 1 every 2. With no attacks set for a second
    // weapon, the result is empty, without the line break seen above.
    EXPECT_EQ(c->CharacterAttack(3), QString());
    EXPECT_EQ(c->nLastRoundAttackedFor, 3);
}

} // namespace
