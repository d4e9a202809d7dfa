// Private messages on one copy: the routing to the window of a pair, the
// window's own send, and lines from another copy through the dispatcher.
#include "chat/ui/frmmessage.h"
#include "chat/ui/roomhandshake.h"
#include "core/openwindows.h"
#include "network/chathooks.h"
#include "network/messagecodes.h"
#include "platform/logs.h"
#include "platform/widgets/teskcombobox.h"
#include "tests/chat/ui/chatroomfixture.h"

#include <QPlainTextEdit>

namespace {

using namespace veld::codes;

// Two paths lead into the windows here. ReceivedIM is called directly for a line already on this
// copy, while a message sent by the other copy crosses the network and is handed to the dispatcher
// by the connection made in SetUp. Both end in the same registered windows, which the tests look
// up anew through Windows().
class InstantMessageTest : public ChatRoomTest {
protected:
    void SetUp() override {
        ChatRoomTest::SetUp();
        veld::InstallChatRoomHooks();
        // Zed takes his number from the other copy's connection, so this has to follow the base
        // SetUp, which waits until that copy is connected.
        MeetZedAndBran();
        // Lines from the other copy are handled here, as the connection window would.
        QObject::connect(net.get(), &TeskNetwork::MessageReceived, [](const NetMessage& m, int) {
            MsgHandling::ProcessSingleMessage(m, false);
        });
    }
    void TearDown() override {
        // The base fixture closes only the chat rooms it has listed, so message windows are
        // deleted here. Windows() returns a list of its own, which stays whole while the windows
        // go.
        for (auto* w : Windows())
            delete w;
        veld::Chat() = {};
        ChatRoomTest::TearDown();
    }

