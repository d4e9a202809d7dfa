// MakeProcessSendMsg over a real host and client in this process: values
// packed as they travel, the sender's own copy handled after the send, and no
// local handling when the send fails.
#include "core/sessionglobals.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/tesknetwork.h"
#include "tests/core/programfolder.h"
#include "tests/network/loopbackpair.h"

#include <QSignalSpy>

namespace {

class Sender : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        ASSERT_NO_FATAL_FAILURE(veldtest::JoinLoopbackPair(host, client));
        g_nMyPlayerNumber = host.MyNumber();
        g_nDMPlayerNumber = 1;
        g_nCombatRound = -1;
        MsgHandling::SetNetwork(&host);
    }
    void TearDown() override {
        MsgHandling::SetNetwork(nullptr);
        g_nMyPlayerNumber = 0;
        g_nDMPlayerNumber = -1;
        g_nCombatRound = -1;
        ProgramFolder::TearDown();
    }
    // The next message the client receives.
    NetMessage Received() {
        QSignalSpy spy(&client, &TeskNetwork::MessageReceived);
        EXPECT_TRUE(spy.wait(5000));
        return spy.isEmpty() ? NetMessage() : spy.first().first().value<NetMessage>();
    }

    TeskNetwork host, client;
};

TEST_F(Sender, ValuesArePackedAsTheyTravelAndFillersLeaveNoGap) {
    MsgHandling::MakeProcessSendMsg(QStringLiteral("<SomeCode ±>"), QStringLiteral("a"),
                                    MsgHandling::kNoValue, QString(), 0, false, 2.5, -7,
                                    QStringLiteral("<NoValue>"), true);
    const NetMessage m = Received();
    EXPECT_EQ(m.Code(), QStringLiteral("<SomeCode ±>"));
    EXPECT_EQ(m.Values(), (QStringList{"a", "", "0", "False", "2.5", "-7", "True"}));
    EXPECT_EQ(m.SenderNumber(), 1);
}

TEST_F(Sender, TheOwnCopyHandlesTheMessageAfterSendingIt) {
    MsgHandling::MakeProcessSendMsg(veld::codes::kBeginCombat, 4);
    EXPECT_EQ(g_nCombatRound, 1) << "handled here before the call returned";
    const NetMessage m = Received();
    EXPECT_EQ(m.Code(), veld::codes::kBeginCombat);
    EXPECT_EQ(m.Values(), QStringList{"4"});
}

// Out of a session (the host gone, or the copy stopping while its windows
// unload) there is no one to tell: nothing is sent, nothing handled here and
// nothing logged.
TEST_F(Sender, OutOfASessionNothingIsSentHandledOrLogged) {
    host.Disconnect();
    MsgHandling::MakeProcessSendMsg(veld::codes::kBeginCombat, 4);
    EXPECT_EQ(g_nCombatRound, -1);
    EXPECT_EQ(errorLines(), QStringList());
}

TEST_F(Sender, AClientsMessageReachesTheHostStampedWithTheClientsNumber) {
    QSignalSpy spy(&host, &TeskNetwork::MessageReceived);
    // A typing notice naming the client itself passes the host's sender check.
    NetMessage m(veld::codes::kHasTyped, {QStringLiteral("2"), QString()});
    m.SetSenderNumber(99); // whatever a client claims, the host knows better
    client.SendMessage(m);
    EXPECT_EQ(m.SenderNumber(), 2);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.first().first().value<NetMessage>().SenderNumber(), 2);
}

} // namespace
