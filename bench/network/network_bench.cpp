// Messages between copies over 127.0.0.1: the round trip client -> host ->
// client and back through the network control, beside the floor of a raw socket
// echo; 10,000 chat lines relayed by the host to four clients, beside a plain
// relay framing and delivering the same messages along the same route. The
// floors run in the same run and, like the copies, on the one event loop.
// Files: file_bench.cpp.
#include "bench/floorratio.h"
#include "bench/network/benchsession.h"
#include "network/messagecodes.h"
#include "network/netframe.h"
#include "network/tesknetwork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

using veld::bench::Check;
using veld::bench::RatioOfMinima;
using veld::bench::RunUntil;
using veld::bench::Seconds;
using veld::bench::Session;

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

// The frames of a stream, one after another: whole frames are taken off the
// front of what arrived, a frame cut short waits for the rest.
struct FrameSplitter {
    QByteArray pending;
    // Takes the whole frames of pending, handing each (length prefix
    // included) to take; returns the bytes they span.
    template <typename Take> qsizetype Split(Take&& take) {
        qsizetype at = 0;
        while (pending.size() - at >= 4) {
            const qsizetype size = 4 + qFromBigEndian<quint32>(pending.constData() + at);
            if (pending.size() - at < size)
                break;
            take(QByteArrayView(pending.constData() + at, size));
            at += size;
        }
        return at;
    }
};

// A message as a reader takes it from its frame, plainly: the sender's number,
// the code and the values, each text from its byte count and UTF-8.
struct PlainMessage {
    std::int32_t sender = 0;
    QString code;
    QStringList values;
};
bool ReadPlainMessage(QByteArrayView frame, PlainMessage& m) {
    const char* at = frame.data() + 4 + 2; // the length, the version and the kind
    const char* const end = frame.data() + frame.size();
    const auto number = [&] {
        const std::int32_t n = qFromBigEndian<std::int32_t>(at);
        at += 4;
        return n;
    };
    const auto text = [&](QString& out) {
        if (end - at < 4)
            return false;
        const std::int32_t size = number();
        if (size < 0 || end - at < size)
            return false;
        out = QString::fromUtf8(at, size);
        at += size;
        return true;
    };
    if (end - at < 4)
        return false;
    m.sender = number();
    if (!text(m.code) || at >= end)
        return false;
    m.values.resize(static_cast<unsigned char>(*at++));
    for (QString& value : m.values)
        if (!text(value))
            return false;
    return at == end;
}

