// A link that stops answering (no close, no reset: its packets are simply
// lost, as when a cable is pulled) is noticed by both ends within the bound
// of the keep-alive probes: the host removes the player, the client is left
// not connected and told so.
#include "network/keepalive.h"
#include "network/messagecodes.h"
#include "network/tesknetwork.h"
#include "network/ui/frmconnectstatus.h"
#include "network/ui/networkhooks.h"
#include "platform/widgets/teskrichtextbox.h"
#include "tests/network/hostileclient.h"
#include "tests/network/joinlocal.h"
#include "tests/network/loopbackpair.h"
#include "tests/network/ui/sessionwindows.h"
#include "tests/support/ownnamespace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

#include <functional>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

int Option(QTcpSocket* socket, int level, int name) {
    int value = -1;
    socklen_t size = sizeof value;
    ::getsockopt(static_cast<int>(socket->socketDescriptor()), level, name, &value, &size);
    return value;
}

// The ends of the session's links as the system holds them.
QList<QTcpSocket*> Links(TeskNetwork& net) {
    QList<QTcpSocket*> links;
    for (QTcpSocket* socket : net.findChildren<QTcpSocket*>())
        if (socket->state() == QAbstractSocket::ConnectedState)
            links << socket;
    return links;
}

// As shipped, every link of both ends gives up on a silent dead link after
// 30 to 60 seconds, and on data left unacknowledged likewise.
TEST(DeadLink, ShippedProbesOnEveryLinkNoticeADeadOneWithinHalfAMinuteToAMinute) {
    veld::net::ResetKeepAliveForTests();
    TeskNetwork host;
    TeskNetwork client;
    ASSERT_NO_FATAL_FAILURE(veldtest::JoinLoopbackPair(host, client));
    const QList<QTcpSocket*> links = Links(host) + Links(client);
    ASSERT_EQ(links.size(), 2);
    for (QTcpSocket* link : links) {
        EXPECT_EQ(Option(link, SOL_SOCKET, SO_KEEPALIVE), 1);
        const int silent =
            Option(link, IPPROTO_TCP, TCP_KEEPIDLE) +
            Option(link, IPPROTO_TCP, TCP_KEEPINTVL) * Option(link, IPPROTO_TCP, TCP_KEEPCNT);
        EXPECT_GE(silent, 30);
        EXPECT_LE(silent, 60);
        const int unacknowledged = Option(link, IPPROTO_TCP, TCP_USER_TIMEOUT);
        EXPECT_GE(unacknowledged, 30000);
        EXPECT_LE(unacknowledged, 60000);
    }
}

void Ip(const QStringList& arguments) {
    QString output;
    ASSERT_TRUE(veldtest::RunTool(QStringLiteral("ip"), arguments, &output))
        << arguments.join(u' ').toStdString() << ": " << output.toStdString();
}

// The network's own loopback device, up, and a table that routes every packet
// to 127.0.0.1 into nothing, consulted before the usual one once a link is cut.
void PrepareLinks() {
    Ip({"link", "set", "lo", "up"});
    Ip({"rule", "add", "pref", "100", "lookup", "local"});
    Ip({"rule", "del", "pref", "0"});
    Ip({"route", "add", "blackhole", "127.0.0.1", "table", "100"});
}

// From now on the link of the client whose end has this port stays open at
// both ends, no close and no reset reaches either, and nothing sent on it
// arrives; other links go on. (Dropping packets at the device would not do:
// the system takes a packet dropped on its own way out for congestion and
// keeps trying.)
void CutLink(quint16 clientPort) {
    const QString port = QString::number(clientPort);
    Ip({"rule", "add", "to", "127.0.0.1", "sport", port, "lookup", "100", "pref", "10"});
    Ip({"rule", "add", "to", "127.0.0.1", "dport", port, "lookup", "100", "pref", "11"});
}

// The link works again.
void MendLink() {
    Ip({"rule", "del", "pref", "10"});
    Ip({"rule", "del", "pref", "11"});
}

// The port of a client's end of its link.
quint16 ClientPort(TeskNetwork& client) {
    const QList<QTcpSocket*> links = Links(client);
    return links.size() == 1 ? links.front()->localPort() : 0;
}

