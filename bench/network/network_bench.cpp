// Messages between copies over 127.0.0.1: the round trip client -> host ->
// client and back through the network control, beside the floor of a raw socket
// echo; four speakers' chat lines through a host as it ships (dispatcher,
// relay check, rate) to seven other clients, beside a plain relay framing and
// delivering the same messages along the same route; and what the host's check
// and dispatch cost per line. The floors run in the same run and, like the
// copies, on the one event loop.
// Files: file_bench.cpp.
#include "bench/floorratio.h"
#include "bench/network/benchsession.h"
#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "network/linerate.h"
#include "network/messagecatalog.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/netframe.h"
#include "network/roomdoors.h"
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
#include <map>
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
// same route, plainly. Each speaker writes its messages' frames (their length,
// then their payload as the host relays it); the host splits what it reads from
// each connection into frames and writes the whole frames it has to every other
// member at once; each member splits what it reads into frames, takes each
// message's texts out of it and checks the line against its speaker's next one.
// One event loop, as the copies.
struct RawRoute {
    RawRoute(int members, int speakers) {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* s = server.nextPendingConnection())
                accepted.push_back(s);
        });
        for (int i = 0; i < members; ++i) {
            auto member = std::make_unique<Member>();
            member->socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
            Member* r = member.get();
            r->got.assign(static_cast<size_t>(speakers), 0);
            QObject::connect(&r->socket, &QTcpSocket::readyRead, [this, r] {
                r->frames.pending += r->socket.readAll();
                const qsizetype taken = r->frames.Split([&](QByteArrayView frame) {
                    const bool read = ReadPlainMessage(frame, r->message);
                    const qsizetype s = r->message.sender - 2;
                    const bool known = read && s >= 0 && s < lines.size();
                    r->same = r->same && known && r->message.code == veld::codes::kSendChatMsg &&
                              r->got[s] < lines[s].size() &&
                              r->message.values.value(2) == lines[s][r->got[s]];
                    if (known)
                        ++r->got[s];
                });
                r->frames.pending.remove(0, taken);
            });
            this->members.push_back(std::move(member));
            // Numbered in the order they connect, as the host numbers players.
            RunUntil([&] { return accepted.size() == static_cast<size_t>(i) + 1; });
        }
        for (QTcpSocket* s : accepted) {
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto splitter = std::make_shared<FrameSplitter>();
            QObject::connect(s, &QTcpSocket::readyRead, [this, s, splitter] {
                splitter->pending += s->readAll();
                const qsizetype whole = splitter->Split([](QByteArrayView) {});
                if (whole == 0)
                    return;
                const QByteArray run = splitter->pending.left(whole);
                for (QTcpSocket* out : accepted)
                    if (out != s)
                        out->write(run);
                splitter->pending.remove(0, whole);
            });
        }
        for (auto& r : this->members)
            r->socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
    // Each speaker sends its payloads as frames; returns once every member has
    // every other speaker's lines.
    void Send(const std::vector<std::vector<QByteArray>>& payloads) {
        for (auto& r : members) {
            std::fill(r->got.begin(), r->got.end(), 0);
            r->same = true;
        }
        for (size_t s = 0; s < payloads.size(); ++s)
            for (const QByteArray& payload : payloads[s]) {
                const quint32 size = qToBigEndian(static_cast<quint32>(payload.size()));
                members[s]->socket.write(reinterpret_cast<const char*>(&size), 4);
                members[s]->socket.write(payload);
            }
        RunUntil([&] {
            for (size_t i = 0; i < members.size(); ++i)
                if (!Complete(i))
                    return false;
            return true;
        });
    }
    // Whether member i has every line of every speaker but its own.
    bool Complete(size_t i) const {
        for (qsizetype s = 0; s < lines.size(); ++s)
            if (static_cast<size_t>(s) != i && members[i]->got[s] != lines[s].size())
                return false;
        return true;
    }
    struct Member {
        QTcpSocket socket;
        FrameSplitter frames;
        PlainMessage message;
        std::vector<qsizetype> got; // lines taken, per speaker
        bool same = true;
    };
    QTcpServer server;
    std::vector<QTcpSocket*> accepted; // the host's ends (the server's children)
    std::vector<std::unique_ptr<Member>> members;
    QList<QStringList> lines; // per speaker (numbered from 2), the lines in order
};

// A chat line, other for each speaker, message and run.
QString ChatLine(int speaker, int run, int i) {
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}{\\colortbl;\\red0"
                          "\\green0\\blue128;}\\f0\\fs20\\cf1 Speaker %1: the orc swings its axe "
                          "(round %2) and misses the paladin by %3 hairs.\\par}")
        .arg(speaker)
        .arg(run)
        .arg(i);
}

