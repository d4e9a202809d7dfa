// The DM control window with the real dispatcher behind it: each button's
// message comes back through the local echo and sets the window again.
#include "dmtools/dmcontrol.h"
#include "dmtools/ui/frmdmcontrol.h"
#include "tests/dmtools/sessionfixture.h"

#include "network/messagecodes.h"
#include "platform/teskerrorhandler.h"
#include "platform/widgets/tesklistcontrol.h"
#include "tests/core/fakewindows.h"
#include "tests/support/clippedtext.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace veld;

class DMControlWindow : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The acknowledgement marks are kept outside the window, so a tally left by one test would
        // count in the next unless it is cleared here.
        dm::Replies().Clear();
    }
    // The test owns the window, so it is destroyed at the end of its scope, before the fixture's
    // teardown runs.
    std::unique_ptr<frmDMControl> Open() { return std::make_unique<frmDMControl>(); }
    // Finds a stats box by its "Tag" property instead of a member name. It gives nullptr when no
    // box carries the tag, and the tests use the result at once, so a tag passed here must exist.
    QLineEdit* StatBox(frmDMControl& w, const char* tag) {
        for (auto* edit : w.fraStats->findChildren<QLineEdit*>())
            if (edit->property("Tag").toString() == QString::fromLatin1(tag))
                return edit;
        return nullptr;
    }
};

TEST_F(DMControlWindow, OutsideCombatOnlyBeginCombatIsOffered) {
    const auto w = Open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("DM Control"));
    EXPECT_EQ(w->cmdBeginCombat->text(), QStringLiteral("Begin Combat"));
    EXPECT_FALSE(w->cmdEndRound->isEnabled());
    EXPECT_FALSE(w->cmdMonstGo->isEnabled());
    EXPECT_FALSE(w->cmdEndRoundThenMonstGo->isEnabled());
    EXPECT_EQ(veldtest::ClippedTexts(w.get()), QStringList{});
}

TEST_F(DMControlWindow, OpenedInRoundThreeWithOrWithoutTheBattleMap) {
    // The round is set before the window is built, because the window takes its button states from
    // it on opening.
    g_nCombatRound = 3;
    {
        // With a round running but no battle map open, only the round button is on; the monster
        // button needs both.
        const auto w = Open();
        EXPECT_EQ(w->cmdBeginCombat->text(), QStringLiteral("End Combat"));
        EXPECT_TRUE(w->cmdEndRound->isEnabled());
        EXPECT_FALSE(w->cmdMonstGo->isEnabled());
    }
    QStringList log;
    // Declared before the second window, so the map is already there when that window sets its
    // buttons and, as locals go in reverse order, is still there when it is destroyed.
    veldtest::FakeBattleMap map(&log);
    const auto w = Open();
    EXPECT_TRUE(w->cmdEndRound->isEnabled());
    EXPECT_TRUE(w->cmdMonstGo->isEnabled());
    EXPECT_TRUE(w->cmdEndRoundThenMonstGo->isEnabled());
}

TEST_F(DMControlWindow, BeginAndEndCombatSendTheirCodesAndTheEchoSetsTheButtons) {
    const auto w = Open();
    // The checks follow without an event loop, so sending, echo and button update must all be
    // finished when click() returns.
    w->cmdBeginCombat->click();
    const auto begun = SentWith(codes::kBeginCombat);
    ASSERT_EQ(begun.size(), 1u);
    // The value may differ from run to run, so only its range of 1 to 10 is checked. A missing or
    // non-numeric value gives 0 and fails the lower bound.
    const int initiative = begun[0].values.value(0).toInt();
    EXPECT_GE(initiative, 1);
    EXPECT_LE(initiative, 10);
    EXPECT_EQ(g_nCombatRound, 1);
    EXPECT_EQ(w->cmdBeginCombat->text(), QStringLiteral("End Combat"));
    EXPECT_TRUE(w->cmdEndRound->isEnabled());

    w->cmdEndRound->click();
    EXPECT_EQ(SentWith(codes::kNextRound).size(), 1u);
    EXPECT_EQ(g_nCombatRound, 2);

    // The same button now ends combat, as its changed caption says. The message carries no values,
    // and the round goes from 2 to -1, the state outside combat.
    w->cmdBeginCombat->click();
    const auto ended = SentWith(codes::kEndCombat);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(ended[0].values.isEmpty());
    EXPECT_EQ(g_nCombatRound, -1);
    EXPECT_EQ(w->cmdBeginCombat->text(), QStringLiteral("Begin Combat"));
    EXPECT_FALSE(w->cmdEndRound->isEnabled());
}

TEST_F(DMControlWindow, BroadcastSendsTheTextAfterDMAndTwoBlanks) {
    const auto w = Open();
    // The first click comes with an empty box: the message is still sent and holds just the
    // prefix.
    w->cmdFMBroadcast->click();
    w->txtMessage->setPlainText(QStringLiteral("Rest now.\nAll of you."));
    w->cmdFMBroadcast->click();
    const auto sent = SentWith(codes::kBroadcast);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].values, QStringList{QStringLiteral("DM:  ")});
    EXPECT_EQ(sent[1].values, QStringList{QStringLiteral("DM:  Rest now.\nAll of you.")});
    // Sending leaves the typed text in the box.
    EXPECT_EQ(w->txtMessage->toPlainText(), QStringLiteral("Rest now.\nAll of you."));
}

