// A link that stops answering (no close, no reset: its packets are simply
// lost, as when a cable is pulled) is noticed by both ends within the bound
// of the keep-alive probes: the host removes the player, the client is left
// not connected and told so.
#include "network/keepalive.h"
#include "network/messagecodes.h"
#include "network/tesknetwork.h"
#include "tests/network/loopbackpair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace std::chrono_literals;

namespace {

const char* const kOwnNetwork = "VELD_TEST_OWN_NETWORK";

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

bool RunTool(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(180000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void Ip(const QStringList& arguments) {
    QString output;
    ASSERT_TRUE(RunTool(QStringLiteral("ip"), arguments, &output))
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

// From now on the links stay open at both ends, no close and no reset reaches
// either, and nothing sent arrives. (Dropping packets at the device would not
// do: the system takes a packet dropped on its own way out for congestion
// and keeps trying.)
void CutEveryLink() {
    Ip({"rule", "add", "to", "127.0.0.1", "lookup", "100", "pref", "10"});
}

// The links work again.
void MendEveryLink() {
    Ip({"rule", "del", "pref", "10"});
}

TEST(DeadLink, BothEndsNoticeALinkThatStopsAnsweringWithinTheBound) {
    if (!qEnvironmentVariableIsSet(kOwnNetwork)) {
        // Dropping packets needs a network of one's own: the test runs itself
        // again in a new user and network namespace.
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
            GTEST_SKIP() << "unshare and ip are needed to cut a link";
        if (!RunTool(unshare, {"-rn", "true"}))
            GTEST_SKIP() << "this system gives no network namespace of one's own";
        qputenv(kOwnNetwork, "1");
        QString output;
        const bool passed =
            RunTool(unshare,
                    {"-rn", "--", QCoreApplication::applicationFilePath(),
                     "--gtest_filter=DeadLink.BothEndsNoticeALinkThatStopsAnsweringWithinTheBound"},
                    &output);
        qunsetenv(kOwnNetwork);
        EXPECT_TRUE(passed) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    ASSERT_NO_FATAL_FAILURE(PrepareLinks());
    // Shortened for the test: a silent link is given up after 1 + 2 x 1 s, data
    // unacknowledged after 3 s.
    veld::net::SetKeepAliveForTests({1s, 1s, 2, 3000ms});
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
        QSignalSpy hostStates(&host, &TeskNetwork::NetworkStateChange);
        QSignalSpy clientErrors(&client, &TeskNetwork::Error);
        ASSERT_NO_FATAL_FAILURE(CutEveryLink());
        QElapsedTimer since;
        since.start();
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
        QTest::qWaitFor(
            [&] {
                if (hostNoticed < 0 && !removed.isEmpty())
                    hostNoticed = since.elapsed();
                if (clientNoticed < 0 && client.State() == TeskNetwork::StateClosed)
                    clientNoticed = since.elapsed();
                return hostNoticed >= 0 && clientNoticed >= 0;
            },
            20000);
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
        ASSERT_NO_FATAL_FAILURE(MendEveryLink());
        QSignalSpy joined(&client, &TeskNetwork::PlayerAdded);
        client.Connect();
        EXPECT_TRUE(joined.wait(5000)) << "connects again";
    }
    veld::net::ResetKeepAliveForTests();
}

} // namespace