// Dropping packets needs a network of one's own: the test runs itself again
// in a new user and network namespace, where it finds `inner` set.
void RerunInOwnNetwork(const char* test, bool* inner) {
    *inner = false;
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        GTEST_SKIP() << "ip is needed to cut a link";
    veldtest::RerunInOwnNamespace(QStringLiteral("-rn"), test, inner);
    if (!*inner)
        return;
    ASSERT_NO_FATAL_FAILURE(PrepareLinks());
    // Shortened for the test: a silent link is given up after 1 + 2 x 1 s,
    // data unacknowledged after 3 s.
    veld::net::SetKeepAliveForTests({1s, 1s, 2, 3000ms});
}

// Waits until the condition holds; answers the milliseconds it took, -1 when
// it did not within 20 s.
qint64 MsUntil(const std::function<bool()>& condition) {
    QElapsedTimer since;
    since.start();
    return QTest::qWaitFor(condition, 20000) ? since.elapsed() : -1;
}

TEST(DeadLink, BothEndsNoticeALinkThatStopsAnsweringWithinTheBound) {
    bool inner = false;
    RerunInOwnNetwork("DeadLink.BothEndsNoticeALinkThatStopsAnsweringWithinTheBound", &inner);
    if (!inner || HasFatalFailure())
        return;
    const struct {
        const char* what;
        bool clientSends; // data on its way when the link dies
        bool hostSends;
    } cases[] = {{"a silent link", false, false},
                 {"the client sending", true, false},
                 {"the host sending", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeskNetwork host;
        TeskNetwork client;
        ASSERT_NO_FATAL_FAILURE(veldtest::JoinLoopbackPair(host, client));
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.Players().Items.size() == 2; }, 5000));
        const std::int32_t number = client.MyNumber();
        QSignalSpy removed(&host, &TeskNetwork::PlayerRemoved);
        QSignalSpy clientErrors(&client, &TeskNetwork::Error);
        ASSERT_NO_FATAL_FAILURE(CutLink(ClientPort(client)));
        if (c.clientSends) {
            NetMessage line(veld::codes::kCloseBM, {});
            client.SendMessage(line);
        }
        if (c.hostSends) {
            NetMessage line(veld::codes::kCloseBM, {});
            host.SendMessage(line);
        }
        qint64 hostNoticed = -1;
        qint64 clientNoticed = -1;
        QElapsedTimer since;
        since.start();
        MsUntil([&] {
            if (hostNoticed < 0 && !removed.isEmpty())
                hostNoticed = since.elapsed();
            if (clientNoticed < 0 && client.State() == TeskNetwork::StateClosed)
                clientNoticed = since.elapsed();
            return hostNoticed >= 0 && clientNoticed >= 0;
        });
        // Not on the spot (nothing closed), and well within the bound.
        EXPECT_GE(hostNoticed, 1000);
        EXPECT_LE(hostNoticed, 8000);
        EXPECT_GE(clientNoticed, 1000);
        EXPECT_LE(clientNoticed, 8000);
        ASSERT_EQ(removed.size(), 1);
        EXPECT_EQ(removed.at(0).at(0).value<NetPlayer>().Number, number);
        EXPECT_EQ(host.State(), TeskNetwork::StateListening) << "the host listens on";
        ASSERT_FALSE(clientErrors.isEmpty()) << "the client is told";
        // The client may connect again once the link is back.
        ASSERT_NO_FATAL_FAILURE(MendLink());
        QSignalSpy joined(&client, &TeskNetwork::PlayerAdded);
        client.Connect();
        EXPECT_TRUE(joined.wait(5000)) << "connects again";
    }
    veld::net::ResetKeepAliveForTests();
}