// The floor of the fan-out: the same messages framed and delivered along the
// same route, plainly. The sender writes each message's frame (its length,
// then its payload as the host relays it); the host splits what it reads into
// frames and writes the whole frames it has to each of the four readers at
// once; each reader splits what it reads into frames, takes each message's
// texts out of it and checks the line. One event loop, as the copies.
struct RawRoute {
    explicit RawRoute(int readers) {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* s = server.nextPendingConnection())
                accepted.push_back(s);
        });
        sender.connectToHost(QHostAddress::LocalHost, server.serverPort());
        RunUntil([&] { return accepted.size() == 1; });
        hostIn = accepted.front();
        for (int i = 0; i < readers; ++i) {
            auto reader = std::make_unique<Reader>();
            reader->socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
            Reader* r = reader.get();
            QObject::connect(&r->socket, &QTcpSocket::readyRead, [this, r] {
                r->frames.pending += r->socket.readAll();
                const qsizetype taken = r->frames.Split([&](QByteArrayView frame) {
                    r->same = r->same && r->got < lines.size() &&
                              ReadPlainMessage(frame, r->message) &&
                              r->message.code == veld::codes::kSendChatMsg &&
                              r->message.values.value(2) == lines[r->got] &&
                              r->message.sender == senderNumber;
                    ++r->got;
                });
                r->frames.pending.remove(0, taken);
            });
            this->readers.push_back(std::move(reader));
        }
        RunUntil([&] { return accepted.size() == static_cast<size_t>(readers) + 1; });
        hostOut.assign(accepted.begin() + 1, accepted.end());
        for (QTcpSocket* s : accepted)
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        sender.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        for (auto& r : this->readers)
            r->socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(hostIn, &QTcpSocket::readyRead, [this] {
            host.pending += hostIn->readAll();
            const qsizetype whole = host.Split([](QByteArrayView) {});
            if (whole == 0)
                return;
            const QByteArray run = host.pending.left(whole);
            for (QTcpSocket* out : hostOut)
                out->write(run);
            host.pending.remove(0, whole);
        });
    }
    // Sends every payload as a frame; returns once each reader has them all.
    void Send(const std::vector<QByteArray>& payloads) {
        for (auto& r : readers) {
            r->got = 0;
            r->same = true;
        }
        for (const QByteArray& payload : payloads) {
            const quint32 size = qToBigEndian(static_cast<quint32>(payload.size()));
            sender.write(reinterpret_cast<const char*>(&size), 4);
            sender.write(payload);
        }
        RunUntil([&] {
            return std::all_of(readers.begin(), readers.end(),
                               [&](const auto& r) { return r->got >= lines.size(); });
        });
    }
    struct Reader {
        QTcpSocket socket;
        FrameSplitter frames;
        PlainMessage message;
        qsizetype got = 0;
        bool same = true;
    };
    QTcpServer server;
    std::vector<QTcpSocket*> accepted; // the host's ends (the server's children)
    QTcpSocket sender;
    QTcpSocket* hostIn = nullptr;
    std::vector<QTcpSocket*> hostOut;
    FrameSplitter host;
    std::vector<std::unique_ptr<Reader>> readers;
    QStringList lines;             // the lines the readers must get, in order
    std::int32_t senderNumber = 0; // and their sender
};

// A chat line, other for each message and run.
QString ChatLine(int run, int i) {
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl;\\red0"
                          "\\green0\\blue128;}\\f0\\fs20\\cf1 The orc swings its axe (round %1) "
                          "and misses the paladin by %2 hairs.\\par}")
        .arg(run)
        .arg(i);
}

void BM_TenThousandChatLinesToFourClients(benchmark::State& state) {
    constexpr int kMessages = 10000;
    Session s(5); // one sender, four receivers
    TeskNetwork& sender = *s.members[0];
    const QString room = QStringLiteral("Tavern");
    std::vector<int> received(5, 0);
    QStringList lines;
    bool same = true;
    for (int i = 1; i < 5; ++i)
        QObject::connect(s.members[i].get(), &TeskNetwork::MessageReceived,
                         [&received, &same, &sender, &lines, i](const NetMessage& m, int) {
                             same = same && m.Code() == veld::codes::kSendChatMsg &&
                                    received[i] < lines.size() &&
                                    m.Values().value(2) == lines[received[i]] &&
                                    m.SenderNumber() == sender.MyNumber();
                             ++received[i];
                         });
    RawRoute raw(4);
    int run = 0;
    RatioOfMinima(
        state,
        [&] {
            // Other lines each run, made before either side is timed.
            lines.clear();
            for (int i = 0; i < kMessages; ++i)
                lines << ChatLine(run, i);
            ++run;
            std::fill(received.begin(), received.end(), 0);
            const double seconds = Seconds([&] {
                for (int i = 0; i < kMessages; ++i) {
                    NetMessage m(veld::codes::kSendChatMsg, {QString(), room, lines[i]});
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
            // The payloads as the host relays them, made before the floor is timed.
            raw.lines = lines;
            raw.senderNumber = sender.MyNumber();
            std::vector<QByteArray> payloads;
            payloads.reserve(lines.size());
            for (const QString& line : lines)
                payloads.push_back(veld::net::EncodeFrame({veld::net::FrameKind::Message,
                                                           sender.MyNumber(),
                                                           {},
                                                           {},
                                                           veld::codes::kSendChatMsg,
                                                           {QString(), room, line}})
                                       .mid(4));
            const double seconds = Seconds([&] { raw.Send(payloads); });
            for (const auto& r : raw.readers)
                Check(r->got == lines.size() && r->same, "a raw reader missed lines");
            return seconds;
        });
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_TenThousandChatLinesToFourClients)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace
