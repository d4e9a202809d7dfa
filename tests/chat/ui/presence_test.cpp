// Presence between copies as one copy sees it: the own typing announcements,
// the typing marks of another player in the connection list and the rooms'
// participant lists, and the room handshake (join, invitation, leave).
#include "chat/ui/roomhandshake.h"
#include "core/openwindows.h"
#include "network/chathooks.h"
#include "network/messagecodes.h"
#include "network/ui/frmconnectstatus.h"
#include "platform/widgets/tesklistcontrol.h"
#include "tests/chat/ui/chatroomfixture.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

namespace {

using namespace veld::codes;

// A text that isn't in the box gives found as false and bold as false too. A test that waits for
// "not bold" therefore needs to know first that the name is there.
struct Look {
    bool found = false;
    bool bold = false;
    QColor color;
};

// How the text stands in the box (its first occurrence).
Look LookOf(const TeskRichTextBox& box, const QString& text) {
    const QTextCursor hit = box.document()->find(text);
    if (hit.isNull())
        return {};
    QTextCursor inside(box.document());
    // A cursor reports the format of the character before it. For a name starting at position 10
    // the cursor goes to 11 and so reads the name's first letter, not what stands in front of it.
    inside.setPosition(hit.selectionStart() + 1);
    const QTextCharFormat f = inside.charFormat();
    // A text with no foreground of its own gives the default brush, whose color is black, so
    // unmarked names compare equal to QColor(0, 0, 0).
    return {true, f.fontWeight() >= QFont::Bold, f.foreground().color()};
}

// Messages from the other copy reach the connection window's handler through the fixture's
// network, while most tests call the receiving functions directly and can check the result at
// once. The marks are then read back from the rich text of the lists.
class PresenceTest : public ChatRoomTest {
protected:
    void SetUp() override {
        ChatRoomTest::SetUp();
        veld::InstallChatRoomHooks();
        zedNumber = other->MyNumber();
        zed = GlobalFunctions::GetPlayer(zedNumber);
        zed->sName = QStringLiteral("Zed");
        zed->nNumber = zedNumber;
        zed->sUnique = u'#' + QString::number(zedNumber);
        status = &veld::ConnectStatusWindow();
        // The typing mark is put on a line of this list, so Zed needs one here, in the longer form
        // of his name that the tests search for.
        status->AddPlayerLine(zed->PlayerName(true));
        // The window brings its own network control; this copy speaks through the fixture's.
        MsgHandling::SetNetwork(net.get());
        QObject::connect(net.get(), &TeskNetwork::MessageReceived, status.data(),
                         &frmConnectStatus::fNet_MessageReceived);
        // Both delays are globals in milliseconds. They are set again for each test, so a test may
        // change them without touching the next.
        g_nYouTypeDelay = 2000;
        g_nTheyListenDelay = 3000;
    }
    void TearDown() override {
        // The base fixture doesn't know this window, so it is deleted here, before the rooms and
        // the network go.
        delete status.data();
        veld::Chat() = {};
        ChatRoomTest::TearDown();
    }

    // Zed as a participant of the room.
    void ZedJoins(frmChatRoom_3_0_0& room) {
        // Calls the handler directly instead of sending a message, so the room's lists are already
        // up to date when this returns.
        MsgHandling::ReceivedChatJoin(room.ChatRoomName(), static_cast<std::int16_t>(zedNumber));
    }

    std::int32_t zedNumber = 0;
    QPointer<frmConnectStatus> status;
};

TEST_F(PresenceTest, FiveSecondsOfTypingAnnounceFourTimesAndSendingSaysStopped) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    QElapsedTimer clock;
    clock.start();
    QString typed;
    // Around 25 texts are set in five seconds, one every 200 ms, yet only four announcements are
    // expected: the delay of 2000 ms sets the pace, not the keystrokes. The waits also run the
    // event loop, which the timers need.
    while (clock.elapsed() < 5000) {
        typed += u'a';
        room->rtbSendString->SetText(typed);
        QTest::qWait(200);
    }
    // An announcement may still follow the last text, so the count is taken only after the
    // repeating has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->Typing().Repeating(); }, 6000));
    const auto typing = HeardWithCode(kHasTyped);
    ASSERT_EQ(typing.size(), 4);
    for (const NetMessage& m : typing) {
        EXPECT_EQ(m.Value(1).toInt(), g_nMyPlayerNumber);
        EXPECT_EQ(m.Value(2), QStringLiteral("Tavern"));
    }
    Say(*room, QStringLiteral("done"));
    // Only the stop is counted, because Say puts a new text into the box before it sends and that
    // is typing too.
    EXPECT_EQ(HeardWithCode(kStoppedTyping).size(), 1);
}

