/*
 * Exercises the DM's combat controls: button states, the monsters' initiative, the tally of
 * acknowledgements and the turn in which minions move and attack. The first groups call functions
 * or a local object directly. The minion tests use a session fixture: they set up characters and
 * minions, clear the recorded messages so that setup does not count, run the turn and inspect what
 * was sent.
 */
#include "dmtools/dmcontrol.h"
#include "sessionfixture.h"

#include "network/messagecodes.h"
#include "platform/random.h"
#include "platform/teskerrorhandler.h"
#include "tests/support/raised.h"

using namespace veld;

TEST(CombatTracking, ButtonsFollowTheRoundAndTheBattleMap) {
    // Round -1 means no combat, while round 0 already counts as combat. The minion buttons need a
    // running combat and a map together: round 3 without a map still enables the end of the round,
    // but not the minions.
    const struct {
        int round;
        bool map;
        const char* caption;
        bool endRound, minions;
    } cases[] = {
        {-1, false, "Begin Combat", false, false}, {-1, true, "Begin Combat", false, false},
        {3, true, "End Combat", true, true},       {3, false, "End Combat", true, false},
        {0, true, "End Combat", true, true},
    };
    for (const auto& c : cases) {
        const dm::CombatButtons b = dm::TrackingFor(c.round, c.map);
        EXPECT_EQ(b.beginCaption, QString::fromLatin1(c.caption)) << c.round;
        EXPECT_EQ(b.endRoundEnabled, c.endRound) << c.round;
        EXPECT_EQ(b.minionButtonsEnabled, c.minions) << c.round << c.map;
    }
}

TEST(CombatTracking, MonstersInitiativeRunsFromOneToTen) {
    for (int roll : {0, 99, 50}) {
        // A fixed source replaces the random one for each pass, so the bounds are tested with
        // chosen rolls rather than by chance.
        ScopedRandom fixed(std::make_unique<FixedRolls>(std::initializer_list<int>{roll}));
        const int initiative = dm::RollMonstersInitiative();
        EXPECT_GE(initiative, 1);
        EXPECT_LE(initiative, 10);
    }
}

// The number is joined on without a separator, so any blank between them has to belong to the
// question, as in "Beginning of Round ".
TEST(Acknowledgements, QuestionTakesTheAutoNumberUnlessNone) {
    EXPECT_EQ(dm::AckQuestion(QStringLiteral("Beginning of Round "), QStringLiteral("4")),
              QStringLiteral("Beginning of Round 4"));
    EXPECT_EQ(dm::AckQuestion(QStringLiteral("Are you still here?"), QStringLiteral("1")),
              QStringLiteral("Are you still here?1"));
    EXPECT_EQ(dm::AckQuestion(QStringLiteral("Time to begin Play"), QStringLiteral("15")),
              QStringLiteral("Time to begin Play15"));
    EXPECT_EQ(dm::AckQuestion(QStringLiteral("Wakup Test"), QStringLiteral("None")),
              QStringLiteral("Wakup Test"));
}

// The second argument is the DM's number. With player 1 left out as the DM and player 3 for lack
// of a name, two of the four count, and the last reply turns the tally into "All Have" instead of
// "2 / 2".
TEST(Acknowledgements, TallyLeavesOutTheDMAndUnnamedPlayersSoAllHaveIsReached) {
    const QList<dm::TallyPlayer> players = {{1, QStringLiteral("Dee Em")},
                                            {2, QStringLiteral("Ann")},
                                            {3, QString()},
                                            {12, QStringLiteral("Bo")}};
    dm::AckReplies replies;
    EXPECT_EQ(replies.Tally(players, 1), QStringLiteral("0 / 2"));
    // Player numbers are padded to two digits, so 2 is shown as 02.
    EXPECT_EQ(replies.Outstanding(players, 1),
              (QStringList{QStringLiteral("(02)  Ann"), QStringLiteral("(12)  Bo")}));
    replies.Mark(2);
    replies.Mark(2); // a second reply counts once
    EXPECT_EQ(replies.Tally(players, 1), QStringLiteral("1 / 2"));
    replies.Mark(12);
    EXPECT_EQ(replies.Tally(players, 1), QStringLiteral("All Have"));
    EXPECT_TRUE(replies.Outstanding(players, 1).isEmpty());
    // Clearing drops the marks of both players, so one object can serve request after request.
    replies.Clear();
    EXPECT_EQ(replies.Tally(players, 1), QStringLiteral("0 / 2"));
}

