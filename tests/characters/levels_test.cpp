// The auto-leveler against the shipped level, save and spell-point tables.

#include "tests/characters/rulesfixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Levels = RulesTest;

const QString kCRLF = QStringLiteral("\r\n");

// A fighter already in line with its level-1 tables.
std::shared_ptr<clsCharacter> SettledFighter(const std::shared_ptr<clsCharacter>& c) {
    c->nExpForNextLevel1 = 2000;
    c->nDeath = 14;
    c->nRod = 16;
    c->nPoly = 15;
    c->nBreath = 17;
    c->nSpell = 17;
    return c;
}

TEST_F(Levels, NothingToChange) {
    auto c = SettledFighter(Character(kFighter, 1));
    EXPECT_EQ(c->Level(), QStringLiteral("No Changers Were Needed"));
    EXPECT_EQ(c->nLevel1, 1);
}

TEST_F(Levels, LevelUpReports) {
    struct Case {
        int experience;
        int level;
        int newLevel;
        int nextExp;
        const char* classLine;
    };
    const Case cases[] = {
        {2000, 1, 2, 4000,
         "     Your character's primary class has gained 1 level\r\n"
         "     Hit-Points were !NOT! changed\r\n"},
        {8000, 1, 4, 16000,
         "     Your character's primary class has gained 3 levels\r\n"
         "     Hit-Points were !NOT! changed\r\n"},
        {1999, 2, 1, 2000, "     Your character's primary class is to high to level!"},
    };
    for (const Case& t : cases) {
        auto c = SettledFighter(Character(kFighter, t.level));
        c->nExperience1 = t.experience;
        const QString report = c->Level();
        EXPECT_EQ(c->nLevel1, t.newLevel);
        EXPECT_EQ(c->nExpForNextLevel1, t.nextExp);
        QString expected = QStringLiteral("Primary: ") + kCRLF + QString::fromUtf8(t.classLine);
        if (t.nextExp != 2000)
            expected +=
                QStringLiteral("     Next Level Exp. updated from 2000 to %1\r\n").arg(t.nextExp);
        if (t.newLevel >= 3) { // the 3-4 row of the warriors' saves
            expected = QStringLiteral(
                           "General: \r\n"
                           "     Updated Paralyzation, Poison, Death Magic save from 14 to 13\r\n"
                           "     Updated Rod, Staff, Wand save from 16 to 15\r\n"
                           "     Updated Petrification, Polymorph save from 15 to 14\r\n"
                           "     Updated Breath Weapon save from 17 to 16\r\n"
                           "     Updated Spell save from 17 to 16\r\n") +
                       expected;
        }
        EXPECT_EQ(report, expected) << t.experience;
    }
}

TEST_F(Levels, LevelsBeyondTheTable) {
    struct Case {
        int experience;
        int level;
        int nextExp;
    };
    // Below the first level's experience gives 20. At 19 the next level is the
    // table's 20th; at 20 it is 250,000 more, as each level past 20 costs a fighter.
    const Case cases[] = {{-5, 20, 3250000},
                          {2750000, 19, 3000000},
                          {3000000, 20, 3250000},
                          {99000000, 20, 3250000},
                          {1, 1, 2000}};
    for (const Case& t : cases) {
        auto c = Character(kFighter, 1);
        c->nExperience1 = t.experience;
        c->Level();
        EXPECT_EQ(c->nLevel1, t.level) << t.experience;
        EXPECT_EQ(c->nExpForNextLevel1, t.nextExp) << t.experience;
        // The next level is always above the experience of the level reached.
        if (t.experience >= 0)
            EXPECT_GT(c->nExpForNextLevel1, std::min(t.experience, 3000000)) << t.experience;
    }
}

TEST_F(Levels, NextLevelExperiencePastTwentyForEveryLevelsTable) {
    // The experience of level 20 and of each level past it, per levels table.
    struct Case {
        int classId;
        int atTwenty;
        int perLevel;
    };
    const Case cases[] = {{kFighter, 3000000, 250000}, {kPaladin, 3600000, 300000},
                          {kMage, 3750000, 375000},    {kPriest, 2700000, 225000},
                          {kDruid, 5500000, 500000},   {kThief, 2200000, 220000}};
    for (const Case& t : cases) {
        auto c = Character(t.classId, 1);
        c->nExperience1 = t.atTwenty - 1;
        c->Level();
        EXPECT_EQ(c->nLevel1, 19) << t.classId;
        EXPECT_EQ(c->nExpForNextLevel1, t.atTwenty) << t.classId;
        c->nExperience1 = t.atTwenty;
        c->Level();
        EXPECT_EQ(c->nLevel1, 20) << t.classId;
        EXPECT_EQ(c->nExpForNextLevel1, t.atTwenty + t.perLevel) << t.classId;
    }
}