TEST_F(PresenceTest, WithoutBroadcastNothingIsAnnouncedButSendingStillSaysStopped) {
    g_bBroadcastTyping = false;
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->rtbSendString->SetText(QStringLiteral("quiet"));
    Say(*room, QStringLiteral("quiet"));
    // Heard waits for a marker sent after everything else, so an empty list means that nothing was
    // announced, not that it is still on its way.
    EXPECT_TRUE(HeardWithCode(kHasTyped).isEmpty());
    EXPECT_EQ(HeardWithCode(kStoppedTyping).size(), 1);
}

TEST_F(PresenceTest, TypingMarksTheNameBoldRedElsewhereAndTheHoldClearsIt) {
    // Short enough for the mark to run out well within the three seconds waited below.
    g_nTheyListenDelay = 400;
    frmChatRoom_3_0_0* tavern = Open(QStringLiteral("Tavern"));
    frmChatRoom_3_0_0* camp = Open(QStringLiteral("Camp"));
    ZedJoins(*tavern);
    ZedJoins(*camp);
    // The rooms list a player by the short form of the name and the connection window by the long
    // one, so each list is searched with its own.
    const QString line = zed->PlayerName(false);
    const QString listLine = zed->PlayerName(true);

    status->ReceivedIncomingTypeing(static_cast<std::int16_t>(zedNumber), QStringLiteral("Tavern"));
    // Read straight after the call, with no event loop in between, so the 400 ms hold can't end
    // before the looks are taken.
    Look here = LookOf(*tavern->rtbPlayers, line);
    Look there = LookOf(*camp->rtbPlayers, line);
    ASSERT_TRUE(here.found && there.found);
    EXPECT_TRUE(here.bold);
    EXPECT_EQ(here.color, QColor(0, 0, 0));
    EXPECT_TRUE(there.bold);
    // Red tells the user of Camp that Zed is typing somewhere else; in Tavern, where he types, his
    // name is bold but stays black.
    EXPECT_EQ(there.color, QColor(250, 0, 0));
    EXPECT_TRUE(LookOf(*status->rtbPlayers, listLine).bold);

    // One announcement holds the mark for one period, then it goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !LookOf(*tavern->rtbPlayers, line).bold; }, 3000));
    // Nothing more is waited for here: the end of the one hold has to clear the marks in both
    // rooms and in the connection window together.
    EXPECT_FALSE(LookOf(*camp->rtbPlayers, line).bold);
    EXPECT_EQ(LookOf(*camp->rtbPlayers, line).color, QColor(0, 0, 0));
    EXPECT_FALSE(LookOf(*status->rtbPlayers, listLine).bold);
}

TEST_F(PresenceTest, AnInstantMessageTypistIsRedInEveryRoomAndASentLineClearsAtOnce) {
    g_nTheyListenDelay = 60000; // only the stop can clear the mark in time
    frmChatRoom_3_0_0* tavern = Open(QStringLiteral("Tavern"));
    ZedJoins(*tavern);
    const QString line = zed->PlayerName(false);
    // The name given is not that of an open room, so each room takes the typing as going on
    // elsewhere and shows it in red.
    status->ReceivedIncomingTypeing(static_cast<std::int16_t>(zedNumber),
                                    QStringLiteral("MessageWindow"));
    EXPECT_EQ(LookOf(*tavern->rtbPlayers, line).color, QColor(250, 0, 0));
    // Zed's copy says he sent: the dispatcher hands it on here.
    NetMessage stopped(kStoppedTyping, {QString::number(zedNumber)});
    // This one does travel over the network and through the window's handler, so the result has to
    // be waited for. Five seconds is far below the hold of 60, which rules out the timer as the
    // cause.
    other->SendMessage(stopped);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !LookOf(*tavern->rtbPlayers, line).bold; }, 5000));
}

TEST_F(PresenceTest, AJoinMovesThePlayerOnceAnswersOnceAndWritesTheNotice) {
    frmChatRoom_3_0_0* tavern = Open(QStringLiteral("Tavern"));
    frmChatRoom_3_0_0* camp = Open(QStringLiteral("Camp"));
    const QString key = QString::number(zedNumber);
    // The invitation lists are keyed by the player's number as text. Zed must be in the list
    // beforehand, or his absence after the join would prove nothing.
    ASSERT_GE(tavern->lstInvites().IndexOfKey(key), 0);
    ZedJoins(*tavern);
    ZedJoins(*tavern); // his copy's answer to ours finds him moved
    EXPECT_LT(tavern->lstInvites().IndexOfKey(key), 0);
    // The move concerns the joined room alone: in Camp he can still be invited.
    EXPECT_GE(camp->lstInvites().IndexOfKey(key), 0);
    EXPECT_TRUE(tavern->rtbPlayers->Text().contains(zed->PlayerName(false)));
    EXPECT_FALSE(camp->rtbPlayers->Text().contains(zed->PlayerName(false)));
    EXPECT_EQ(Lines(*tavern).count(QStringLiteral("<Player Zed Has Joined The Chat Room>")), 1);
    const auto answers = HeardWithCode(kJoinChat);
    // Two joins bring one answer. If each join were answered, two copies would go on answering one
    // another without end.
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].Value(1), QStringLiteral("Tavern"));
    EXPECT_EQ(answers[0].Value(2).toInt(), g_nMyPlayerNumber);
}

