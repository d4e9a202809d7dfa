// Eight clients each send 10,000 messages through one host at once: every
// client receives every other client's messages, each sender's in order, and
// the host's relay check sees every one.
#include "joinlocal.h"
#include "network/messagecodes.h"
#include "network/tesknetwork.h"
#include "tests/core/programfolder.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

namespace {

class Load : public ProgramFolder {};

TEST_F(Load, EightClientsTimesTenThousandMessagesArriveWholeAndInOrder) {
    constexpr int kClients = 8;
    constexpr int kMessages = 10000;
    TeskNetwork host;
    host.Port = 0;
    int checked = 0;
    host.RelayCheck = [&](const NetMessage&) {
        ++checked;
        return true;
    };
    host.Listen();
    std::vector<std::unique_ptr<TeskNetwork>> clients;
    // Per receiving client: the next sequence number expected from each sender.
    std::vector<std::map<int, int>> next(kClients);
    int received = 0;
    bool inOrder = true;
    for (int i = 0; i < kClients; ++i) {
        auto client = std::make_unique<TeskNetwork>();
        ASSERT_TRUE(veldtest::JoinLocal(*client, host.ListeningPort()));
        QObject::connect(client.get(), &TeskNetwork::MessageReceived,
                         [&, i](const NetMessage& m, int) {
                             int& expected = next[i][m.SenderNumber()];
                             inOrder = inOrder && m.Value(3).toInt() == expected;
                             ++expected;
                             ++received;
                         });
        clients.push_back(std::move(client));
    }
    // Every client sends in turns of 500, so all of them are sending at once.
    for (int start = 0; start < kMessages; start += 500) {
        for (auto& client : clients)
            for (int n = start; n < start + 500; ++n) {
                NetMessage m(veld::codes::kSendChatMsg,
                             {QStringLiteral("g"), QStringLiteral("Tavern"), QString::number(n)});
                client->SendMessage(m);
            }
        QCoreApplication::processEvents();
    }
    const int expected = kClients * (kClients - 1) * kMessages;
    QDeadlineTimer deadline(60000);
    while (received < expected && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(checked, kClients * kMessages);
    for (int i = 0; i < kClients; ++i)
        for (const auto& [sender, count] : next[i])
            EXPECT_EQ(count, kMessages) << "client " << i << " from " << sender;
}

// The host writes a client's messages to the others several at a time: what
// the host sends itself in answer to one of them still comes right after it,
// messages the host refuses are left out of the middle of a run, and a player
// joining meanwhile gets only what was sent after his joining.
TEST_F(Load, RelayedMessagesKeepTheirPlaceAmongTheHostsOwn) {
    constexpr int kMessages = 3000;
    const QString codes[] = {veld::codes::kSendChatMsg, veld::codes::kHasTyped,
                             veld::codes::kUpdateBMPeice};
    TeskNetwork host;
    host.Port = 0;
    host.RelayCheck = [](const NetMessage& m) { return m.Value(1) != QStringLiteral("refuse"); };
    host.Listen();
    TeskNetwork sender;
    TeskNetwork reader;
    ASSERT_TRUE(veldtest::JoinLocal(sender, host.ListeningPort()));
    ASSERT_TRUE(veldtest::JoinLocal(reader, host.ListeningPort()));
    // The host answers every seventh message it accepts; it counts what the
    // others are to get from it, up to a player's joining.
    int handled = 0;
    int handledAtJoin = -1;
    QObject::connect(&host, &TeskNetwork::MessageReceived, [&](const NetMessage& m, int) {
        ++handled;
        if (m.Value(2).toInt() % 7 == 0) {
            NetMessage answer(veld::codes::kAckReply, {QStringLiteral("host"), m.Value(2)});
            host.SendMessage(answer);
            ++handled;
        }
    });
    QObject::connect(&host, &TeskNetwork::PlayerAdded,
                     [&](const NetPlayer&, bool) { handledAtJoin = handled; });
    QStringList got;
    auto seen = [&](TeskNetwork& copy, QStringList& into) {
        QObject::connect(&copy, &TeskNetwork::MessageReceived, [&into](const NetMessage& m, int) {
            into << QStringLiteral("%1 %2 %3")
                        .arg(m.SenderNumber())
                        .arg(m.Code(), m.Values().join(u'|'));
        });
    };
    seen(reader, got);
    QStringList expected;
    std::unique_ptr<TeskNetwork> late;
    QStringList gotLate;
    for (int n = 0; n < kMessages; ++n) {
        if (n == kMessages / 2) {
            // Joins while the host may hold messages not yet written.
            late = std::make_unique<TeskNetwork>();
            seen(*late, gotLate);
            ASSERT_TRUE(veldtest::JoinLocal(*late, host.ListeningPort()));
        }
        const QString pass = n % 5 == 0 ? QStringLiteral("refuse") : QStringLiteral("pass");
        NetMessage m(codes[n % 3], {pass, QString::number(n), QStringLiteral("Zoë %1").arg(n)});
        sender.SendMessage(m);
        if (pass == QStringLiteral("refuse"))
            continue;
        QStringList now{QStringLiteral("%1 %2 %3")
                            .arg(sender.MyNumber())
                            .arg(codes[n % 3], m.Values().join(u'|'))};
        if (n % 7 == 0)
            now << QStringLiteral("%1 %2 host|%3")
                       .arg(TeskNetwork::kHostNumber)
                       .arg(veld::codes::kAckReply)
                       .arg(n);
        expected << now;
        if (n % 100 == 0)
            QCoreApplication::processEvents();
    }
    QDeadlineTimer deadline(30000);
    while (got.size() < expected.size() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(got, expected);
    // The late player gets what the host handled after his joining, all of it.
    ASSERT_GT(handledAtJoin, 0);
    ASSERT_LT(handledAtJoin, expected.size());
    EXPECT_EQ(gotLate, expected.mid(handledAtJoin));
}

// A host on a free port with two clients: one that sends, one that reads.
class HostSenderReader : public Load {
protected:
    void SetUp() override {
        Load::SetUp();
        host.Port = 0;
        host.Listen();
        ASSERT_TRUE(veldtest::JoinLocal(sender, host.ListeningPort()));
        ASSERT_TRUE(veldtest::JoinLocal(reader, host.ListeningPort()));
    }
    // Runs the event loop until done holds, or thirty seconds passed.
    static void RunUntil(const std::function<bool()>& done) {
        const QDeadlineTimer deadline(30000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    TeskNetwork host;
    TeskNetwork sender;
    TeskNetwork reader;
};

// The host and the clients read what a socket holds a block at a time: a
// message many blocks long, sent between short ones, reaches the others whole
// and in its place, however the blocks cut the messages.
TEST_F(HostSenderReader, MessagesLongerThanOneReadArriveWholeAmongShortOnes) {
    QStringList got;
    QStringList gotByHost;
    for (auto [copy, into] : {std::pair{&reader, &got}, std::pair{&host, &gotByHost}})
        QObject::connect(copy, &TeskNetwork::MessageReceived,
                         [into](const NetMessage& m, int) { *into << m.Values().join(u'|'); });
    QStringList expected;
    for (int n = 0; n < 60; ++n) {
        // Long texts of a length no block size divides, ASCII and not.
        const qsizetype length = n % 6 == 0 ? 700001 + n * 3331 : 1 + n * 97;
        QString text(length, n % 2 ? QChar(u'ë') : QChar(u'a' + n % 26));
        text[length / 2] = QChar(u'0' + n % 10);
        NetMessage m(veld::codes::kSendChatMsg,
                     {QString::number(n), QStringLiteral("Tavern"), text});
        sender.SendMessage(m);
        expected << m.Values().join(u'|');
    }
    RunUntil([&] { return got.size() >= expected.size() && gotByHost.size() >= expected.size(); });
    EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size();
    EXPECT_TRUE(gotByHost == expected) << gotByHost.size() << " of " << expected.size();
}

// Handlers that keep a message, its values or one value while later messages
// arrive still hold what was sent: messages of every number and length of
// values, ASCII and not, follow each other on the host and on a client.
TEST_F(HostSenderReader, AMessageOrValueAHandlerKeepsStaysAsItWasSent) {
    struct Kept {
        QList<NetMessage> messages;
        QList<QStringList> listsKept;
        QStringList values;
        QStringList arrived;
    };
    Kept byHost;
    Kept byReader;
    for (auto [copy, kept] : {std::pair{&host, &byHost}, std::pair{&reader, &byReader}})
        QObject::connect(copy, &TeskNetwork::MessageReceived, [kept](const NetMessage& m, int) {
            const int n = m.Value(1).toInt();
            kept->arrived << m.Values().join(u'|');
            if (n % 3 == 0)
                kept->messages << m;
            if (n % 4 == 1)
                kept->listsKept << m.Values();
            if (n % 5 == 2)
                kept->values << m.Value(m.ValueCount());
        });
    QList<NetMessage> sent;
    for (int n = 0; n < 300; ++n) {
        QStringList values{QString::number(n)};
        for (int v = 1; v < 1 + n % 10; ++v) {
            const qsizetype length = (n + v) % 7 == 0 ? 20000 + n : (n * 31 + v * 17) % 300;
            values << QString(length, n % 5 == 3 ? QChar(u'\u00eb') : QChar(u'a' + (n + v) % 26));
        }
        NetMessage m(n % 2 ? veld::codes::kSendChatMsg : QStringLiteral("<HasTypedCode>"), values);
        sender.SendMessage(m);
        sent << m;
    }
    RunUntil([&] {
        return byHost.arrived.size() >= sent.size() && byReader.arrived.size() >= sent.size();
    });
    Kept want;
    for (const NetMessage& m : sent) {
        const int n = m.Value(1).toInt();
        want.arrived << m.Values().join(u'|');
        if (n % 3 == 0)
            want.messages << m;
        if (n % 4 == 1)
            want.listsKept << m.Values();
        if (n % 5 == 2)
            want.values << m.Value(m.ValueCount());
    }
    for (const Kept* got : {&byHost, &byReader}) {
        EXPECT_TRUE(got->arrived == want.arrived) << got->arrived.size();
        ASSERT_EQ(got->messages.size(), want.messages.size());
        for (qsizetype i = 0; i < want.messages.size(); ++i) {
            EXPECT_EQ(got->messages[i].Code(), want.messages[i].Code()) << i;
            EXPECT_TRUE(got->messages[i].Values() == want.messages[i].Values()) << i;
            EXPECT_EQ(got->messages[i].SenderNumber(), sender.MyNumber()) << i;
        }
        EXPECT_TRUE(got->listsKept == want.listsKept);
        EXPECT_TRUE(got->values == want.values);
    }
}

// What a copy sends itself goes out in the order it was sent, whatever else it
// writes between (a message to one player alone, long messages, a player
// leaving), and what it sent just before leaving the session still arrives.
TEST_F(HostSenderReader, OwnMessagesKeepTheirOrderAmongEverythingElseTheCopyWrites) {
    QStringList gotByReader;
    QStringList gotBySender;
    QStringList gotByHost;
    for (auto [copy, into] : {std::pair{&reader, &gotByReader}, std::pair{&sender, &gotBySender},
                              std::pair{&host, &gotByHost}})
        QObject::connect(copy, &TeskNetwork::MessageReceived, [into](const NetMessage& m, int) {
            *into << QStringLiteral("%1 %2").arg(m.SenderNumber()).arg(m.Values().join(u'|'));
        });
    QStringList toReader;
    QStringList toSender;
    const QString host1 = QString::number(TeskNetwork::kHostNumber);
    for (int n = 0; n < 3000; ++n) {
        const QString text = n % 10 == 9 ? QString(20000 + n, QChar(u'a' + n % 26)) : QString();
        NetMessage m(veld::codes::kSendChatMsg, {QString::number(n), text});
        const QString line = host1 + u' ' + m.Values().join(u'|');
        if (n % 3 == 1) {
            host.SendMessageTo(reader.MyNumber(), m);
            toReader << line;
        } else {
            host.SendMessage(m);
            toReader << line;
            toSender << line;
        }
        if (n % 250 == 0)
            QCoreApplication::processEvents();
    }
    RunUntil([&] {
        return gotByReader.size() >= toReader.size() && gotBySender.size() >= toSender.size();
    });
    EXPECT_TRUE(gotByReader == toReader) << gotByReader.size() << " of " << toReader.size();
    EXPECT_TRUE(gotBySender == toSender) << gotBySender.size() << " of " << toSender.size();
    // A client's last messages, sent right before it leaves.
    QStringList fromSender;
    for (int n = 0; n < 500; ++n) {
        NetMessage m(veld::codes::kSendChatMsg, {QString::number(n), QStringLiteral("bye")});
        sender.SendMessage(m);
        fromSender << QStringLiteral("%1 %2").arg(sender.MyNumber()).arg(m.Values().join(u'|'));
    }
    sender.Disconnect();
    RunUntil([&] { return gotByHost.size() >= fromSender.size(); });
    EXPECT_TRUE(gotByHost == fromSender) << gotByHost.size() << " of " << fromSender.size();
}

} // namespace