TEST(Acknowledgements, RepliesOutsideTheMarksAreRefused) {
    dm::AckReplies replies;
    // Marks run from 0 to 100, so -1 and 101 are the nearest numbers outside.
    for (int who : {-1, 101, 32767})
        EXPECT_EQ(Raised([&] { replies.Mark(who); }), -1L) << who;
    replies.Mark(0);
    replies.Mark(100);
    // Number 7 belongs to neither player, so nobody is left out as the DM and both end marks must
    // count.
    EXPECT_EQ(replies.Tally({{0, QStringLiteral("A")}, {100, QStringLiteral("B")}}, 7),
              QStringLiteral("All Have"));
}

class MinionsTurn : public SessionTest {};

TEST_F(MinionsTurn, AnAIMinionOnTheMapMovesTowardItsTargetAndAttacks) {
    const auto hero = Character(QStringLiteral("Hero"), 2);
    // One foot is 218 units here: the hero stands 40 feet out at 8720, and the orc should stop at
    // 37 feet, 8066.
    hero->nX = 218 * 40;
    hero->nY = 0;
    Player(2, QStringLiteral("Ann"))->AddCharacter(hero);
    const auto orc = Minion(QStringLiteral("Orc"), 1);
    // Two attacks must give two attack messages but still only one move.
    orc->nCombatNumOfAttacks1 = 2;
    sent.clear();

    GlobalFunctions::MinionsTakeTurn(218);

    const auto moves = SentWith(codes::kUpdateBMPeice);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].values.value(0), orc->sGUID);
    EXPECT_EQ(moves[0].values.value(5), QStringLiteral("Normal"));
    EXPECT_EQ(orc->nX, 218 * 37); // three feet short of the target
    const auto attacks = SentWith(codes::kWhenMinionsAttack);
    ASSERT_EQ(attacks.size(), 2u);
    EXPECT_EQ(attacks[0].values.value(0), orc->sGUID);
    EXPECT_EQ(attacks[0].values.value(1), hero->sGUID);
}

// The hero is a possible target throughout the first part, so the silence comes from the minions
// themselves: one has its AI off and two are in a state other than "Normal".
TEST_F(MinionsTurn, IdleMinionsTheDMAndOwnSideAreLeftAlone) {
    const auto hero = Character(QStringLiteral("Hero"), 2);
    Player(2, QStringLiteral("Ann"))->AddCharacter(hero);
    const auto off = Minion(QStringLiteral("Off"), 1);
    off->bCombatAIOn = false;
    const auto waiting = Minion(QStringLiteral("Waiting"), 1);
    waiting->sState = QStringLiteral("UnUsed");
    const auto lower = Minion(QStringLiteral("Lower"), 1);
    lower->sState = QStringLiteral("normal"); // the state is compared exactly
    sent.clear();
    GlobalFunctions::MinionsTakeTurn(218);
    EXPECT_TRUE(sent.empty());

    // The DM's pseudo-character is never a target, even on the other side.
    g_colPlayers.Clear();
    // With the players cleared the hero is gone, so a message now would mean that the
    // pseudo-character had been picked.
    auto pseudo = std::make_shared<clsCharacter>();
    pseudo->sGUID = kDMMinionGUID;
    pseudo->bWillAttackParty = false;
    GlobalFunctions::AddMinion(pseudo, false);
    Minion(QStringLiteral("Goblin"), 2); // another player's minion acts too
    sent.clear();
    GlobalFunctions::MinionsTakeTurn(218);
    EXPECT_TRUE(sent.empty());
}

TEST_F(MinionsTurn, AScaleOfZeroSendsNothingAndLogsEachMinionWithATarget) {
    Player(2, QStringLiteral("Ann"))->AddCharacter(Character(QStringLiteral("Hero"), 2));
    Minion(QStringLiteral("Orc"), 1);
    Minion(QStringLiteral("Gob"), 1);
    sent.clear();
    // The counters are not part of the fixture, so errors handled earlier could otherwise add to
    // the two expected below.
    TeskErrorHandler::ResetCounters();
    GlobalFunctions::MinionsTakeTurn(0);
    EXPECT_TRUE(sent.empty());
    // One error for each of the two minions: a failure on the first does not keep the second from
    // its turn.
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 2);
}

TEST_F(MinionsTurn, WithoutABattleMapNothingHappens) {
    Player(2, QStringLiteral("Ann"))->AddCharacter(Character(QStringLiteral("Hero"), 2));
    Minion(QStringLiteral("Orc"), 1);
    sent.clear();
    // A hero and an orc are both present; leaving out the scale is what keeps the turn silent.
    GlobalFunctions::MinionsTakeTurn();
    EXPECT_TRUE(sent.empty());
}