TEST_F(DMControlWindow, AcknowledgementTallyReachesAllHaveWithoutTheDMsOwnEntry) {
    // Player 1 is the DM here. With three players registered the tally counts to 2, because the DM
    // does not answer the request.
    Player(1, QStringLiteral("Dee"));
    Player(2, QStringLiteral("Ann"));
    Player(3, QStringLiteral("Bo"));
    const auto w = Open();
    // The round in the request comes from the text of this box and not from the combat round, so
    // "4" becomes "Beginning of Round 4".
    w->cboRnd->setEditText(QStringLiteral("4"));
    w->cmdRndAcknoladge->click();
    const auto asked = SentWith(codes::kAckRequest);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].values, QStringList{QStringLiteral("Beginning of Round 4")});
    EXPECT_EQ(w->cboReplys->Tally(), QStringLiteral("None Have"));

    // Called directly in place of an answer arriving from player 3: one of the two counted players
    // has replied.
    w->AckReplyReceived(3);
    EXPECT_EQ(w->cboReplys->Tally(), QStringLiteral("1 / 2"));
    // The list is filled when it drops down and names those who have not answered, here player 2
    // with a two-digit number. Filling it must not overwrite the tally text.
    w->cboReplys_DropDown();
    ASSERT_EQ(w->cboReplys->count(), 1);
    EXPECT_EQ(w->cboReplys->itemText(0), QStringLiteral("(02)  Ann"));
    EXPECT_EQ(w->cboReplys->Tally(), QStringLiteral("1 / 2"));

    // A number outside the marks is refused; the tally stays.
    TeskErrorHandler::ResetCounters();
    w->AckReplyReceived(101);
    // The refusal goes through the error handler and does not leave the call as an exception. The
    // counter was reset just before, so the 1 belongs to this reply.
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    EXPECT_EQ(w->cboReplys->Tally(), QStringLiteral("1 / 2"));

    // The second of two answers turns the count into words, and nobody is left to list.
    w->AckReplyReceived(2);
    EXPECT_EQ(w->cboReplys->Tally(), QStringLiteral("All Have"));
    w->cboReplys_DropDown();
    EXPECT_EQ(w->cboReplys->count(), 0);

    // A new request starts over.
    w->cmdRndAcknoladge->click();
    EXPECT_EQ(w->cboReplys->Tally(), QStringLiteral("None Have"));
}

TEST_F(DMControlWindow, MarksOutliveTheWindow) {
    Player(2, QStringLiteral("Ann"));
    Player(3, QStringLiteral("Bo"));
    {
        const auto w = Open();
        w->cmdRndAcknoladge->click();
        w->AckReplyReceived(2);
    }
    // Ann's answer came in through the first window, which is gone. The tally can be complete
    // after Bo's answer only if the second window sees the same marks.
    const auto w = Open();
    w->AckReplyReceived(3);
    EXPECT_EQ(w->cboReplys->Tally(), QStringLiteral("All Have"));
}

TEST_F(DMControlWindow, StatsShowTheClickedCharacterAndFollowTheRegistry) {
    const auto hero = Character(QStringLiteral("Hero"), 2);
    hero->nCon = 17;
    hero->nDex = 9;
    hero->nHP = 5;
    GlobalFunctions::AddCharacter(Player(2, QStringLiteral("Ann")), hero);
    const auto w = Open();
    ASSERT_EQ(w->lstCharacterList->ListCount(), 1);
    // Setting the index stands in for the click and fills the stats boxes from the character.
    w->lstCharacterList->SetListIndex(0);
    EXPECT_EQ(StatBox(*w, "sName")->text(), QStringLiteral("Hero"));
    EXPECT_EQ(StatBox(*w, "nCon")->text(), QStringLiteral("17"));
    EXPECT_EQ(StatBox(*w, "nDex")->text(), QStringLiteral("9"));
    EXPECT_FALSE(StatBox(*w, "nHP")->isEnabled());

    // A minion registered while the window is open joins the list.
    const auto orc = Minion(QStringLiteral("Orc"), 1);
    // Set after the minion was registered but before its entry is chosen. The boxes are filled on
    // selection, so they show 4.
    orc->nCon = 4;
    ASSERT_EQ(w->lstCharacterList->ListCount(), 2);
    w->lstCharacterList->SetListIndex(1);
    EXPECT_EQ(StatBox(*w, "nCon")->text(), QStringLiteral("4"));

    // A snapshot: refreshed on request only.
    orc->nCon = 6;
    EXPECT_EQ(StatBox(*w, "nCon")->text(), QStringLiteral("4"));
    w->RefreshPlayerStats();
    EXPECT_EQ(StatBox(*w, "nCon")->text(), QStringLiteral("6"));
}
