// Proficiency and language slots and the weapon proficiency list operations.

#include "tests/characters/rulesfixture.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Slots = RulesTest;

// The rows follow a start value plus the whole steps of levels passed. A warrior's weapon slots
// are 4 + level / 3 in whole numbers, so 4 at 2nd level, 5 at 3rd and 7 at 9th; a priest's are 2 +
// level / 4, which gives 3 at 4th and 4 at 8th. Rounding up instead would bring the new slot too
// early.
TEST_F(Slots, SlotsAllowedAtLevelsOneToTenAsTheHandbookGivesThem) {
    // A new slot comes at each full step of levels: a warrior's fifth weapon
    // slot at 3rd level, a wizard's second at 6th.
    struct Case {
        int classId;
        std::array<int, 10> weapon;    // levels 1 to 10
        std::array<int, 10> nonweapon; // levels 1 to 10
    };
    const Case cases[] = {
        {kFighter, {4, 4, 5, 5, 5, 6, 6, 6, 7, 7}, {3, 3, 4, 4, 4, 5, 5, 5, 6, 6}},
        {kPriest, {2, 2, 2, 3, 3, 3, 3, 4, 4, 4}, {4, 4, 5, 5, 5, 6, 6, 6, 7, 7}},
        {kThief, {2, 2, 2, 3, 3, 3, 3, 4, 4, 4}, {3, 3, 3, 4, 4, 4, 4, 5, 5, 5}},
        {kMage, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}, {4, 4, 5, 5, 5, 6, 6, 6, 7, 7}},
    };
    for (const Case& t : cases) {
        for (int level = 1; level <= 10; ++level) {
            auto c = Character(t.classId, level);
            // Levels start at 1 and the arrays at 0, hence level - 1. A fresh character for each
            // level keeps one count from leaning on the last.
            EXPECT_EQ(c->GetNumMaxWeapProf(), t.weapon[level - 1])
                << t.classId << " level " << level;
            EXPECT_EQ(c->GetNumMaxNonWeapProf(), t.nonweapon[level - 1])
                << t.classId << " level " << level;
        }
    }
}

// The fighter half at 1st level has 4 weapon and 3 nonweapon slots, the mage half at 10th has 2
// and 7. The larger of each pair gives 4 and 7, taken from different classes; a sum would give 6
// and 10.
TEST_F(Slots, ADualClassedCharacterHasTheLargerCountNotTheSum) {
    auto c = Character(kFighter, 1);
    c->nClassID2 = kMage;
    c->nLevel2 = 10;
    EXPECT_EQ(c->GetNumMaxWeapProf(), 4);
    EXPECT_EQ(c->GetNumMaxNonWeapProf(), 7);
}

TEST_F(Slots, AGroupWithoutARowIsReported) {
    // The class record itself is valid here; only its group "Nobody" has no row to be found. That
    // makes the table lookup fail rather than the class lookup.
    AddClass(40, "Nobody", "Nobody", "MageSaves.DAT", "MageLevels.DAT", false, false, "");
    auto c = Character(40, 3);
    // A failed lookup must come back as 0 slots and one reported line, so callers get a usable
    // number and no exception.
    EXPECT_EQ(c->GetNumMaxWeapProf(), 0);
    EXPECT_TRUE(errorLines().last().endsWith(QStringLiteral(
        "clsCharacter.GetNumMaxWeapProf.Unable to locate THACO1 <Nobody> in THACO online "
        "reference table.")));
}

