// The minion combat AI: strength scores, target choice by each rule with ties,
// and the move and attack messages of a turn (captured from the sender).

#include "core/messagesender.h"
#include "tests/characters/rulesfixture.h"

#include <gtest/gtest.h>

namespace {

class MinionAI : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        veld::SetMessageSender([this](const QString& code, const QStringList& values) {
            m_sent << code + u' ' + values.join(u'|');
        });
    }
    void TearDown() override {
        veld::SetMessageSender({});
        RulesTest::TearDown();
    }

    std::shared_ptr<clsCharacter> Fighter(const char* name, bool minion, int x, int y) {
        auto c = Character(kFighter, 1);
        c->sName = QString::fromUtf8(name);
        c->sGUID = QString::fromUtf8(name);
        c->bWillAttackParty = minion;
        c->nX = x;
        c->nY = y;
        return c;
    }

    QStringList m_sent;
};

TEST_F(MinionAI, StrengthScore) {
    auto c = Character(kFighter, 3);
    c->nCombatACBonus = 5; // armour class 5
    c->nStr = 16;
    c->nHP = 20;
    EXPECT_EQ(c->AI_EvalStrength(), 300 + 50 + 16 + 20);
    c->nLevel2 = 4;
    EXPECT_EQ(c->AI_EvalStrength(), 350 + 50 + 16 + 20);
    c->nLevel2 = 5;
    EXPECT_EQ(c->AI_EvalStrength(), 400 + 50 + 16 + 20);
}

TEST_F(MinionAI, TargetChoiceByEachRuleWithTies) {
    auto orc = Fighter("Orc", true, 0, 0);
    // Players' characters first, then minions, as the turn gathers them.
    auto near1 = Fighter("Near1", false, 30, 40); // 50 away
    auto near2 = Fighter("Near2", false, -50, 0); // 50 away, later
    auto far = Fighter("Far", false, 300, 0);
    auto ally = Fighter("Ally", true, 1, 0);     // same side
    auto selfCopy = Fighter("Orc", false, 2, 0); // same GUID
    near1->nHP = 10;
    near2->nHP = 30;
    far->nHP = 10; // ties near1 for weakest
    near1->nSP = 5;
    near2->nSP = 9;
    far->nSP = 9; // ties near2 for most spell points
    const std::vector<std::shared_ptr<clsCharacter>> all = {selfCopy, near1, near2, far, ally, orc};

    struct Case {
        int choice;
        const char* expected;
    };
    const Case cases[] = {{0, "Near1"}, {1, "Near1"}, {2, "Near2"}, {3, "Near2"}, {7, "Near2"}};
    for (const Case& t : cases) {
        orc->nTargetChoice = t.choice;
        const auto target = orc->AI_SelectCombatTarget(all);
        ASSERT_TRUE(target) << t.choice;
        EXPECT_EQ(target->sName, QString::fromUtf8(t.expected)) << t.choice;
    }

    // A player's view is the other way round: the minions are its candidates.
    far->nTargetChoice = 0;
    EXPECT_EQ(far->AI_SelectCombatTarget(all), ally);

    orc->bCombatAIOn = false;
    EXPECT_EQ(orc->AI_SelectCombatTarget(all), nullptr);
    orc->bCombatAIOn = true;
    EXPECT_EQ(orc->AI_SelectCombatTarget({ally, orc}), nullptr);
}

TEST_F(MinionAI, MovesTowardItsTargetAndAttacks) {
    struct Case {
        bool ranged;
        int targetFeet;
        int endX;
        bool moves;
    };
    // Two map units make one foot; the target stands to the right (+x).
    const Case cases[] = {
        {false, 100, 194, true}, // 97 feet: stops 3 feet short
        {false, 400, 300, true}, // at most 150 feet a turn
        {false, 2, 0, false},    // close enough: no move
        {true, 120, 0, false},   // a ranged minion keeps its distance
        {true, 200, 100, true},
    };
    for (const Case& t : cases) {
        auto orc = Fighter("Orc", true, 0, 0);
        orc->nDirection = 1; // already facing the target
        auto hero = Fighter("Hero", false, 2 * t.targetFeet, 0);
        orc->bRangedCombat = t.ranged;
        m_sent.clear();
        Rolls({D20(12), Face(6, 10)});
        orc->AI_Attack(*hero, 2, 1);
        EXPECT_EQ(orc->nX, t.endX) << t.targetFeet;
        EXPECT_EQ(orc->nY, 0);
        QStringList expected;
        if (t.moves)
            expected << QStringLiteral(
                            "<UpdateBMPeiceCode É> Orc|BM_Token_Normal.bmp|1|%1|0|Normal")
                            .arg(t.endX);
        // THAC0 20 against a d20 of 12 hits armour class 8; 1D10 shows 6.
        expected << QStringLiteral("<WhenMinionsAttackCode »> Orc|Hero|6|8| Attacks ");
        EXPECT_EQ(m_sent, expected) << t.targetFeet;
    }
}

TEST_F(MinionAI, FacingFollowsTheTargetsSide) {
    struct Case {
        int x;
        int y;
        int direction;
    };
    const Case cases[] = {{0, -4, 0}, {4, 0, 1}, {0, 4, 2}, {-4, 0, 3}, {4, -3, 1}, {-3, 4, 2}};
    for (const Case& t : cases) {
        auto orc = Fighter("Orc", true, 0, 0);
        orc->nDirection = 5; // none of the four: every turn sends its facing
        auto hero = Fighter("Hero", false, t.x, t.y);
        m_sent.clear();
        orc->AI_Attack(*hero, 1, 1);
        EXPECT_EQ(orc->nDirection, t.direction) << t.x << "," << t.y;
        ASSERT_FALSE(m_sent.isEmpty());
        EXPECT_TRUE(m_sent.first().startsWith(
            QStringLiteral("<UpdateBMPeiceCode É> Orc|BM_Token_Normal.bmp|%1|").arg(t.direction)));
    }
}

TEST_F(MinionAI, BothWeaponsAttackWeaponOneFirst) {
    auto orc = Fighter("Orc", true, 0, 0);
    auto hero = Fighter("Hero", false, 3, 0); // within reach: no move
    orc->nDirection = 1;
    orc->nCombatNumOfAttacks1 = 2;
    orc->nCombatNumOfAttacks2 = 1;
    orc->nCombatNumOfAttacksEvery2 = 1;
    orc->nCombatNumDice2 = 1;
    orc->nCombatDice2 = 4;
    orc->SetAttackText2(QStringLiteral(" Bites "));
    Rolls({D20(10), Face(1, 10), D20(11), Face(2, 10), D20(2), Face(3, 4)});
    orc->AI_Attack(*hero, 1, 1);
    EXPECT_EQ(m_sent,
              QStringList({QStringLiteral("<WhenMinionsAttackCode »> Orc|Hero|1|10| Attacks "),
                           QStringLiteral("<WhenMinionsAttackCode »> Orc|Hero|2|9| Attacks "),
                           QStringLiteral("<WhenMinionsAttackCode »> Orc|Hero|3|18| Bites ")}));
}

TEST_F(MinionAI, AZeroScaleEndsTheTurnUnsent) {
    auto orc = Fighter("Orc", true, 0, 0);
    auto hero = Fighter("Hero", false, 40, 0);
    orc->AI_Attack(*hero, 0, 1);
    EXPECT_TRUE(m_sent.isEmpty());
    EXPECT_EQ(orc->nX, 0);
    EXPECT_TRUE(
        errorLines().last().endsWith(QStringLiteral("clsCharacter.AI_Attack.Division by zero")));
}

} // namespace