TEST_F(Levels, ALevelsTableWithoutThePerLevelColumnStaysAtItsLastLevel) {
    UseScratchData();
    QStringList rows = {QStringLiteral("3"),
                        QStringLiteral("\"Level\",\"Experience\",\"Hit Dice\"")};
    for (int level = 1; level <= 20; ++level)
        rows << QStringLiteral("\"%1\",\"%2\",\"1d10\"").arg(level).arg((level - 1) * 1000);
    WriteTable(QStringLiteral("WorriorLevels.DAT"), rows);
    auto c = Character(kFighter, 1);
    c->nExperience1 = 19000;
    c->Level();
    EXPECT_EQ(c->nLevel1, 20);
    EXPECT_EQ(c->nExpForNextLevel1, 19000);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

TEST_F(Levels, SpellPointsOfCasters) {
    struct Case {
        int classId;
        int experience;
        int intelligence;
        int wisdom;
        int level;
        int spellPoints;
    };
    const Case cases[] = {
        {kMage, 20000, 16, 10, 5, 22 + 4},   // mage table plus the Intelligence bonus
        {kMage, 0, 9, 18, 1, 2},             // no bonus below 13
        {kPriest, 13000, 10, 15, 5, 24 + 8}, // priest table plus the Wisdom bonus
        {kFighter, 20000, 18, 18, 5, 0},
    };
    for (const Case& t : cases) {
        auto c = Character(t.classId, 1);
        c->nExperience1 = t.experience;
        c->nInt = t.intelligence;
        c->nWis = t.wisdom;
        const QString report = c->Level();
        EXPECT_EQ(c->nLevel1, t.level);
        EXPECT_EQ(c->nMaxSP, t.spellPoints);
        EXPECT_EQ(
            report.contains(
                QStringLiteral("     Spell Points updated from 0 to %1\r\n").arg(t.spellPoints)),
            t.spellPoints != 0);
    }
}

TEST_F(Levels, AClassWithBothSpellKindsGetsBoth) {
    AddClass(30, "Mystic", "Wizard", "MageSaves.DAT", "MageLevels.DAT", true, true, "Wizard, ");
    auto c = Character(30, 1);
    c->nExperience1 = 20000;
    c->nInt = 14;
    c->nWis = 14;
    c->Level();
    EXPECT_EQ(c->nMaxSP, (22 + 2) + (24 + 4));
}

TEST_F(Levels, SpellProgressionsOfPaladinsRangersBardsAndSpecialists) {
    // A spell costs two points per spell level. Wisdom 18 and Intelligence 18
    // show which bonus each class takes: paladins and rangers take none.
    struct Case {
        int classId;
        int experience;
        int level;
        int spellPoints;
    };
    const Case cases[] = {
        {kPaladin, 0, 1, 0},
        {kPaladin, 150000, 8, 0},         // paladins cast from 9th level
        {kPaladin, 300000, 9, 2},         // one 1st-level spell
        {kPaladin, 600000, 10, 4},        // two
        {kPaladin, 3600000, 20, 60},      // 3 3 3 3
        {kRanger, 75000, 7, 0},           // rangers cast from 8th level
        {kRanger, 150000, 8, 2},          // one 1st-level spell
        {kRanger, 3600000, 20, 36},       // 3 3 3, as at 16th
        {kBard, 0, 1, 0 + 6},             // a 1st-level bard has no spells, only the bonus
        {kBard, 1250, 2, 2 + 6},          // one 1st-level spell
        {kBard, 2200000, 20, 156 + 6},    // 4 4 4 4 4 3
        {kIllusionist, 0, 1, 4 + 6},      // a specialist's extra 1st-level spell
        {kIllusionist, 20000, 5, 34 + 6}, // 5 3 2 against a mage's 4 2 1
        {kMage, 20000, 5, 22 + 6},
    };
    for (const Case& t : cases) {
        auto c = Character(t.classId, 1);
        c->nExperience1 = t.experience;
        c->nInt = 18;
        c->nWis = 18;
        c->Level();
        EXPECT_EQ(c->nLevel1, t.level) << t.classId << " at " << t.experience;
        EXPECT_EQ(c->nMaxSP, t.spellPoints) << t.classId << " at " << t.experience;
    }
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

TEST_F(Levels, DualClassTakesTheBetterSaveAndAlwaysReportsTheSecondClass) {
    auto c = SettledFighter(Character(kFighter, 1));
    c->nClassID2 = kMage;
    c->nLevel2 = 1;
    c->nExpForNextLevel2 = 2500;
    const QString report = c->Level();
    // Warrior 1-2: 14 16 15 17 17; Wizard 0-5: 14 11 13 15 12.
    EXPECT_EQ(c->nDeath, 14);
    EXPECT_EQ(c->nRod, 11);
    EXPECT_EQ(c->nPoly, 13);
    EXPECT_EQ(c->nBreath, 15);
    EXPECT_EQ(c->nSpell, 12);
    // The mage's points count; the fighter has none to take them away.
    EXPECT_EQ(c->nMaxSP, 2);
    EXPECT_TRUE(report.endsWith(
        QStringLiteral("Secondary Class: \r\n     Spell Points updated from 0 to 2\r\n")))
        << report.toStdString();
    EXPECT_TRUE(report.startsWith(
        QStringLiteral("General: \r\n     Updated Rod, Staff, Wand save from 16 to 11\r\n")));

    // Even with nothing left to change the second class's section stays.
    EXPECT_EQ(c->Level(), QStringLiteral("Secondary Class: \r\n"));
}

TEST_F(Levels, ASingleClassSaveIsNeverAboveTwenty) {
    UseScratchData();
    WriteTable(QStringLiteral("OddSaves.DAT"),
               {QStringLiteral("6"), QStringLiteral("Level,Death,Rod,Poly,Breath,Spell"),
                QStringLiteral("1-20,22,21,20,19,18")},
               true);
    AddClass(50, "Odd", "Warrior", "OddSaves.DAT", "WorriorLevels.DAT", false, false, "");
    auto c = Character(50, 1);
    c->Level();
    EXPECT_EQ(QList<int>({c->nDeath, c->nRod, c->nPoly, c->nBreath, c->nSpell}),
              QList<int>({20, 20, 20, 19, 18}));
}

TEST_F(Levels, AMissingClassChangesNothing) {
    auto c = Character(77, 3);
    c->nExperience1 = 99999;
    EXPECT_EQ(c->Level(), QString());
    EXPECT_EQ(c->nLevel1, 3);
    EXPECT_EQ(c->nDeath, 10);
}

} // namespace