// A player whose link died silently starts his copy again and joins under
// his name at once: the host probes the link that holds the name, finds no
// one there and drops it as it would a dead link (the others hear he left),
// then lets the newcomer in, within seconds rather than after the ~40 s the
// probes of a silent link take as shipped. A name whose holder answers stays
// his: a second copy under it is refused, and the holder stays.
TEST(DeadLink, AReturningPlayerTakesHisNameFromHisGhostButNeverFromALivePlayer) {
    bool inner = false;
    RerunInOwnNetwork("DeadLink.AReturningPlayerTakesHisNameFromHisGhostButNeverFromALivePlayer",
                      &inner);
    if (!inner || HasFatalFailure())
        return;
    veld::net::ResetKeepAliveForTests(); // links as shipped: a ghost lasts ~40 s
    const struct {
        const char* what;
        bool cut;       // the holder's link dies before the newcomer comes
        bool hostSends; // data on its way to the holder meanwhile
        const char* newcomer;
        bool admitted;
    } cases[] = {
        {"a silent ghost", true, false, "Cid", true},
        {"a ghost the host was sending to", true, true, "cid ", true},
        {"a live holder", false, false, "Cid", false},
        {"a live holder the host is sending to", false, true, " CID", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeskNetwork host;
        host.Port = 0;
        host.PlayerName = QStringLiteral("Ann");
        host.Listen();
        TeskNetwork staying;
        staying.PlayerName = QStringLiteral("Bea");
        ASSERT_TRUE(veldtest::JoinLocal(staying, host.ListeningPort()));
        TeskNetwork holder;
        holder.PlayerName = QStringLiteral("Cid");
        ASSERT_TRUE(veldtest::JoinLocal(holder, host.ListeningPort()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return staying.Players().Items.size() == 3; }, 5000));
        const std::int32_t holderNumber = holder.MyNumber();
        QSignalSpy heardLeft(&staying, &TeskNetwork::PlayerRemoved);
        QSignalSpy heardJoined(&staying, &TeskNetwork::PlayerAdded);
        if (c.cut) {
            ASSERT_NO_FATAL_FAILURE(CutLink(ClientPort(holder)));
            QTest::qWait(500);
        }
        if (c.hostSends) {
            NetMessage line(veld::codes::kCloseBM, {});
            host.SendMessage(line);
        }

        TeskNetwork newcomer;
        newcomer.PlayerName = QString::fromLatin1(c.newcomer);
        newcomer.Port = host.ListeningPort();
        newcomer.RemoteHost = QStringLiteral("127.0.0.1");
        QSignalSpy joined(&newcomer, &TeskNetwork::PlayerAdded);
        QSignalSpy refused(&newcomer, &TeskNetwork::JoinRefused);
        QElapsedTimer since;
        since.start();
        newcomer.Connect();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !joined.isEmpty() || !refused.isEmpty(); }, 20000));
        const qint64 answered = since.elapsed();
        EXPECT_LE(answered, 8000) << "within seconds";
        if (c.admitted) {
            EXPECT_TRUE(refused.isEmpty());
            EXPECT_EQ(newcomer.State(), TeskNetwork::StateConnected);
            EXPECT_TRUE(QTest::qWaitFor([&] { return heardJoined.size() == 1; }, 5000));
            ASSERT_EQ(heardLeft.size(), 1) << "the others hear the ghost left";
            EXPECT_EQ(heardLeft.at(0).at(0).value<NetPlayer>().Number, holderNumber);
            EXPECT_FALSE(host.GetPlayer(holderNumber));
            EXPECT_TRUE(host.GetPlayer(newcomer.MyNumber()));
        } else {
            EXPECT_TRUE(joined.isEmpty());
            ASSERT_EQ(refused.size(), 1);
            EXPECT_TRUE(
                refused.at(0).at(0).toString().contains(QStringLiteral("already in the session")));
            EXPECT_EQ(newcomer.State(), TeskNetwork::StateClosed);
            QTest::qWait(200);
            EXPECT_TRUE(heardLeft.isEmpty()) << "the holder stays";
            EXPECT_TRUE(host.GetPlayer(holderNumber));
            EXPECT_EQ(holder.State(), TeskNetwork::StateConnected);
        }
        EXPECT_EQ(staying.State(), TeskNetwork::StateConnected);
        if (c.cut)
            ASSERT_NO_FATAL_FAILURE(MendLink());
    }
}

