// Messages between copies over 127.0.0.1: the round trip client -> host ->
// client and back through the network control, beside the floor of a raw socket
// echo in the same run; 10,000 chat-sized messages relayed by the host to four
// clients; and a 100 MB file sent from one client to another through the host,
// beside a raw socket copy of the same bytes.
#include "network/messagecodes.h"
#include "network/tesknetwork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Waits on the event loop (blocking until sockets have news, never spinning)
// until the condition holds, or a generous deadline passes.
void RunUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

// A host with `clients` clients, every one of them numbered.
struct Session {
    explicit Session(int clients) {
        host.Port = 0;
        host.Listen();
        for (int i = 0; i < clients; ++i) {
            auto client = std::make_unique<TeskNetwork>();
            client->Port = host.ListeningPort();
            client->RemoteHost = QStringLiteral("127.0.0.1");
            client->Connect();
            members.push_back(std::move(client));
        }
        RunUntil([&] {
            for (const auto& c : members)
                if (c->State() != TeskNetwork::StateConnected)
                    return false;
            return host.Players().Items.size() == static_cast<qsizetype>(members.size() + 1);
        });
    }
    TeskNetwork host;
    std::vector<std::unique_ptr<TeskNetwork>> members;
};

const QString kLine = QStringLiteral(
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl;\\red0\\green0\\blue128;}"
    "\\f0\\fs20\\cf1 The orc swings its axe and misses the paladin by a hair.\\par}");

void BM_FloorRawSocketEcho(benchmark::State& state) {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QTcpSocket* echo = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        echo = server.nextPendingConnection();
        QObject::connect(echo, &QTcpSocket::readyRead, [&] { echo->write(echo->readAll()); });
    });
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    RunUntil([&] { return echo != nullptr && client.state() == QAbstractSocket::ConnectedState; });
    const QByteArray bytes = kLine.toUtf8();
    for (auto _ : state) {
        client.write(bytes);
        qint64 got = 0;
        RunUntil([&] {
            got += client.readAll().size();
            return got >= bytes.size();
        });
    }
}
BENCHMARK(BM_FloorRawSocketEcho);

void BM_RoundTripClientHostClient(benchmark::State& state) {
    Session s(2);
    TeskNetwork& a = *s.members[0];
    TeskNetwork& b = *s.members[1];
    // b answers every message; a counts the answers.
    QObject::connect(&b, &TeskNetwork::MessageReceived, [&](const NetMessage& m, int) {
        NetMessage reply(m.Code(), m.Values());
        b.SendMessage(reply);
    });
    int answers = 0;
    QObject::connect(&a, &TeskNetwork::MessageReceived, [&](const NetMessage& m, int) {
        if (m.SenderNumber() == b.MyNumber())
            ++answers;
    });
    for (auto _ : state) {
        const int want = answers + 1;
        NetMessage m(veld::codes::kSendChatMsg, {QString(), QStringLiteral("Tavern"), kLine});
        a.SendMessage(m);
        RunUntil([&] { return answers >= want; });
    }
}
BENCHMARK(BM_RoundTripClientHostClient);

void BM_TenThousandChatLinesToFourClients(benchmark::State& state) {
    constexpr int kMessages = 10000;
    Session s(5); // one sender, four receivers
    TeskNetwork& sender = *s.members[0];
    std::vector<int> received(5, 0);
    for (int i = 1; i < 5; ++i)
        QObject::connect(s.members[i].get(), &TeskNetwork::MessageReceived,
                         [&received, i](const NetMessage&, int) { ++received[i]; });
    for (auto _ : state) {
        std::fill(received.begin(), received.end(), 0);
        for (int i = 0; i < kMessages; ++i) {
            NetMessage m(veld::codes::kSendChatMsg, {QString(), QStringLiteral("Tavern"), kLine});
            sender.SendMessage(m);
        }
        RunUntil([&] {
            for (int i = 1; i < 5; ++i)
                if (received[i] < kMessages)
                    return false;
            return true;
        });
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_TenThousandChatLinesToFourClients)->Unit(benchmark::kMillisecond);

constexpr qint64 kFileBytes = 100 * 1024 * 1024;

void BM_FloorRawSocketCopy100MB(benchmark::State& state) {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QTcpSocket* sink = nullptr;
    qint64 got = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        sink = server.nextPendingConnection();
        QObject::connect(sink, &QTcpSocket::readyRead, [&] { got += sink->readAll().size(); });
    });
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    RunUntil([&] { return sink != nullptr && client.state() == QAbstractSocket::ConnectedState; });
    const QByteArray block(1024 * 1024, 'x');
    for (auto _ : state) {
        got = 0;
        for (qint64 sent = 0; sent < kFileBytes; sent += block.size()) {
            client.write(block);
            // Keep the writer's buffer small, as a file sender would.
            RunUntil([&] { return client.bytesToWrite() < 4 * block.size(); });
        }
        RunUntil([&] { return got >= kFileBytes; });
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_FloorRawSocketCopy100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileTransfer100MBThroughTheHost(benchmark::State& state) {
    Session s(2);
    TeskNetwork& sender = *s.members[0];
    TeskNetwork& receiver = *s.members[1];
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.bin"));
    {
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        const QByteArray block(1024 * 1024, 'x');
        for (qint64 n = 0; n < kFileBytes; n += block.size())
            file.write(block);
    }
    int done = 0;
    QObject::connect(&receiver, &TeskNetwork::FileTransferRequest,
                     [&](const NetFileTransfer& t, const QString&) {
                         NetFileTransfer(t).SetSavePath(
                             folder.filePath(QStringLiteral("copy.bin")));
                         receiver.RespondToFileTransfer(true, t.TransferID(), t.FileName());
                     });
    QObject::connect(&receiver, &TeskNetwork::FileTransferDone,
                     [&](const NetFileTransfer&) { ++done; });
    QObject::connect(
        &sender, &TeskNetwork::FileTransferResponse,
        [&](const NetFileTransfer&, const NetPlayer&, bool) { sender.StartFileTransfer(); });
    for (auto _ : state) {
        const int want = done + 1;
        sender.CreateFileTransfer(source);
        sender.AddFileRecipient(QString::number(receiver.MyNumber()));
        RunUntil([&] { return done >= want; });
        if (done < want)
            state.SkipWithError("the transfer did not finish");
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_FileTransfer100MBThroughTheHost)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
