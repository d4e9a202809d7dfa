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
#include <QTest>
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

// From one address only a few connections wait for their hello at once: once
// they have had a short while, each new one closes the oldest waiting one; a
// burst beyond the few (players behind one router) has that short while for
// its hello.
TEST_F(Limits, TheOldestConnectionsWaitingForTheirHelloMakeRoomAndAreCounted) {
    TeskNetwork::Limits limits = host.GetLimits();
    limits.helloTimeoutMs = 5000;
    limits.helloGraceMs = 200;
    limits.maxConnections = 64;
    host.SetLimits(limits);
    std::vector<std::unique_ptr<HostileClient>> clients;
    const auto open = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<HostileClient>());
            ASSERT_TRUE(clients.back()->Open(host.ListeningPort()));
        }
    };
    open(4);
    QTest::qWait(400);
    open(6);
    const auto closed = [&] {
        QList<bool> out;
        for (const auto& c : clients)
            out << c->Closed();
        return out;
    };
    clients.back()->WaitUntil([&] { return closed().count(true) >= 4; }, 3000);
    EXPECT_EQ(closed(),
              (QList<bool>{true, true, true, true, false, false, false, false, false, false}))
        << "the oldest made room at once";
    clients.back()->WaitUntil([&] { return closed().count(true) >= 6; }, 3000);
    EXPECT_EQ(closed(),
              (QList<bool>{true, true, true, true, false, false, false, false, true, true}))
        << "the two beyond the few had the short while";
    EXPECT_EQ(logLinesWith("made room"), 1) << "one line, not four";
    EXPECT_EQ(logLinesWith("no hello within 200 ms"), 1);
    // A player joins past them.
    EXPECT_NE(honestClient()->MyNumber(), 0);
}

// Six players behind one router connect in the same moment: all of them join.
TEST_F(Limits, PlayersBehindOneAddressConnectingTogetherAllJoin) {
    TeskNetwork::Limits limits = host.GetLimits();
    limits.maxConnections = 64;
    host.SetLimits(limits);
    std::vector<std::unique_ptr<TeskNetwork>> clients;
    for (int i = 0; i < 6; ++i) {
        clients.push_back(std::make_unique<TeskNetwork>());
        clients.back()->PlayerName = QStringLiteral("Player %1").arg(i);
        clients.back()->Port = host.ListeningPort();
        clients.back()->RemoteHost = QStringLiteral("127.0.0.1");
        clients.back()->Connect();
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(clients.begin(), clients.end(),
                               [](const auto& c) { return c->MyNumber() != 0; });
        },
        5000));
    EXPECT_EQ(host.Players().Items.size(), 7);
}

// Connections waiting for their hello from one address do not push out those
// of another, until every place is taken; a place held by a player is never
// given up, and only then is a new connection refused.
TEST_F(Limits, EachAddressWaitsInItsOwnFewPlacesAndPlayersKeepTheirs) {
    TeskNetwork::Limits limits = host.GetLimits();
    limits.maxUnintroducedPerAddress = 2;
    limits.helloTimeoutMs = 5000;
    limits.helloGraceMs = 100;
    host.SetLimits(limits); // four places
    const auto from = [&](const char* address) {
        auto c = std::make_unique<HostileClient>();
        EXPECT_TRUE(c->socket.bind(QHostAddress(QString::fromLatin1(address))));
        EXPECT_TRUE(c->Open(host.ListeningPort()));
        return c;
    };
    auto a1 = from("127.0.0.2"), b1 = from("127.0.0.3"), a2 = from("127.0.0.2");
    QTest::qWait(200); // they have had their short while
    auto a3 = from("127.0.0.2");
    ASSERT_TRUE(a1->WaitClosed(3000)) << "the oldest of its address";
    auto b2 = from("127.0.0.3");
    QTest::qWait(100);
    for (HostileClient* c : {b1.get(), a2.get(), a3.get(), b2.get()})
        EXPECT_FALSE(c->Closed());

    // Every place taken: a player's copy gets the oldest waiting one's.
    const auto honest = honestClient();
    EXPECT_TRUE(b1->WaitClosed(3000));
    EXPECT_NE(honest->MyNumber(), 0);
    for (HostileClient* c : {a2.get(), a3.get(), b2.get()})
        c->socket.abort();
    limits.maxConnections = 1;
    host.SetLimits(limits);
    QTest::qWait(200); // the host has seen them go
    auto late = from("127.0.0.4");
    EXPECT_TRUE(late->WaitClosed(3000)) << "the one place is a player's";
    EXPECT_EQ(honest->State(), TeskNetwork::StateConnected);
    EXPECT_EQ(logLinesWith("players are connected"), 1);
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