// Another copy asking for a ghost's name (no token of the player's welcome)
// does not get it while the ghost's link may still stand: it is refused, the
// ghost keeps the name until the keep-alive probes end his link, and only
// then may the name go to someone else.
TEST(DeadLink, AnotherCopyTakesAGhostsNameOnlyOnceTheLinkIsReallyDead) {
    bool inner = false;
    RerunInOwnNetwork("DeadLink.AnotherCopyTakesAGhostsNameOnlyOnceTheLinkIsReallyDead", &inner);
    if (!inner || HasFatalFailure())
        return;
    veld::net::SetKeepAliveForTests({2s, 1s, 3, 5000ms});
    TeskNetwork host;
    host.Port = 0;
    host.PlayerName = QStringLiteral("Ann");
    host.Listen();
    TeskNetwork holder;
    holder.PlayerName = QStringLiteral("Cid");
    ASSERT_TRUE(veldtest::JoinLocal(holder, host.ListeningPort()));
    const std::int32_t holderNumber = holder.MyNumber();
    QSignalSpy hostLost(&host, &TeskNetwork::PlayerRemoved);
    ASSERT_NO_FATAL_FAILURE(CutLink(ClientPort(holder)));

    const auto ask = [&] {
        veldtest::HostileClient other;
        EXPECT_TRUE(other.Open(host.ListeningPort()));
        other.SayHello(QStringLiteral("Cid"));
        EXPECT_TRUE(other.WaitUntil([&] { return !other.received.isEmpty(); }));
        return other.received.value(0).kind;
    };
    EXPECT_EQ(ask(), veld::net::FrameKind::Refused) << "the link may still stand";
    EXPECT_TRUE(host.GetPlayer(holderNumber)) << "the ghost keeps his name for now";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hostLost.isEmpty(); }, 20000))
        << "the probes end the dead link";
    EXPECT_EQ(ask(), veld::net::FrameKind::Welcome);
    ASSERT_NO_FATAL_FAILURE(MendLink());
    veld::net::ResetKeepAliveForTests();
}

// The program's own windows on both sides of a dead link, with the connect
// dialog as the program has it.
class DeadLinkWindows : public SessionWindows {
protected:
    void SetUp() override {
        SessionWindows::SetUp();
        veld::InstallNetworkHooks();
    }
    void TearDown() override {
        veld::net::ResetKeepAliveForTests();
        SessionWindows::TearDown();
    }
    // The host's copy, its status window shown, with Bea and Cid joined.
    frmConnectStatus& HostWithBeaAndCid(TeskNetwork& bea, TeskNetwork& cid) {
        ShowMain(true);
        frmConnectStatus& status = veld::ConnectStatusWindow();
        status.fNet->Port = 0;
        status.fNet->Listen();
        status.show();
        bea.PlayerName = QStringLiteral("Bea");
        EXPECT_TRUE(veldtest::JoinLocal(bea, status.fNet->ListeningPort()));
        cid.PlayerName = QStringLiteral("Cid");
        EXPECT_TRUE(veldtest::JoinLocal(cid, status.fNet->ListeningPort()));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return status.rtbPlayers->Text().contains(QStringLiteral("Cid")); }, 5000));
        return status;
    }
};

// A client's copy whose link dies: it shows that it is no longer connected,
// the error is logged, and Connect... is offered again and opens the connect
// dialog; the host has dropped the player.
TEST_F(DeadLinkWindows, TheClientsCopyShowsTheLossAndOffersConnectAgain) {
    bool inner = false;
    RerunInOwnNetwork("DeadLinkWindows.TheClientsCopyShowsTheLossAndOffersConnectAgain", &inner);
    if (!inner || HasFatalFailure())
        return;
    TeskNetwork host;
    host.Port = 0;
    host.Listen();
    frmMain* main = ShowMain(false);
    frmConnectStatus& status = veld::ConnectStatusWindow();
    status.show();
    ASSERT_TRUE(veldtest::JoinLocal(*status.fNet, host.ListeningPort()));
    ASSERT_FALSE(main->Menu(QStringLiteral("mnuConnect"))->isEnabled());
    QSignalSpy removed(&host, &TeskNetwork::PlayerRemoved);

    ASSERT_NO_FATAL_FAILURE(CutLink(ClientPort(*status.fNet)));
    const qint64 offered =
        MsUntil([&] { return main->Menu(QStringLiteral("mnuConnect"))->isEnabled(); });
    EXPECT_GE(offered, 1000);
    EXPECT_LE(offered, 8000);
    EXPECT_FALSE(main->Menu(QStringLiteral("mnuCreateChat"))->isEnabled());
    EXPECT_EQ(status.PanelText(1), QStringLiteral("Socket Error (No Activity)"));
    EXPECT_FALSE(errorLines().filter(QStringLiteral("frmConnectStatus.fNet_Error.")).isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return removed.size() == 1; }, 8000));

    ASSERT_NO_FATAL_FAILURE(MendLink());
    main->Menu(QStringLiteral("mnuConnect"))->trigger();
    EXPECT_TRUE(veld::WindowRegistry::Instance().IsLoaded(QStringLiteral("frmTCPIP_3_23_0")));
}