// The host as it ships: the dispatcher takes every message from the network
// control, and the host relays only what its relay check (the sender rules,
// the room doors, the rate) accepts; each speaker's character is registered
// as its copy announces it, and the speakers are in the room they talk in.
struct ShippedHost {
    explicit ShippedHost(Session& s, int speakers) : session(s) {
        g_nMyPlayerNumber = s.host.MyNumber();
        g_bIsHost = true;
        MsgHandling::SetNetwork(&s.host);
        QObject::connect(
            &s.host, &TeskNetwork::MessageReceived, &s.host,
            [](const NetMessage& m, int) { MsgHandling::ProcessSingleMessage(m, false); });
        for (int i = 0; i < speakers; ++i) {
            TeskNetwork& member = *s.members[static_cast<size_t>(i)];
            auto player = GlobalFunctions::GetPlayer(member.MyNumber());
            player->sName = member.PlayerName;
            auto character = std::make_shared<clsCharacter>();
            character->sName = QStringLiteral("Speaker %1").arg(i + 1);
            character->nOwnerNumber = member.MyNumber();
            GlobalFunctions::AddCharacter(player, character);
            guids << character->sGUID;
        }
        // The first speaker opens the room and invites the others, who join.
        const auto send = [](TeskNetwork& from, const QString& code, const QStringList& values) {
            NetMessage m(code, values);
            from.SendMessage(m);
        };
        TeskNetwork& first = *s.members[0];
        for (int i = 0; i < speakers; ++i)
            send(first, veld::codes::kInviteToChat,
                 {QString::number(s.members[static_cast<size_t>(i)]->MyNumber()), kRoom});
        for (int i = 1; i < speakers; ++i) {
            TeskNetwork& member = *s.members[static_cast<size_t>(i)];
            send(member, veld::codes::kJoinChat, {kRoom, QString::number(member.MyNumber())});
        }
        RunUntil([&] {
            return veld::net::RoomDoors::Instance().Participants(kRoom).size() == speakers;
        });
        Check(veld::net::RoomDoors::Instance().Participants(kRoom).size() == speakers,
              "the speakers are not in the room");
    }
    ~ShippedHost() {
        MsgHandling::SetNetwork(nullptr);
        for (const QString& guid : guids)
            GlobalFunctions::RemoveCharacter(guid);
    }
    ShippedHost(const ShippedHost&) = delete;
    ShippedHost& operator=(const ShippedHost&) = delete;

    static inline const QString kRoom = QStringLiteral("Tavern");
    Session& session;
    QStringList guids; // each speaker's character
};

