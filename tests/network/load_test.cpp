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

} // namespace