// A listed cost counts once when one of the character's class groups owns the proficiency and
// twice when none does. Healing comes to 4 for a fighter that way, from a cost of 2.
TEST_F(Slots, NonweaponSlotsUsed) {
    struct Case {
        int classId;
        const char* proficiencies;
        int used;
    };
    // The costs add up over the list: Tracking's 2 and Agriculture's 1 make 3 for the fighter.
    // Agriculture alone comes to 2 for the thief, so the same entry can differ between classes.
    const Case cases[] = {
        {kFighter, "", 0},
        {kFighter, "Tracking<S>", 2},        // the warriors' own
        {kFighter, "Healing<S>", 4},         // a priests' one costs double
        {kFighter, "Ancient History<S>", 2}, // listed for three other groups
        {kMage, "Ancient History<S>", 1},    // ...one of them the wizards'
        {kFighter, "Tracking<S>Agriculture<S>", 3},
        {kFighter, "Tracking<S>Healing", 2}, // an entry without its "<S>" is not read
        // The thieves' groups "Rogue, General": the last one has no comma after it.
        {kThief, "Gaming<S>", 1},
        {kThief, "Agriculture<S>", 2},
    };
    for (const Case& t : cases) {
        auto c = Character(t.classId, 1);
        c->sProficiencies = QString::fromUtf8(t.proficiencies);
        EXPECT_EQ(c->GetNumUsedNonWeapProf(), t.used) << t.proficiencies;
    }
}

// Healing and Tracking cost 2 each when owned, so the pair comes to 4. With the fighter's groups
// alone Healing would double and the total would be 6.
TEST_F(Slots, DualClassCountsBothClassesGroupsAsOwn) {
    auto c = Character(kFighter, 1);
    c->nClassID2 = kPriest;
    c->nLevel2 = 1;
    c->sProficiencies = QStringLiteral("Healing<S>Tracking<S>");
    EXPECT_EQ(c->GetNumUsedNonWeapProf(), 4);
}

// An unknown name adds nothing, and the 2 slots of Tracking before it are still returned. The
// error line has to name the entry, because the count alone does not show that one was left out.
TEST_F(Slots, AnUnknownProficiencyIsReported) {
    auto c = Character(kFighter, 1);
    c->sProficiencies = QStringLiteral("Tracking<S>Juggling Fire<S>");
    EXPECT_EQ(c->GetNumUsedNonWeapProf(), 2);
    EXPECT_TRUE(errorLines().last().endsWith(QStringLiteral(
        "clsCharacter.GetNumUsedNonWeapProf.Unable to find proficiency <Juggling Fire> in "
        "proficiencies data file")));
}

TEST_F(Slots, WeaponSlotsAndLanguages) {
    auto c = Character();
    EXPECT_EQ(c->GetNumUsedWeapProf(), 0);
    c->sWeapProf = QStringLiteral("Long Sword<!>2<S>Dagger<!>1<S>");
    EXPECT_EQ(c->GetNumUsedWeapProf(), 3);
    // A level that is no number ends the adding: Long Sword's 2 is kept, and Bow's 1 behind the
    // bad entry is not reached. Skipping just the bad entry would give 3.
    c->sWeapProf = QStringLiteral("Long Sword<!>2<S>Dagger<!>x<S>Bow<!>1<S>");
    EXPECT_EQ(c->GetNumUsedWeapProf(), 2); // the sum so far

    struct Case {
        int intelligence;
        const char* languages;
        int allowed;
        int used;
    };
    // Languages are counted by their "<S>" endings, so a bare "Common" uses no slot. Scores 1 and
    // 30 both allow 0 languages, and the used count is not held down to the allowed one: a score
    // of 1 with one language gives 0 allowed and 1 used.
    const Case cases[] = {{10, "", 2, 0},
                          {18, "Common", 7, 0},
                          {16, "Common<S>Elvish<S>", 5, 2},
                          {1, "Common<S>", 0, 1},
                          {30, "", 0, 0}};
    // One character serves all the cases, so both fields are set anew before either count is read.
    for (const Case& t : cases) {
        c->nInt = t.intelligence;
        c->sLanguages = QString::fromUtf8(t.languages);
        EXPECT_EQ(c->GetNumMaxLanguages(), t.allowed) << t.intelligence;
        EXPECT_EQ(c->GetNumUsedLanguages(), t.used) << t.languages;
    }
}

