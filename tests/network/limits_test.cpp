// What one connection may cost the host, over real sockets in this process:
// the hello comes soon and small, connections are capped, a half-sent frame
// times out, a client too slow to read is dropped, and a closing on purpose
// lets what was written before it go out.
#include "hostileclient.h"
#include "joinlocal.h"
#include "network/messagecodes.h"
#include "network/tesknetwork.h"
#include "tests/core/programfolder.h"

#include <QSignalSpy>
#include <memory>

using veldtest::HostileClient;

namespace {

class Limits : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        TeskNetwork::Limits limits;
        limits.maxConnections = 4;
        limits.helloTimeoutMs = 300;
        limits.frameTimeoutMs = 300;
        limits.maxUnsent = 1024 * 1024;
        host.SetLimits(limits);
        host.Port = 0;
        host.PlayerName = QStringLiteral("Host");
        host.Listen();
        ASSERT_EQ(host.State(), TeskNetwork::StateListening);
    }
    std::unique_ptr<TeskNetwork> honestClient() {
        auto client = std::make_unique<TeskNetwork>();
        client->PlayerName = QStringLiteral("Honest");
        EXPECT_TRUE(veldtest::JoinLocal(*client, host.ListeningPort()));
        return client;
    }
    int logLinesWith(const QString& text) const {
        int n = 0;
        for (const QString& line : errorLines())
            n += line.contains(text);
        return n;
    }
    TeskNetwork host;
};

TEST_F(Limits, AConnectionThatSaysNoHelloIsDroppedSoon) {
    HostileClient silent;
    ASSERT_TRUE(silent.Open(host.ListeningPort()));
    EXPECT_TRUE(silent.WaitClosed(3000));
    EXPECT_EQ(logLinesWith("no hello within 300 ms"), 1);
}

TEST_F(Limits, ALargeFrameBeforeTheHelloIsRefusedAtItsLengthPrefix) {
    HostileClient big;
    ASSERT_TRUE(big.Open(host.ListeningPort()));
    big.SendRaw(QByteArray::fromHex("007fffff") + QByteArray(1000, 'x'));
    EXPECT_TRUE(big.WaitClosed(3000));
    EXPECT_EQ(logLinesWith("a frame of 8388607 bytes"), 1);
}

TEST_F(Limits, AFrameLeftHalfSentIsDropped) {
    HostileClient slow;
    ASSERT_TRUE(slow.Join(host.ListeningPort()));
    slow.SendRaw(QByteArray::fromHex("00001000") + QByteArray(100, 'x'));
    EXPECT_TRUE(slow.WaitClosed(3000));
    EXPECT_EQ(logLinesWith("a frame left half-sent for 300 ms"), 1);
    EXPECT_EQ(host.Players().Items.size(), 1);
}

TEST_F(Limits, ConnectionsAboveTheCapAreClosedAtOnceAndCounted) {
    std::vector<std::unique_ptr<HostileClient>> clients;
    for (int i = 0; i < 10; ++i) {
        clients.push_back(std::make_unique<HostileClient>());
        ASSERT_TRUE(clients.back()->Open(host.ListeningPort()));
    }
    int closed = 0;
    clients.back()->WaitUntil(
        [&] {
            closed = 0;
            for (const auto& c : clients)
                closed += c->Closed();
            return closed >= 6;
        },
        250);
    EXPECT_EQ(closed, 6) << "four stay until their hello times out";
    EXPECT_EQ(logLinesWith("connections are open"), 1) << "one line, not six";
}

TEST_F(Limits, AClientTooSlowToReadIsDroppedAndTheOthersGoOn) {
    auto honest = honestClient();
    HostileClient sluggard;
    ASSERT_TRUE(sluggard.Join(host.ListeningPort()));
    sluggard.socket.setReadBufferSize(1); // reads (almost) nothing from now on
    QSignalSpy dropped(&host, &TeskNetwork::PlayerRemoved);
    QSignalSpy received(honest.get(), &TeskNetwork::MessageReceived);
    const QString chunk(256 * 1024, u'x');
    for (int i = 0; i < 200 && dropped.isEmpty(); ++i) {
        NetMessage m(veld::codes::kBroadcast, {chunk});
        host.SendMessage(m);
        ASSERT_TRUE(received.size() > i || received.wait(5000)) << i;
    }
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.first().first().value<NetPlayer>().Number, 3);
    EXPECT_EQ(logLinesWith("too slow to read"), 1);
    EXPECT_EQ(honest->State(), TeskNetwork::StateConnected);
}

TEST_F(Limits, AKickedClientStillGetsWhatWasWrittenToItBefore) {
    auto client = honestClient();
    QSignalSpy received(client.get(), &TeskNetwork::MessageReceived);
    QSignalSpy state(client.get(), &TeskNetwork::NetworkStateChange);
    NetMessage notice(veld::codes::kBroadcast, {QStringLiteral("You are kicked")});
    host.SendMessage(notice);
    host.KickPlayer(*host.GetPlayer(2));
    ASSERT_TRUE(state.wait(5000));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().first().value<NetMessage>().Values(),
              QStringList{QStringLiteral("You are kicked")});
    EXPECT_EQ(client->State(), TeskNetwork::StateClosed);
}

TEST_F(Limits, ADisconnectingClientsLastMessageReachesTheHost) {
    auto client = honestClient();
    QSignalSpy received(&host, &TeskNetwork::MessageReceived);
    QSignalSpy removed(&host, &TeskNetwork::PlayerRemoved);
    NetMessage last(veld::codes::kBroadcast, {QStringLiteral("bye")});
    client->SendMessage(last);
    client->Disconnect();
    ASSERT_TRUE(removed.wait(5000));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().first().value<NetMessage>().Values(),
              QStringList{QStringLiteral("bye")});
}

} // namespace