// The host's copy drops a player whose link died, as when he leaves: his line
// goes from the player list and the other players hear that he left, while
// their own links go on.
TEST_F(DeadLinkWindows, TheHostsCopyDropsTheGhostAndTheOthersHearHeLeft) {
    bool inner = false;
    RerunInOwnNetwork("DeadLinkWindows.TheHostsCopyDropsTheGhostAndTheOthersHearHeLeft", &inner);
    if (!inner || HasFatalFailure())
        return;
    TeskNetwork staying;
    TeskNetwork ghost;
    frmConnectStatus& status = HostWithBeaAndCid(staying, ghost);
    if (HasFailure())
        return;
    const std::int32_t ghostNumber = ghost.MyNumber();
    QSignalSpy heard(&staying, &TeskNetwork::PlayerRemoved);

    ASSERT_NO_FATAL_FAILURE(CutLink(ClientPort(ghost)));
    const qint64 dropped =
        MsUntil([&] { return !status.rtbPlayers->Text().contains(QStringLiteral("Cid")); });
    EXPECT_GE(dropped, 1000);
    EXPECT_LE(dropped, 8000);
    EXPECT_TRUE(status.rtbPlayers->Text().contains(QStringLiteral("Bea")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 1; }, 5000));
    EXPECT_EQ(heard.at(0).at(0).value<NetPlayer>().Number, ghostNumber);
    EXPECT_EQ(staying.State(), TeskNetwork::StateConnected) << "the others stay";
    EXPECT_EQ(status.fNet->State(), TeskNetwork::StateConnected);
    ASSERT_NO_FATAL_FAILURE(MendLink());
}

// The host's copy, with the keep-alive probes as shipped: a player whose link
// died comes back with his copy started again and is let in at once; his
// ghost's line goes from the player list and his new one comes, while the
// player who stayed hears he left and joined.
TEST_F(DeadLinkWindows, TheHostsCopyLetsAReturningPlayerInPastHisGhost) {
    bool inner = false;
    RerunInOwnNetwork("DeadLinkWindows.TheHostsCopyLetsAReturningPlayerInPastHisGhost", &inner);
    if (!inner || HasFatalFailure())
        return;
    veld::net::ResetKeepAliveForTests();
    TeskNetwork staying;
    TeskNetwork ghost;
    frmConnectStatus& status = HostWithBeaAndCid(staying, ghost);
    if (HasFailure())
        return;
    const auto line = [](std::int32_t number) {
        return QStringLiteral("%1.)  Cid").arg(number, 2);
    };
    ASSERT_TRUE(status.rtbPlayers->Text().contains(line(ghost.MyNumber())));
    const std::int32_t ghostNumber = ghost.MyNumber();
    QSignalSpy heardLeft(&staying, &TeskNetwork::PlayerRemoved);

    ASSERT_NO_FATAL_FAILURE(CutLink(ClientPort(ghost)));
    TeskNetwork back;
    back.PlayerName = QStringLiteral("Cid");
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(veldtest::JoinLocal(back, status.fNet->ListeningPort()))
        << "let in within five seconds";
    EXPECT_LE(since.elapsed(), 5000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return status.rtbPlayers->Text().contains(line(back.MyNumber())); }, 5000));
    EXPECT_FALSE(status.rtbPlayers->Text().contains(line(ghostNumber)));
    EXPECT_TRUE(status.rtbPlayers->Text().contains(QStringLiteral("Bea")));
    ASSERT_EQ(heardLeft.size(), 1);
    EXPECT_EQ(heardLeft.at(0).at(0).value<NetPlayer>().Number, ghostNumber);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return staying.GetPlayer(back.MyNumber()).has_value(); }, 5000));
    EXPECT_EQ(staying.State(), TeskNetwork::StateConnected);
    ASSERT_NO_FATAL_FAILURE(MendLink());
}

} // namespace
