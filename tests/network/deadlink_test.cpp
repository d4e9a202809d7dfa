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
    ShowMain(true);
    frmConnectStatus& status = veld::ConnectStatusWindow();
    status.fNet->Port = 0;
    status.fNet->Listen();
    status.show();
    TeskNetwork staying;
    staying.PlayerName = QStringLiteral("Bea");
    ASSERT_TRUE(veldtest::JoinLocal(staying, status.fNet->ListeningPort()));
    TeskNetwork ghost;
    ghost.PlayerName = QStringLiteral("Cid");
    ASSERT_TRUE(veldtest::JoinLocal(ghost, status.fNet->ListeningPort()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return status.rtbPlayers->Text().contains(QStringLiteral("Cid")); }, 5000));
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

} // namespace
