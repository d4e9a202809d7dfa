// Messages between copies over 127.0.0.1: the round trip client -> host ->
// client and back through the network control, beside the floor of a raw socket
// echo; 10,000 chat lines relayed by the host to four clients, beside a raw
// socket loop sending the same bytes to four readers; and a 100 MB file sent
// from one client to another through the host, beside a raw copy of the same
// file through a relay (file -> socket -> relay -> socket -> file). The floors
// run in the same run and, like the copies, on the one event loop.
#include "bench/floorratio.h"
#include "network/messagecodes.h"
#include "network/netframe.h"
#include "network/tesknetwork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

using veld::bench::Check;
using veld::bench::RatioToFloor;
using veld::bench::Seconds;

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
            client->PlayerName = QStringLiteral("Player %1").arg(i + 2);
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

// A sender connected to `readers` sockets through a listening server.
struct RawFanOut {
    explicit RawFanOut(int readers) {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* s = server.nextPendingConnection())
                accepted.push_back(s);
        });
        for (int i = 0; i < readers; ++i) {
            auto reader = std::make_unique<QTcpSocket>();
            reader->connectToHost(QHostAddress::LocalHost, server.serverPort());
            auto* counter = &received.emplace_back(0);
            QTcpSocket* socket = reader.get();
            QObject::connect(socket, &QTcpSocket::readyRead,
                             [socket, counter] { *counter += socket->readAll().size(); });
            this->readers.push_back(std::move(reader));
        }
        RunUntil([&] { return accepted.size() == static_cast<size_t>(readers); });
    }
    QTcpServer server;
    std::vector<QTcpSocket*> accepted; // the writing ends (the server's children)
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    std::deque<qint64> received;
};

void BM_TenThousandChatLinesToFourClients(benchmark::State& state) {
    constexpr int kMessages = 10000;
    Session s(5); // one sender, four receivers
    TeskNetwork& sender = *s.members[0];
    std::vector<int> received(5, 0);
    bool same = true;
    for (int i = 1; i < 5; ++i)
        QObject::connect(s.members[i].get(), &TeskNetwork::MessageReceived,
                         [&received, &same, &sender, i](const NetMessage& m, int) {
                             same = same && m.Code() == veld::codes::kSendChatMsg &&
                                    m.Values().value(2) == kLine &&
                                    m.SenderNumber() == sender.MyNumber();
                             ++received[i];
                         });
    RawFanOut raw(4);
    // The frame each reader gets per line, as the host relays it.
    const QByteArray frame = veld::net::EncodeFrame({veld::net::FrameKind::Message,
                                                     2,
                                                     {},
                                                     {},
                                                     veld::codes::kSendChatMsg,
                                                     {QString(), QStringLiteral("Tavern"), kLine}});
    RatioToFloor(
        state,
        [&] {
            std::fill(received.begin(), received.end(), 0);
            const double seconds = Seconds([&] {
                for (int i = 0; i < kMessages; ++i) {
                    NetMessage m(veld::codes::kSendChatMsg,
                                 {QString(), QStringLiteral("Tavern"), kLine});
                    sender.SendMessage(m);
                }
                RunUntil([&] {
                    for (int i = 1; i < 5; ++i)
                        if (received[i] < kMessages)
                            return false;
                    return true;
                });
            });
            for (int i = 1; i < 5; ++i)
                Check(received[i] == kMessages, "a client missed lines");
            Check(same, "a line arrived changed");
            return seconds;
        },
        [&] {
            std::fill(raw.received.begin(), raw.received.end(), 0);
            const qint64 want = qint64(kMessages) * frame.size();
            const double seconds = Seconds([&] {
                for (int i = 0; i < kMessages; ++i)
                    for (QTcpSocket* out : raw.accepted)
                        out->write(frame);
                RunUntil([&] {
                    return std::all_of(raw.received.begin(), raw.received.end(),
                                       [&](qint64 n) { return n >= want; });
                });
            });
            Check(std::all_of(raw.received.begin(), raw.received.end(),
                              [&](qint64 n) { return n == want; }),
                  "a raw reader missed bytes");
            return seconds;
        });
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_TenThousandChatLinesToFourClients)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr qint64 kFileBytes = 100 * 1024 * 1024;

