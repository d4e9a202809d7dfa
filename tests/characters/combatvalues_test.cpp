// Combat values against the shipped tables: THAC0, armour class, initiative and
// damage, each with its explanation texts.

#include "characters/classrules.h"
#include "tests/characters/rulesfixture.h"

#include <gtest/gtest.h>

namespace {

using CombatValues = RulesTest;

// One row of the THAC0 table test. A class2 of -1 means no second class, and base is the exact
// explanation text, whose spelling of the group name is compared as it stands.
struct THACOCase {
    int class1;
    int level1;
    int class2;
    int level2;
    int expected;
    const char* base;
};

// Strength 10 and no bonuses leave the base value alone, so the result, nBase and the number in
// the text must agree. The rows show the groups improving at different speeds: a fighter is at 14
// by level 7, a mage not before a much higher level.
TEST_F(CombatValues, THACOByClassGroupAndLevel) {
    const THACOCase cases[] = {
        {kFighter, 1, -1, 0, 20, "Level 1 Worrior = 20"},
        {kFighter, 7, -1, 0, 14, "Level 7 Worrior = 14"},
        {kPriest, 4, -1, 0, 18, "Level 4 Priest = 18"},
        {kPriest, 3, -1, 0, 20, "Level 3 Priest = 20"},
        {kThief, 5, -1, 0, 18, "Level 5 Theif = 18"},
        {kMage, 5, -1, 0, 19, "Level 5 Mage = 19"},
        {kMage, 20, -1, 0, 14, "Level 20 Mage = 14"},
        // Dual-classed: the better (lower) value, named by its class and level.
        {kMage, 6, kFighter, 3, 18, "Level 3 Worrior = 18"},
        {kFighter, 5, kMage, 9, 16, "Level 5 Worrior = 16"},
        // Equal values name class 1; a second class at level 0 is not counted.
        {kFighter, 1, kMage, 1, 20, "Level 1 Worrior = 20"},
        {kMage, 4, kFighter, 0, 19, "Level 4 Mage = 19"},
        {kMage, 4, 99, 0, 19, "Level 4 Mage = 19"}, // its class need not exist then
    };
    // A new character per row keeps one row's second class from leaking into the next.
    for (const THACOCase& t : cases) {
        auto c = Character(t.class1, t.level1);
        c->nClassID2 = t.class2;
        c->nLevel2 = t.level2;
        THACOParts p;
        EXPECT_EQ(c->GetTHACO(1, p), t.expected) << t.base;
        EXPECT_EQ(p.nBase, t.expected);
        EXPECT_EQ(p.sBase, QString::fromUtf8(t.base));
        EXPECT_EQ(p.sStat, QStringLiteral("Str of 10 = 0"));
        EXPECT_EQ(p.sChar, QStringLiteral("THACO Bonus = 0"));
        // Without item bonuses this text is empty, unlike the armour class and initiative texts,
        // which say so in words.
        EXPECT_EQ(p.sItem, QString());
    }
}

// A character without a level leaves the calculation early. The texts are cleared, but a caller
// that reuses its THACOParts must rely on the returned value and not on the old numbers.
TEST_F(CombatValues, THACOOfLevelZeroIsTwentyWithNoTexts) {
    auto c = Character(kFighter, 0);
    THACOParts p;
    p.nBase = 7;
    p.sBase = QStringLiteral("old");
    EXPECT_EQ(c->GetTHACO(1, p), 20);
    EXPECT_EQ(p.nBase, 7); // numbers keep what was passed
    EXPECT_TRUE(p.sBase.isEmpty() && p.sStat.isEmpty() && p.sChar.isEmpty() && p.sItem.isEmpty());
}

// THAC0 is better when lower, so bonuses are subtracted and a negative item bonus raises it. First
// the character fights without an item weapon, then with the sword in hand.
TEST_F(CombatValues, THACOWithStrengthModifiersAndItems) {
    auto c = Character(kFighter, 1);
    c->nStr = 18;
    c->sExceptionalStr = QStringLiteral("76");
    c->nTHACOBonus = 1;
    c->nCombatTHACOBonus1 = 2;
    // A cursed ring makes THAC0 worse; a magic weapon not in hand adds nothing.
    GiveItem(*c, 5, QStringLiteral("Cursed Ring"))->m_nTHACOBonus = -1;
    GiveWeapon(*c, 6, QStringLiteral("Spare Sword"), QStringLiteral("Long Sword"), 1, 8, 0)
        ->m_nTHACOBonus = 3;
    THACOParts p;
    // 20 - (-1 item) - (1 char + 2 weapon) - 2 strength
    EXPECT_EQ(c->GetTHACO(1, p), 16);
    // The exceptional part is shown behind the slash, and 18/76 is worth 2.
    EXPECT_EQ(p.sStat, QStringLiteral("Str of 18/76 = 2"));
    EXPECT_EQ(p.sChar, QStringLiteral("Character Modifier = 1, THACO Bonus = 2"));
    EXPECT_EQ(p.sItem, QStringLiteral("Cursed Ring = -1"));
    EXPECT_EQ(p.nItemBonus, -1);
    // Holds the sum of the character's own modifier 1 and the weapon bonus 2, although the text
    // lists them apart.
    EXPECT_EQ(p.nCharModifier, 3);

    // The same sword in hand, specialised: its bonus and the proficiency's.
    c->nWeaponID1 = 6;
    // A proficiency is written as name, <!>, level and <S>. Level 2 is the specialised one and
    // adds 1 to hit.
    c->sWeapProf = QStringLiteral("Long Sword<!>2<S>");
    // The item's bonus of 3 replaces nCombatTHACOBonus1, so the 2 from before no longer counts: 21
    // - 5 - 2 = 14. The cursed ring still costs its point.
    EXPECT_EQ(c->GetTHACO(1, p), 20 + 1 - (1 + 3 + 1) - 2);
    EXPECT_EQ(p.sChar,
              QStringLiteral(
                  "Character Modifier = 1, Spare Sword(Weap 1's Bonus) = 3, Weap 1 Prof. = 1"));
}

// The class exists but its group has no THAC0 entry. The failure is written to the error log and
// answered with 0, which is distinct from the 20 of a level 0 character.
TEST_F(CombatValues, THACOOfAnUnknownGroupIsReportedAndAnswersZero) {
    AddClass(20, "Nobody", "Nobody", "MageSaves.DAT", "MageLevels.DAT", false, false, "");
    auto c = Character(20, 3);
    THACOParts p;
    EXPECT_EQ(c->GetTHACO(1, p), 0);
    EXPECT_TRUE(errorLines().last().endsWith(QStringLiteral(
        " - clsCharacter.GetTHACO.Unable to locate THACO1 <Nobody> in THACO online reference "
        "table.")))
        << errorLines().last().toStdString();
}

// One row of the armour class test. A positive acBonus improves the class and so lowers the
// expected number; charModifier is the sum of that bonus and the single weapon proficiency.
struct ACCase {
    int dex;
    int acBonus;
    const char* weapProf;
    int attacks2;
    int weapon2;
    int expected;
    const char* dexText;
    const char* charText;
    int charModifier;
};

// Starts from 10 and adds the dexterity adjustment, which is negative for a high dexterity, then
// subtracts the character modifier. Dexterity 16 with a bonus of 1 and the proficiency gives 10 -
// 2 - (1 + 2) = 5.
TEST_F(CombatValues, ArmourClassWithDexterityAndSingleWeaponProficiency) {
    const char* swp = "Single Weapon Proficiency<!>1<S>";
    const ACCase cases[] = {
        {10, 0, "", 0, 0, 10, "Dex of 10 = 0", "", 0},
        {17, 0, "", 0, 0, 7, "Dex of 17 = -3", "", 0},
        {5, 0, "", 0, 0, 12, "Dex of 5 = 2", "", 0},
        {10, 3, "", 0, 0, 7, "Dex of 10 = 0", "Char Mod = 3", 3},
        // A penalty counts but is not named.
        {10, -2, "", 0, 0, 12, "Dex of 10 = 0", "", -2},
        {16, 1, swp, 0, 0, 5, "Dex of 16 = -2", "Char Mod = 1, Single Weap Prof = 2", 3},
        {10, 0, swp, 0, 0, 8, "Dex of 10 = 0", "Single Weap Prof = 2", 2},
        // Not with a second weapon, nor with an item weapon 2.
        {10, 0, swp, 1, 0, 10, "Dex of 10 = 0", "", 0},
        {10, 0, swp, 0, 9, 10, "Dex of 10 = 0", "", 0},
    };
    for (const ACCase& t : cases) {
        auto c = Character();
        c->nDex = t.dex;
        c->nCombatACBonus = t.acBonus;
        c->sWeapProf = QString::fromUtf8(t.weapProf);
        c->nCombatNumOfAttacks2 = t.attacks2;
        c->nWeaponID2 = t.weapon2;
        // Puts a real item behind the weapon number, so the row tests a second weapon that exists.
        if (t.weapon2 > 0)
            GiveWeapon(*c, t.weapon2, QStringLiteral("Dagger"), QStringLiteral("Dagger"), 1, 4, 0);
        ACParts p;
        EXPECT_EQ(c->AC(p), t.expected) << t.dexText << " " << t.charText;
        EXPECT_EQ(p.sDexBonusSrc, QString::fromUtf8(t.dexText));
        EXPECT_EQ(p.sCharModifierSrc, QString::fromUtf8(t.charText));
        EXPECT_EQ(p.nCharModifier, t.charModifier);
        EXPECT_EQ(p.sItemBonusSrc, QStringLiteral("<No Item AC Bonuses>"));
        // The form without parts must give the same number as the one that explains it.
        EXPECT_EQ(c->AC(), t.expected);
    }
}

// An item counts when it is active, identified and has a positive bonus, and a weapon must also be
// in hand. The items cover these conditions one by one, so a wrong sum points to the one that
// failed.
TEST_F(CombatValues, ArmourClassCountsWornItemsAndTheWeaponInHand) {
    auto c = Character();
    GiveItem(*c, 1, QStringLiteral("Ring of Protection"))->m_nACBonus = 1;
    GiveItem(*c, 2, QStringLiteral("Cloak"))->m_nACBonus = 2;
    // Here a penalty is left out, whereas a cursed ring does count against THAC0.
    GiveItem(*c, 3, QStringLiteral("Cursed Shield"))->m_nACBonus = -1; // only bonuses count
    auto stored = GiveItem(*c, 4, QStringLiteral("Stored Bracers"));
    stored->m_nACBonus = 4;
    stored->m_bActive = false;
    auto unknown = GiveItem(*c, 5, QStringLiteral("Bracers"));
    unknown->m_nACBonus = 4;
    unknown->m_bIdentified = false;
    auto sword =
        GiveWeapon(*c, 6, QStringLiteral("Defender"), QStringLiteral("Long Sword"), 1, 8, 0);
    sword->m_nACBonus = 3;

    ACParts p;
    // 10 - 1 for the ring - 2 for the cloak; the other four items add nothing.
    EXPECT_EQ(c->AC(p), 7);
    EXPECT_EQ(p.nItemBonus, 3);
    EXPECT_EQ(p.sItemBonusSrc, QStringLiteral("Ring of Protection = 1, Cloak = 2"));

    // A weapon not yet stored (id 0) is not "in hand" because no weapon is.
    auto unsaved =
        GiveWeapon(*c, 0, QStringLiteral("New Blade"), QStringLiteral("Long Sword"), 1, 8, 0);
    unsaved->m_nACBonus = 2;
    EXPECT_EQ(c->AC(), 7);

    // Assigning the sword as weapon 2 makes its bonus of 3 count, which takes the class from 7 to
    // 4.
    c->nWeaponID2 = 6;
    ACParts inHand;
    EXPECT_EQ(c->AC(inHand), 4);
    EXPECT_EQ(inHand.sItemBonusSrc,
              QStringLiteral("Ring of Protection = 1, Cloak = 2, Defender = 3"));
}

// Initiative is a ten-sided roll plus the modifiers, and a lower number is better. A positive init
// modifier therefore slows the character down, while item bonuses and weapon mastery take points
// off.
TEST_F(CombatValues, InitiativeParts) {
    auto c = Character();
    c->nCombatInitModifier = 1;
    // The roll has to be set before GetInit, which uses it up; the second call below gets a roll
    // of its own.
    Rolls({Face(7, 10)});
    InitParts p;
    // 7 rolled + 1 for the character modifier.
    EXPECT_EQ(c->GetInit(p), 8);
    EXPECT_EQ(p.nRolled, 7);
    EXPECT_EQ(p.nStatBonus, 0);
    EXPECT_EQ(p.sStatBonusSrc, QStringLiteral("<No Stat Init Bonuses>"));
    EXPECT_EQ(p.sCharModifierSrc, QStringLiteral("Char Mod = 1"));
    EXPECT_EQ(p.sItemBonusSrc, QStringLiteral("<No Item Init Bonuses>"));

    // Boots lower the number; masters of both weapons act sooner.
    GiveItem(*c, 1, QStringLiteral("Boots of Speed"))->m_nInitBonus = 2;
    GiveWeapon(*c, 2, QStringLiteral("Sword"), QStringLiteral("Long Sword"), 1, 8, 0);
    GiveWeapon(*c, 3, QStringLiteral("Dagger"), QStringLiteral("Dagger"), 1, 4, 0);
    c->nWeaponID1 = 2;
    c->nWeaponID2 = 3;
    c->sWeapProf = QStringLiteral("Long Sword<!>3<S>Dagger<!>3<S>");
    Rolls({Face(10, 10)});
    // 10 + 1 - 1 - 1 for the character and both masteries, then - 2 for the boots, gives 7.
    EXPECT_EQ(c->GetInit(p), 10 - 1 - 2);
    EXPECT_EQ(p.sCharModifierSrc,
              QStringLiteral("Char Mod = 1, Weap 1 Prof. = -1, Weap 2 Prof. = -1"));
    EXPECT_EQ(p.nCharModifier, -1);
    // The sum is kept negative because it is added to the roll, while the text shows the item's
    // own bonus of 2.
    EXPECT_EQ(p.nItemBonus, -2);
    EXPECT_EQ(p.sItemBonusSrc, QStringLiteral("Boots of Speed = 2"));
}

// A weapon number without a matching item ends the calculation with 0 and a log line. The stat
// text is already written by then, so filled texts do not prove that the result is valid.
TEST_F(CombatValues, InitiativeWithAMissingWeaponItemIsReported) {
    auto c = Character();
    c->nWeaponID1 = 42;
    InitParts p;
    EXPECT_EQ(c->GetInit(p), 0);
    EXPECT_EQ(p.sStatBonusSrc, QStringLiteral("<No Stat Init Bonuses>"));
    EXPECT_TRUE(errorLines().last().endsWith(QStringLiteral(
        "clsCharacter.GetInit.Unable to find item currently assigned as primary weapon.")));
}

// A single DamageParts is passed through all three calls, which shows that each call rewrites the
// parts and nothing from the weapon before remains.
TEST_F(CombatValues, DamageRangesAndTheirTexts) {
    auto c = Character();
    c->nCombatNumDice2 = 2;
    c->nCombatDice2 = 4;
    c->nCombatDamagePlus2 = 1;
    DamageParts p;
    // Weapon 2 has no item, so its dice come from the character's own fields: 2D4+1 runs from 2 +
    // 1 = 3 to 8 + 1 = 9.
    c->GetDamage(2, p);
    EXPECT_EQ(p.nWeaponMin, 3);
    EXPECT_EQ(p.nWeaponMax, 9);
    EXPECT_EQ(p.nTotalMin, 3);
    EXPECT_EQ(p.nTotalMax, 9);
    EXPECT_EQ(p.sWeaponDesc, QStringLiteral("Weap 2 = 2D4+1"));
    EXPECT_TRUE(p.sStrDesc.isEmpty() && p.sProfDesc.isEmpty() && p.sCharModDesc.isEmpty());

    // A specialised long sword in the hand of a strong fighter.
    c->nStr = 18;
    c->sExceptionalStr = QStringLiteral("76");
    c->nCombatDamageBonus = 1;
    GiveWeapon(*c, 7, QStringLiteral("Long Sword"), QStringLiteral("Long Sword"), 1, 8, 1);
    c->nWeaponID1 = 7;
    c->sWeapProf = QStringLiteral("Long Sword<!>2<S>");
    // With an item assigned, its dice are used: 1D8+1 is 2 to 9. Strength adds 4, specialisation 2
    // and the character modifier 1, so the total runs from 9 to 16.
    c->GetDamage(1, p);
    EXPECT_EQ(p.sWeaponDesc, QStringLiteral("Long Sword = 1D8+1"));
    EXPECT_EQ(p.sStrDesc, QStringLiteral("18/76 = +4"));
    EXPECT_EQ(p.sProfDesc, QStringLiteral("Long Sword Specialized = +2"));
    EXPECT_EQ(p.sCharModDesc, QStringLiteral("Char Mod = 1"));
    EXPECT_EQ(p.nTotalMin, 4 + 2 + 2 + 1);
    EXPECT_EQ(p.nTotalMax, 4 + 9 + 2 + 1);

    // Back to a weapon without an item: no proficiency part any more.
    c->nStr = 5;
    c->sExceptionalStr.clear();
    c->nCombatDamageBonus = 0;
    c->GetDamage(2, p);
    EXPECT_EQ(p.nProf, 0);
    EXPECT_TRUE(p.sProfDesc.isEmpty());
    EXPECT_EQ(p.sStrDesc, QStringLiteral("5 = -1"));
    // The weapon's minimum of 3 less 1 for a strength of 5.
    EXPECT_EQ(p.nTotalMin, 2);
}

// A negative addition brings its own sign, a positive one gets a plus, and an addition of 0 is
// left out of the text.
TEST_F(CombatValues, WeaponTextsWriteTheAdditionWithItsSign) {
    auto c = Character();
    GiveWeapon(*c, 1, QStringLiteral("Dagger"), QStringLiteral("Dagger"), 1, 4, -1);
    GiveWeapon(*c, 2, QStringLiteral("Club"), QStringLiteral("Club"), 1, 6, 0);
    c->nWeaponID1 = 1;
    c->nWeaponID2 = 2;
    DamageParts p;
    c->GetDamage(1, p);
    EXPECT_EQ(p.sWeaponDesc, QStringLiteral("Dagger = 1D4-1"));
    // 1 - 1 = 0, so the weapon's minimum is not raised to 1.
    EXPECT_EQ(p.nWeaponMin, 0);
    c->GetDamage(2, p);
    EXPECT_EQ(p.sWeaponDesc, QStringLiteral("Club = 1D6"));
}

// Hit and damage adjustments come from the same strength but move separately: 16 gives no hit
// bonus and 1 damage. An exceptional value of "00" is the top of the range, above "76".
TEST_F(CombatValues, AbilityAdjustmentsFromTheTables) {
    struct Case {
        int str;
        const char* exceptional;
        int hit;
        int damage;
    };
    const Case cases[] = {{3, "", -3, -1},  {10, "", 0, 0},   {16, "", 0, 1},   {18, "", 1, 2},
                          {18, "50", 1, 3}, {18, "76", 2, 4}, {18, "00", 3, 6}, {19, "", 3, 7}};
    for (const Case& t : cases) {
        auto c = Character();
        c->nStr = t.str;
        c->sExceptionalStr = QString::fromUtf8(t.exceptional);
        EXPECT_EQ(c->GetStrTHACOBonus(), t.hit) << t.str << "/" << t.exceptional;
        EXPECT_EQ(c->GetStrDamBonus(), t.damage) << t.str << "/" << t.exceptional;
    }
    auto c = Character();
    c->nDex = 18;
    EXPECT_EQ(c->GetDexTHACOBonus(), 2);
    // The armour adjustment is negative because it is added to a number that is better when low;
    // the THAC0 bonus is positive because it is subtracted.
    EXPECT_EQ(c->GetDexACBonus(), -4);
}

// Neither the first nor the second class is consulted for exceptional strength, so a mage with
// 18/00 gets the same 3 and 6 as a fighter.
TEST_F(CombatValues, ExceptionalStrengthCountsWhateverTheClass) {
    struct Case {
        int classId;
        int classId2;
    };
    const Case cases[] = {{kFighter, -1}, {kPaladin, -1}, {kRanger, -1},    {kMage, -1},
                          {kPriest, -1},  {kThief, -1},   {kMage, kFighter}};
    for (const Case& t : cases) {
        auto c = Character(t.classId, 1);
        c->nClassID2 = t.classId2;
        // A second class needs a level to count, so it gets level 1 where there is one and 0
        // otherwise.
        c->nLevel2 = t.classId2 > 0 ? 1 : 0;
        c->nStr = 18;
        c->sExceptionalStr = QStringLiteral("00");
        EXPECT_EQ(c->GetStrTHACOBonus(), 3) << t.classId;
        EXPECT_EQ(c->GetStrDamBonus(), 6) << t.classId;
        DamageParts p;
        c->GetDamage(1, p);
        EXPECT_EQ(p.sStrDesc, QStringLiteral("18/00 = +6")) << t.classId;
        c->sExceptionalStr.clear(); // the plain 18
        EXPECT_EQ(c->GetStrTHACOBonus(), 1) << t.classId;
        EXPECT_EQ(c->GetStrDamBonus(), 2) << t.classId;
    }
}

// An exceptional value that is not in the table does not fall back to the plain 18, which would
// give 2 damage; it is logged and counts 0.
TEST_F(CombatValues, AnUnknownStrengthIsReportedAndCountsZero) {
    auto c = Character();
    c->nStr = 18;
    c->sExceptionalStr = QStringLiteral("xx");
    EXPECT_EQ(c->GetStrDamBonus(), 0);
    EXPECT_TRUE(errorLines().last().endsWith(QStringLiteral(
        "clsCharacter.GetStrDamBonus.Unable to locate your CStr <18/xx> on the strength table")));
    THACOParts p;
    EXPECT_EQ(c->GetTHACO(1, p), 20); // goes on with an adjustment of 0
}

// Exceptional strength belongs to 18 only: at any other strength the
// character has none, and then the plain strength's adjustments count.
TEST_F(CombatValues, AStrengthOtherThanEighteenHasNoExceptionalValue) {
    // The rows cover strengths below and above 18, so 19 and 25 lose the value as well as 3 and
    // 17. At 18 it is kept, and an empty one stays empty.
    struct Case {
        int strength;
        const char* before;
        const char* after;
    };
    const Case cases[] = {{18, "01-50", "01-50"}, {18, "", ""},   {17, "01-50", ""},
                          {3, "00", ""},          {19, "76", ""}, {25, "", ""}};
    for (const Case& t : cases) {
        auto c = Character();
        c->nStr = t.strength;
        c->sExceptionalStr = QString::fromUtf8(t.before);
        rules::ClearExceptionalStrUnless18(*c);
        EXPECT_EQ(c->sExceptionalStr, QString::fromUtf8(t.after)) << t.strength;
    }
    // A character lowered to 17 must be worth the same as one that never had an exceptional value,
    // and the empty error log shows that both strengths were found in the table.
    auto plain = Character();
    plain->nStr = 17;
    auto lowered = Character();
    lowered->nStr = 17;
    lowered->sExceptionalStr = QStringLiteral("01-50");
    rules::ClearExceptionalStrUnless18(*lowered);
    EXPECT_EQ(lowered->GetStrTHACOBonus(), plain->GetStrTHACOBonus());
    EXPECT_EQ(lowered->GetStrDamBonus(), 1);
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join(u'\n').toStdString();
}

// The item sums differ in sign: initiative answers -2 for a bonus of 2, ready to be added to a
// roll, while saving throws answer the plain sum, 2 + 1 = 3.
TEST_F(CombatValues, ItemBonusSums) {
    auto c = Character();
    GiveItem(*c, 1, QStringLiteral("Boots"))->m_nInitBonus = 2;
    auto amulet = GiveItem(*c, 2, QStringLiteral("Amulet"));
    amulet->m_nSavingThrowBonus = 2;
    GiveItem(*c, 3, QStringLiteral("Stone"))->m_nSavingThrowBonus = 1;
    QString text;
    EXPECT_EQ(c->GetItemInitBonus(text), -2);
    EXPECT_EQ(text, QStringLiteral("Boots = 2"));
    QString saves = QStringLiteral("Before");
    EXPECT_EQ(c->GetItemSavesBonus(saves), 3);
    // The item texts are appended to what the caller passes in, with a comma before them if it is
    // not empty. A caller that reuses a string has to clear it first.
    EXPECT_EQ(saves, QStringLiteral("Before, Amulet = 2, Stone = 1"));
    EXPECT_EQ(c->GetItemSaveingThrowsBonus(), 3);
}

} // namespace