// The methods return the level after the change, which at a limit is the level already held. Each
// step below starts from the list left by the one before, so the order of the calls matters.
TEST_F(Slots, RaisingAndLoweringWeaponProficiencies) {
    auto c = Character();
    const QString sword = QStringLiteral("Long Sword");
    EXPECT_EQ(c->AddWeapProfLevel(sword), 1);
    EXPECT_EQ(c->AddWeapProfLevel(sword), 2);
    EXPECT_EQ(c->AddWeapProfLevel(sword), 3);
    EXPECT_EQ(c->sWeapProf, QStringLiteral("Long Sword<!>3<S>"));
    EXPECT_EQ(c->AddWeapProfLevel(sword), 4);
    // Level 4 is the ceiling: a further raise returns 4 again and does not fail.
    EXPECT_EQ(c->AddWeapProfLevel(sword), 4);
    EXPECT_EQ(c->GetWeapProfLevel(sword), 4);

    // Single weapon style only ever holds level 1.
    const QString style = QStringLiteral("Single Weapon Proficiency");
    EXPECT_EQ(c->AddWeapProfLevel(style), 1);
    EXPECT_EQ(c->AddWeapProfLevel(style), 1);

    // The entry changed last moves to the end.
    EXPECT_EQ(c->SubtractWeapProfLevel(sword), 3);
    // Before this call the sword stood first with level 4. A change takes the old entry out and
    // appends the new one, which puts the sword behind the style that was not touched.
    EXPECT_EQ(c->sWeapProf, QStringLiteral("Single Weapon Proficiency<!>1<S>Long Sword<!>3<S>"));

    // Lowering from 1 removes the entry; an absent one changes nothing.
    EXPECT_EQ(c->SubtractWeapProfLevel(style), 0);
    EXPECT_EQ(c->sWeapProf, QStringLiteral("Long Sword<!>3<S>"));
    EXPECT_EQ(c->SubtractWeapProfLevel(QStringLiteral("Bow")), 0);
    EXPECT_EQ(c->sWeapProf, QStringLiteral("Long Sword<!>3<S>"));

    // Names compare exactly, letter case included.
    EXPECT_EQ(c->GetWeapProfLevel(QStringLiteral("long sword")), 0);
    // Removal takes the whole entry whatever its level, here 3, where lowering would need three
    // calls.
    c->CompletelyRemoveWeapProf(sword);
    EXPECT_EQ(c->sWeapProf, QString());
}

TEST_F(Slots, RaisingTheFirstOfTwoEntriesMovesItSecond) {
    auto c = Character();
    // With the changed entry at the front, a level rewritten where it stands would leave Dagger
    // first. The expected text therefore checks the order as well as the number.
    c->sWeapProf = QStringLiteral("Dagger<!>1<S>Bow<!>2<S>");
    EXPECT_EQ(c->AddWeapProfLevel(QStringLiteral("Dagger")), 2);
    EXPECT_EQ(c->sWeapProf, QStringLiteral("Bow<!>2<S>Dagger<!>2<S>"));
}