    static QList<frmMessage_3_2_0*> Windows() {
        return veld::OpenWindows<frmMessage_3_2_0>(veld::kFrmMessage);
    }
    static QString From(frmMessage_3_2_0* w) {
        // The key of an entry is the character's sGUID, which is why the tests can compare it with
        // kara and bran directly.
        return w->cboMyChars().GetCurrentSelectedItemsKey();
    }
    static QString To(frmMessage_3_2_0* w) {
        return w->cboTheirCharacters().GetCurrentSelectedItemsKey();
    }
    static QString Shown(frmMessage_3_2_0* w) { return w->rtbMsg->toPlainText(); }
};

TEST_F(InstantMessageTest, AMessageOpensOneWindowForItsPairAndTheNextReusesIt) {
    // The receiving character comes first and the speaker second. In a kSendMsg message it is the
    // other way round: speaker, receiver, text.
    GlobalFunctions::ReceivedIM(kara->sGUID, bran->sGUID, Rtf(QStringLiteral("psst")));
    ASSERT_EQ(Windows().size(), 1);
    frmMessage_3_2_0* w = Windows()[0];
    EXPECT_EQ(From(w), kara->sGUID);
    EXPECT_EQ(To(w), bran->sGUID);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bran - MsgW"));
    GlobalFunctions::ReceivedIM(kara->sGUID, bran->sGUID, Rtf(QStringLiteral("again")));
    ASSERT_EQ(Windows().size(), 1);
    // The pointer was taken after the first message, so finding both lines in it shows that the
    // second went to the same window.
    EXPECT_TRUE(Shown(w).contains(QStringLiteral("Bran: psst")));
    EXPECT_TRUE(Shown(w).contains(QStringLiteral("Bran: again")));
}

TEST_F(InstantMessageTest, OnlyTheWindowOfTheVeryPairTakesTheLine) {
    struct Case {
        const char* what;
        bool emptyTo; // the open window's To list has no selection
        bool otherFrom;
    };
    // Each case spoils one half of the pair Kara and Bran and leaves the other list as the window
    // opened with it.
    for (const Case c :
         {Case{"another own character", false, true}, Case{"no receiver chosen", true, false}}) {
        SCOPED_TRACE(c.what);
        frmMessage_3_2_0* open = veld::OpenMessageWindow();
        if (c.otherFrom)
            open->cboMyChars().SelItemByKey(bors->sGUID);
        if (c.emptyTo)
            open->cboTheirCharacters().SetListIndex(-1);
        // Taken after the lists are set, so that only a change made by the incoming line can
        // count.
        const QString before = Shown(open);
        GlobalFunctions::ReceivedIM(kara->sGUID, bran->sGUID, Rtf(QStringLiteral("hi")));
        // One window was opened by hand and one for the line. Both are deleted below, or the next
        // case would start with two and count four.
        ASSERT_EQ(Windows().size(), 2);
        EXPECT_EQ(Shown(open), before);
        for (auto* w : Windows())
            delete w;
    }
}

TEST_F(InstantMessageTest, AClosedWindowIsOpenedAgainAndAnEmptyLineOnlyOpens) {
    GlobalFunctions::ReceivedIM(kara->sGUID, bran->sGUID, QString());
    ASSERT_EQ(Windows().size(), 1);
    EXPECT_TRUE(Shown(Windows()[0]).trimmed().isEmpty());
    EXPECT_FALSE(Windows()[0]->Blinking());
    Windows()[0]->close();
    // A closed window is deleted by a posted event. No event loop runs at this point, so the event
    // is delivered by hand; otherwise the window could still be found below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Windows().isEmpty());
    GlobalFunctions::ReceivedIM(kara->sGUID, bran->sGUID, Rtf(QStringLiteral("back")));
    ASSERT_EQ(Windows().size(), 1);
    EXPECT_TRUE(Shown(Windows()[0]).contains(QStringLiteral("Bran: back")));
}

TEST_F(InstantMessageTest, SendGoesToTheReceiverAndShowsTheOwnLine) {
    frmMessage_3_2_0* w = veld::OpenMessageWindow();
    w->cboTheirCharacters().SelItemByKey(bran->sGUID);
    // Two blanks count as a message: only an input box that is really empty sends nothing, as the
    // click further down shows.
    w->txtSendString->setPlainText(QStringLiteral("  "));
    w->cmdSend->click();
    const auto sent = HeardWithCode(kSendMsg);
    ASSERT_EQ(sent.size(), 1);
    // No own character was chosen in this test, so Kara is the one a new window starts with.
    EXPECT_EQ(sent[0].Value(1), kara->sGUID);
    EXPECT_EQ(sent[0].Value(2), bran->sGUID);
    EXPECT_TRUE(Shown(w).contains(QStringLiteral("Kara: ")));
    EXPECT_TRUE(w->txtSendString->toPlainText().isEmpty());

    // Nothing typed, or nobody to send to: nothing goes out and the input stays.
    w->cmdSend->click();
    w->cboTheirCharacters().SetListIndex(-1);
    w->txtSendString->setPlainText(QStringLiteral("kept"));
    w->cmdSend->click();
    // The list of heard messages grows through the whole test. One is still the message with the
    // blanks, so neither of the two later clicks sent anything.
    EXPECT_EQ(HeardWithCode(kSendMsg).size(), 1);
    EXPECT_EQ(w->txtSendString->toPlainText(), QStringLiteral("kept"));
}

TEST_F(InstantMessageTest, MessagesFollowOneAnotherLineByLineAsInARoom) {
    GlobalFunctions::ReceivedIM(kara->sGUID, bran->sGUID, Rtf(QStringLiteral("one")));
    frmMessage_3_2_0* w = Windows().value(0);
    ASSERT_NE(w, nullptr);
    w->txtSendString->setPlainText(QStringLiteral("two"));
    w->cmdSend->click();
    GlobalFunctions::ReceivedIM(kara->sGUID, bran->sGUID, Rtf(QStringLiteral("three")));
    // Each message ends its line, so three messages split into three texts and one empty part at
    // the end. Empty parts are kept because a blank line between messages would otherwise go
    // unnoticed.
    EXPECT_EQ(Shown(w).split(u'\n', Qt::KeepEmptyParts),
              (QStringList{"Bran: one", "Kara: two", "Bran: three", ""}))
        << "no empty line between two messages";
}

// A peer's line may leave its paragraph open, as in a room: the next message
// still starts a line of its own, and lines never pile into one paragraph that
// is laid out whole at every line.
TEST_F(InstantMessageTest, EveryMessageEndsItsParagraphEvenWhenItsRichTextLeavesItOpen) {
    // This rich text has no paragraph mark at its end, so the window has to close the paragraph
    // itself.
    GlobalFunctions::ReceivedIM(kara->sGUID, bran->sGUID, QStringLiteral("{\\rtf1\\ansi one}"));
    GlobalFunctions::ReceivedIM(kara->sGUID, bran->sGUID, Rtf(QStringLiteral("two")));
    frmMessage_3_2_0* w = Windows().value(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(w).split(u'\n', Qt::KeepEmptyParts),
              (QStringList{"Bran: one", "Bran: two", ""}));
    // Counted with the empty last paragraph included. With 3 paragraphs before the loop there must
    // be 103 after it, one more for each message.
    const int blocks = w->rtbMsg->document()->blockCount();
    for (int i = 0; i < 100; ++i)
        GlobalFunctions::ReceivedIM(kara->sGUID, bran->sGUID,
                                    QStringLiteral("{\\rtf1 line %1}").arg(i));
    EXPECT_EQ(w->rtbMsg->document()->blockCount(), blocks + 100);
}

TEST_F(InstantMessageTest, AnotherCopysLineArrivesAndAClaimedCharacterIsRefused) {
    NetMessage fine(kSendMsg, {bran->sGUID, kara->sGUID, Rtf(QStringLiteral("from Zed"))});
    other->SendMessage(fine);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Windows().size() == 1; }, 5000));
    EXPECT_TRUE(Shown(Windows()[0]).contains(QStringLiteral("Bran: from Zed")));

    // Zed claims to speak as Ann's Bors.
    NetMessage forged(kSendMsg, {bors->sGUID, kara->sGUID, Rtf(QStringLiteral("forged"))});
    other->SendMessage(forged);
    NetMessage after(kSendMsg, {bran->sGUID, kara->sGUID, Rtf(QStringLiteral("after"))});
    // Sent after the forged line on the same connection, so once this text is shown the forged one
    // has been dealt with. Without it the checks below could pass merely by being early.
    other->SendMessage(after);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Shown(Windows()[0]).contains(QStringLiteral("after")); }, 5000));
    // Bors and Kara are a pair without a window, so an accepted forgery could also have shown up
    // as a second window.
    EXPECT_EQ(Windows().size(), 1);
    for (auto* w : Windows())
        EXPECT_FALSE(Shown(w).contains(QStringLiteral("forged")));
}

} // namespace