TEST_F(PresenceTest, ALeaveMovesThePlayerBackAndWritesTheNotice) {
    frmChatRoom_3_0_0* tavern = Open(QStringLiteral("Tavern"));
    ZedJoins(*tavern);
    // Starts Zed's typing timer, so that the check at the end can tell whether leaving stops it.
    status->ReceivedIncomingTypeing(static_cast<std::int16_t>(zedNumber), QStringLiteral("Tavern"));
    MsgHandling::ReceivedChatQuit(QStringLiteral("Tavern"), static_cast<std::int16_t>(zedNumber));
    MsgHandling::ReceivedChatQuit(QStringLiteral("Tavern"), static_cast<std::int16_t>(zedNumber));
    EXPECT_FALSE(tavern->rtbPlayers->Text().contains(zed->PlayerName(false)));
    int entries = 0;
    // Entries are counted one by one, since a search by key would find the first and hide a
    // duplicate left by the second leave.
    for (int i = 0; i < tavern->lstInvites().ListCount(); ++i)
        entries += tavern->lstInvites().ItemKey(i) == QString::number(zedNumber);
    EXPECT_EQ(entries, 1);
    // The list entry is put back only once, but the notice is written for each leave received,
    // unlike the notice of a repeated join.
    EXPECT_EQ(Lines(*tavern).count(QStringLiteral("<Player Zed Has Left The Chat Room>")), 2);
    EXPECT_FALSE(status->Typing().TypeTimer(zedNumber).isActive());
}

TEST_F(PresenceTest, InviteSendsOnePerPickedPlayerAndNothingWithoutPicks) {
    frmChatRoom_3_0_0* tavern = Open(QStringLiteral("Tavern"));
    tavern->cmdInvite->click();
    EXPECT_TRUE(HeardWithCode(kInviteToChat).isEmpty());
    tavern->lstInviteList->SetSelectedByKey(QString::number(zedNumber), true);
    tavern->cmdInvite->click();
    tavern->cmdInvite->click(); // the pick stays
    const auto invites = HeardWithCode(kInviteToChat);
    ASSERT_EQ(invites.size(), 2);
    // The first value is the number of the player invited and the second the room. In a join
    // message the room comes first.
    EXPECT_EQ(invites[0].Value(1).toInt(), zedNumber);
    EXPECT_EQ(invites[0].Value(2), QStringLiteral("Tavern"));
}

TEST_F(PresenceTest, AnInvitationAsksAndOpensTheRoomOnYesOnly) {
    // The answer has to be queued first, because the question is asked and answered within the
    // call that follows.
    dialogs->QueueMsgBox(veld::vbNo);
    MsgHandling::ReceivedChatInvite(QStringLiteral("Den"));
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Chat Invitation Received"));
    EXPECT_EQ(dialogs->asked()[0].prompt,
              QStringLiteral("You have been invited to a new chat room.\nDo you wish to join "
                             "the new chat room?"));
    EXPECT_TRUE(veld::OpenWindows<frmChatRoom_3_0_0>(veld::kFrmChatRoom).isEmpty());
    EXPECT_TRUE(HeardWithCode(kJoinChat).isEmpty());

    dialogs->QueueMsgBox(veld::vbYes);
    MsgHandling::ReceivedChatInvite(QStringLiteral("Den"));
    const auto open = veld::OpenWindows<frmChatRoom_3_0_0>(veld::kFrmChatRoom);
    ASSERT_EQ(open.size(), 1);
    // The handler opened this room, not Open, so it is listed by hand for TearDown to close.
    rooms << open[0];
    EXPECT_EQ(open[0]->ChatRoomName(), QStringLiteral("Den"));
    const auto joins = HeardWithCode(kJoinChat);
    // The heard messages add up over the test, so this one join also confirms that the refused
    // invitation sent none.
    ASSERT_EQ(joins.size(), 1);
    EXPECT_EQ(joins[0].Value(1), QStringLiteral("Den"));

    // Invited again to a room already open: it comes forward, nothing is asked.
    MsgHandling::ReceivedChatInvite(QStringLiteral("Den"));
    // Still the two questions from before, one for the refused and one for the accepted
    // invitation.
    EXPECT_EQ(dialogs->asked().size(), 2u);
    EXPECT_EQ(veld::OpenWindows<frmChatRoom_3_0_0>(veld::kFrmChatRoom).size(), 1);
}

} // namespace