TEST_F(Slots, AMalformedEntryIsPassedOverAndKept) {
    // An entry without "<!>" names no proficiency: the others are still found,
    // raised and lowered in place, never written twice, and the odd entry stays.
    auto c = Character();
    c->sWeapProf = QStringLiteral("Broken<S>Dagger<!>2<S>");
    EXPECT_EQ(c->GetWeapProfLevel(QStringLiteral("Dagger")), 2);
    // The entry without a level adds nothing and does not stop the sum, unlike a level that is no
    // number, which ends it.
    EXPECT_EQ(c->GetNumUsedWeapProf(), 2);
    EXPECT_EQ(c->AddWeapProfLevel(QStringLiteral("Dagger")), 3);
    EXPECT_EQ(c->sWeapProf, QStringLiteral("Broken<S>Dagger<!>3<S>"));
    EXPECT_EQ(c->SubtractWeapProfLevel(QStringLiteral("Dagger")), 2);
    EXPECT_EQ(c->SubtractWeapProfLevel(QStringLiteral("Dagger")), 1);
    EXPECT_EQ(c->sWeapProf, QStringLiteral("Broken<S>Dagger<!>1<S>"));
    EXPECT_EQ(c->SubtractWeapProfLevel(QStringLiteral("Dagger")), 0);
    // Removing the last sound entry must leave "Broken<S>" with its separator, because the next
    // raise appends straight after it.
    EXPECT_EQ(c->sWeapProf, QStringLiteral("Broken<S>"));
    EXPECT_EQ(c->AddWeapProfLevel(QStringLiteral("Bow")), 1);
    EXPECT_EQ(c->AddWeapProfLevel(QStringLiteral("Bow")), 2);
    EXPECT_EQ(c->sWeapProf, QStringLiteral("Broken<S>Bow<!>2<S>"));
    c->CompletelyRemoveWeapProf(QStringLiteral("Bow"));
    EXPECT_EQ(c->sWeapProf, QStringLiteral("Broken<S>"));
    // Passing over the odd entry is silent: neither the lookups nor the changes report an error
    // for it.
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

TEST_F(Slots, WeaponProficiencyDescriptions) {
    auto c = Character();
    c->sWeapProf = QStringLiteral("Long Sword<!>2<S>Bow<!>4<S>");
    EXPECT_EQ(c->GetWeapProfDesc(QStringLiteral("Long Sword"), true),
              QStringLiteral("Long Sword Specialized"));
    EXPECT_EQ(c->GetWeapProfDesc(QStringLiteral("Bow"), true), QStringLiteral("Bow Grand Master"));
    EXPECT_EQ(c->GetWeapProfDesc(QStringLiteral("Axe"), true),
              QStringLiteral("Axe Not Proficient"));
    // The long form pads the name to 50 characters before the bracket: "Long Sword" has 10, so 40
    // blanks follow.
    const QString longForm = c->GetWeapProfDesc(QStringLiteral("Long Sword"), false);
    EXPECT_EQ(longForm,
              QStringLiteral("Long Sword") + QString(40, u' ') + QStringLiteral("(Specialized)"));
    // A name longer than the column is cut to it, so 60 letters become 50 and the bracket still
    // opens at index 50, in line with shorter names.
    const QString cut = c->GetWeapProfDesc(QString(60, u'x'), false);
    EXPECT_EQ(cut.indexOf(u'('), 50);
    EXPECT_EQ(cut, QString(50, u'x') + QStringLiteral("(Not Proficient)"));
}

TEST_F(Slots, AProficiencyOfTwoGroupsCostsItsLowerAndIsOwnForEither) {
    // Riding costs 2 for warriors and 1 for wizards.
    UseScratchData();
    WriteTable(QStringLiteral("Table37_Proficiencies.DAT"),
               {QStringLiteral("5"),
                QStringLiteral("\"Group\",\"Proficiency\",\"Slots\",\"Ability\",\"Modifier\""),
                QStringLiteral("\"Warrior\",\"Riding\",\"2\",\"Wisdom\",\"0\""),
                QStringLiteral("\"Wizard\",\"Riding\",\"1\",\"Wisdom\",\"0\"")});
    // The lower cost is used even where the character's own row asks more: the fighter pays 1
    // although the warriors' row says 2. The thief belongs to neither group and pays that lower
    // cost doubled, 1 * 2 = 2.
    for (const auto& [classId, used] : {std::pair{kFighter, 1}, {kMage, 1}, {kThief, 2}}) {
        auto c = Character(classId, 1);
        c->sProficiencies = QStringLiteral("Riding<S>");
        EXPECT_EQ(c->GetNumUsedNonWeapProf(), used) << classId;
    }
}

} // namespace