// A file of kFileBytes whose every byte depends on its place, so that a piece
// lost, doubled or moved shows.
void WriteSourceFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qint64 n = 0; n < kFileBytes; n += block.size()) {
        for (qsizetype i = 0; i < block.size(); i += 8) {
            const quint64 v = (quint64(n + i) * 0x9E3779B97F4A7C15ull) >> 7;
            memcpy(block.data() + i, &v, 8);
        }
        file.write(block);
    }
}

// The two files hold the same bytes.
bool SameBytes(const QString& a, const QString& b) {
    QFile one(a);
    QFile two(b);
    if (!one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly) ||
        one.size() != two.size())
        return false;
    while (!one.atEnd())
        if (one.read(1024 * 1024) != two.read(1024 * 1024))
            return false;
    return true;
}

// The floor: the file read in blocks and written to a socket, relayed by a
// second pair of sockets, written to a file at the far end; the sender keeps
// only a few blocks unsent, as a file sender must.
struct RawRelay {
    RawRelay() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* s = server.nextPendingConnection())
                ends.push_back(s);
        });
        sender.connectToHost(QHostAddress::LocalHost, server.serverPort());
        RunUntil([&] { return ends.size() == 1; });
        relayOut.connectToHost(QHostAddress::LocalHost, server.serverPort());
        RunUntil([&] { return ends.size() == 2; });
        QTcpSocket* relayIn = ends[0];
        QTcpSocket* receiver = ends[1];
        QObject::connect(relayIn, &QTcpSocket::readyRead,
                         [this, relayIn] { relayOut.write(relayIn->readAll()); });
        QObject::connect(receiver, &QTcpSocket::readyRead, [this, receiver] {
            const QByteArray bytes = receiver->readAll();
            target->write(bytes);
            got += bytes.size();
        });
    }
    void Copy(const QString& from, const QString& to) {
        QFile source(from);
        source.open(QIODevice::ReadOnly);
        target = std::make_unique<QFile>(to);
        target->open(QIODevice::WriteOnly);
        got = 0;
        constexpr qint64 kBlock = 1024 * 1024;
        while (!source.atEnd()) {
            sender.write(source.read(kBlock));
            RunUntil([&] { return sender.bytesToWrite() < 4 * kBlock; });
        }
        RunUntil([&] { return got >= kFileBytes; });
        target.reset();
    }
    QTcpServer server;
    std::vector<QTcpSocket*> ends; // the accepted ends (the server's children)
    QTcpSocket sender;
    QTcpSocket relayOut;
    std::unique_ptr<QFile> target;
    qint64 got = 0;
};

void BM_FileTransfer100MBThroughTheHost(benchmark::State& state) {
    Session s(2);
    TeskNetwork& sender = *s.members[0];
    TeskNetwork& receiver = *s.members[1];
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.bin"));
    const QString copy = folder.filePath(QStringLiteral("copy.bin"));
    const QString rawCopy = folder.filePath(QStringLiteral("raw.bin"));
    WriteSourceFile(source);
    int done = 0;
    QObject::connect(&receiver, &TeskNetwork::FileTransferRequest,
                     [&](const NetFileTransfer& t, const QString&) {
                         NetFileTransfer(t).SetSavePath(copy);
                         receiver.RespondToFileTransfer(true, t.TransferID(), t.FileName());
                     });
    QObject::connect(&receiver, &TeskNetwork::FileTransferDone,
                     [&](const NetFileTransfer&) { ++done; });
    QObject::connect(
        &sender, &TeskNetwork::FileTransferResponse,
        [&](const NetFileTransfer&, const NetPlayer&, bool) { sender.StartFileTransfer(); });
    RawRelay raw;
    RatioToFloor(
        state,
        [&] {
            QFile::remove(copy);
            const int want = done + 1;
            const double seconds = Seconds([&] {
                sender.CreateFileTransfer(source);
                sender.AddFileRecipient(QString::number(receiver.MyNumber()));
                RunUntil([&] { return done >= want; });
            });
            Check(done >= want, "the transfer did not finish");
            Check(SameBytes(copy, source), "the file received differs from the file sent");
            return seconds;
        },
        [&] {
            QFile::remove(rawCopy);
            const double seconds = Seconds([&] { raw.Copy(source, rawCopy); });
            Check(SameBytes(rawCopy, source), "the raw copy differs from the file");
            return seconds;
        });
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
// A few runs, whatever the minimum time asked: one 100 MB run is too noisy to tell.
BENCHMARK(BM_FileTransfer100MBThroughTheHost)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