// Four players talk in one room, each a burst of 100 real lines (as fast as
// the shipped rate passes them at once), through a host as it ships to three
// other speakers and four listeners; the floor delivers the same lines along
// the same route plainly. Between runs each speaker's allowance is filled
// again, as the ten seconds a player waits would fill it.
void BM_ChatLinesOfFourSpeakersThroughTheShippedHost(benchmark::State& state) {
    constexpr int kSpeakers = 4;
    constexpr int kMembers = 8;
    const int perSpeaker = static_cast<int>(veld::net::LineRate::Limits{}.burstLines);
    Session s(kMembers);
    ShippedHost shipped(s, kSpeakers);
    QList<QStringList> lines(kSpeakers);
    // Per member, per speaker: the lines taken; and whether each was as sent.
    std::vector<std::vector<int>> got(kMembers, std::vector<int>(kSpeakers, 0));
    bool same = true;
    std::map<std::int32_t, int> speakerOf;
    for (int i = 0; i < kSpeakers; ++i)
        speakerOf[s.members[static_cast<size_t>(i)]->MyNumber()] = i;
    for (int m = 0; m < kMembers; ++m)
        QObject::connect(s.members[static_cast<size_t>(m)].get(), &TeskNetwork::MessageReceived,
                         [&, m](const NetMessage& msg, int) {
                             const auto it = speakerOf.find(msg.SenderNumber());
                             if (it == speakerOf.end()) {
                                 same = false;
                                 return;
                             }
                             const int k = it->second;
                             int& n = got[static_cast<size_t>(m)][static_cast<size_t>(k)];
                             same = same && msg.Code() == veld::codes::kSendChatMsg &&
                                    n < lines[k].size() && msg.Values().value(2) == lines[k][n] &&
                                    msg.Values().value(0) == shipped.guids[k];
                             ++n;
                         });
    const auto complete = [&] {
        for (int m = 0; m < kMembers; ++m)
            for (int k = 0; k < kSpeakers; ++k)
                if (k != m && got[static_cast<size_t>(m)][static_cast<size_t>(k)] < perSpeaker)
                    return false;
        return true;
    };
    RawRoute raw(kMembers, kSpeakers);
    int run = 0;
    RatioOfMinima(
        state,
        [&] {
            // Other lines each run, made before either side is timed.
            for (int k = 0; k < kSpeakers; ++k) {
                lines[k].clear();
                for (int i = 0; i < perSpeaker; ++i)
                    lines[k] << ChatLine(k + 1, run, i);
            }
            ++run;
            for (auto& member : got)
                std::fill(member.begin(), member.end(), 0);
            veld::net::LineRate::Instance().Reset();
            const double seconds = Seconds([&] {
                for (int i = 0; i < perSpeaker; ++i)
                    for (int k = 0; k < kSpeakers; ++k) {
                        NetMessage m(veld::codes::kSendChatMsg,
                                     {shipped.guids[k], ShippedHost::kRoom, lines[k][i]});
                        s.members[static_cast<size_t>(k)]->SendMessage(m);
                    }
                RunUntil(complete);
            });
            Check(complete(), "a member missed lines");
            Check(same, "a line arrived changed");
            return seconds;
        },
        [&] {
            // The payloads as the host relays them, made before the floor is timed.
            raw.lines = lines;
            std::vector<std::vector<QByteArray>> payloads(kSpeakers);
            for (int k = 0; k < kSpeakers; ++k)
                for (const QString& line : lines[k])
                    payloads[static_cast<size_t>(k)].push_back(
                        veld::net::EncodeFrame({veld::net::FrameKind::Message,
                                                k + 2,
                                                {},
                                                {},
                                                veld::codes::kSendChatMsg,
                                                {shipped.guids[k], ShippedHost::kRoom, line}})
                            .mid(4));
            const double seconds = Seconds([&] { raw.Send(payloads); });
            for (size_t i = 0; i < raw.members.size(); ++i)
                Check(raw.Complete(i) && raw.members[i]->same, "a raw member missed lines");
            return seconds;
        });
    state.SetItemsProcessed(state.iterations() * kSpeakers * perSpeaker);
}
BENCHMARK(BM_ChatLinesOfFourSpeakersThroughTheShippedHost)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// What the host does with one chat line of a client beyond reading and writing
// its frame: its relay check (the sender rule, the room doors, the rate), then
// the dispatcher handing the line to its handler, as the network control's
// message event does. The floor decides the same plainly (the speaker's owner
// and the room's participants from two hash tables) and runs the same handler.
void BM_HostRelayCostPerLine(benchmark::State& state) {
    constexpr int kSpeakers = 4;
    constexpr int kBatch = 50; // within each speaker's burst
    Session s(kSpeakers);
    ShippedHost shipped(s, kSpeakers);
    TeskNetwork& host = s.host;
    QHash<QString, std::int32_t> owners;
    for (int k = 0; k < kSpeakers; ++k)
        owners[shipped.guids[k]] = s.members[static_cast<size_t>(k)]->MyNumber();
    const QSet<std::int32_t> participants =
        veld::net::RoomDoors::Instance().Participants(ShippedHost::kRoom);
    const veld::msg::CatalogEntry* entry = veld::msg::FindEntry(veld::codes::kSendChatMsg);
    std::vector<NetMessage> messages;
    int run = 0;
    const auto make = [&] {
        messages.clear();
        for (int i = 0; i < kBatch; ++i) {
            const int k = i % kSpeakers;
            messages.emplace_back(
                veld::codes::kSendChatMsg,
                QStringList{shipped.guids[k], ShippedHost::kRoom, ChatLine(k + 1, run, i)},
                s.members[static_cast<size_t>(k)]->MyNumber());
        }
        ++run;
    };
    RatioOfMinima(
        state,
        [&] {
            make();
            veld::net::LineRate::Instance().Reset();
            int passed = 0;
            const double seconds = Seconds([&] {
                for (const NetMessage& m : messages)
                    if (host.RelayCheck(m)) {
                        ++passed;
                        MsgHandling::ProcessSingleMessage(m, false);
                    }
            });
            Check(passed == kBatch, "the host refused an honest line");
            return seconds;
        },
        [&] {
            make();
            int passed = 0;
            const double seconds = Seconds([&] {
                for (const NetMessage& m : messages) {
                    const auto owner = owners.constFind(m.Values().at(0));
                    if (owner == owners.cend() || *owner != m.SenderNumber() ||
                        !participants.contains(m.SenderNumber()))
                        continue;
                    ++passed;
                    entry->handler(veld::msg::MessageValues(entry->values, m, false));
                }
            });
            Check(passed == kBatch, "the floor refused an honest line");
            return seconds;
        },
        kBatch);
}
BENCHMARK(BM_HostRelayCostPerLine)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

} // namespace
