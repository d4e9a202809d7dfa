#include "network/tesknetwork.h"
#include "network/keepalive.h"

#include "network/playernames.h"
#include "network/refusallog.h"
#include "network/rejointoken.h"
#include "platform/errors.h"
#include "platform/logs.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <utility>

using veld::net::Frame;
using veld::net::FrameKind;

quint16 veld::g_nSessionPort = TeskNetwork::kDefaultPort;

namespace {
// The most Qt reads off a socket at a time: small enough to stay in the
// processor's cache while its frames are read and relayed, and for its memory
// to be reused from one read to the next; a larger frame is joined in the
// peer's own buffer.
constexpr qint64 kReadBlock = 256 * 1024;

// A message or file piece goes out as soon as it is written: messages of one
// turn are already written together, and with Nagle's rule a short frame
// sent while an earlier one is unacknowledged waits for the peer's delayed
// acknowledgement (some 40 ms) before it leaves.
void SendWithoutDelay(QTcpSocket& socket) {
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}
} // namespace

struct TeskNetwork::Peer {
    QPointer<QTcpSocket> socket;
    veld::net::FrameReader reader;
    QByteArray pending;           // bytes taken off the socket, from the frame being read on
    qsizetype pos = 0;            // where in pending that frame starts
    QByteArray next;              // bytes taken off the socket after those in pending
    qsizetype nextAt = 0;         // where in next they start
    bool reading = false;         // onReadyRead is taking frames
    bool handOverDue = false;     // a long queue waits for the end of the read turn
    veld::net::SentTexts recent;  // the codes and short values it sent lately
    std::int32_t number = 0;      // 0 until the client has said hello / the host is unknown
    QHostAddress address;         // where the connection comes from (host side)
    quint64 arrival = 0;          // the how-manieth connection it was (host side)
    qint64 arrivedMs = 0;         // when it came, on m_clock (host side)
    qint64 heardMs = 0;           // when it last sent anything, on m_clock (host side)
    QString rejoinToken;          // the player's proof of his name (host side; never logged)
    QTimer* helloTimer = nullptr; // runs until the hello (host side; the socket's child)
    QTimer* frameTimer = nullptr; // runs while a frame is half-received (the socket's child)
    // Host side: a newcomer whose name a connected player holds waits, said
    // hello but not numbered, while that player's link is probed.
    struct NameClaim {
        std::int32_t holder = 0;
        QString name;
        QString version;
        QElapsedTimer since;
    };
    std::optional<NameClaim> claim;
    QTimer* claimTimer = nullptr; // runs while the claim waits (the socket's child)

    // The timers die with the socket, which may outlive this record while it
    // flushes; stopped, they can no longer reach it.
    void StopTimers() {
        for (QTimer* timer : {helloTimer, frameTimer, claimTimer})
            if (timer)
                timer->stop();
    }
};

TeskNetwork::TeskNetwork(QObject* parent)
    : QObject(parent),
      m_files(std::make_unique<veld::net::FileTransfers>(
          [this](const Frame& frame) { sendFileFrame(frame); }, [this] { return m_myNumber; })) {
    m_clock.start();
    using veld::net::FileTransfers;
    connect(m_files.get(), &FileTransfers::Request, this, &TeskNetwork::FileTransferRequest);
    connect(m_files.get(), &FileTransfers::Response, this,
            [this](const NetFileTransfer& t, std::int32_t number, bool accepted) {
                emit FileTransferResponse(t, GetPlayer(number).value_or(NetPlayer{number, {}, {}}),
                                          accepted);
            });
    connect(m_files.get(), &FileTransfers::Progress, this,
            [this](const NetFileTransfer& t) { emit FileTransferProgress(t, 0); });
    connect(m_files.get(), &FileTransfers::Done, this, &TeskNetwork::FileTransferDone);
    connect(m_files.get(), &FileTransfers::Canceled, this,
            [this](const NetFileTransfer& t) { emit FileTransferCanceled(t, 0); });
}

TeskNetwork::~TeskNetwork() {
    // Sockets die with us; their signals must not reach a half-destroyed object.
    for (auto& [socket, peer] : m_peers)
        if (socket)
            socket->disconnect(this);
}

QString TeskNetwork::LocalIP() {
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    return QStringLiteral("127.0.0.1");
}

quint16 TeskNetwork::ListeningPort() const {
    return m_server && m_server->isListening() ? m_server->serverPort() : 0;
}

void TeskNetwork::SetMaxFrameSize(qint64 size) {
    m_maxFrameSize = size;
    for (auto& [socket, peer] : m_peers)
        if (peer->number != 0 || !m_isHost)
            peer->reader.SetMaxFrameSize(size);
}

void TeskNetwork::setState(int state) {
    if (state == m_state)
        return;
    const int old = m_state;
    m_state = state;
    debugLine(QStringLiteral("State %1 -> %2").arg(old).arg(state));
    emit NetworkStateChange(old, state);
}

void TeskNetwork::debugLine(const QString& text) const {
    if (!Debug || DebugFile.isEmpty())
        return;
    QFile file(DebugFile);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + text + u'\n')
                       .toUtf8());
}

// ---- starting and ending a session ----------------------------------------

void TeskNetwork::resetSession(bool flush) {
    // Leaving on purpose (Disconnect, also as the program stops) first writes
    // out what was sent before, for a short while at most over all peers: no
    // event loop may run after it, and the last messages (the DM's maps
    // closing) must still reach the others. The socket's own wait runs no
    // event loop, and with the socket's signals cut nothing of ours runs in it.
    writeRun();
    const QDeadlineTimer flushUntil(flush ? m_limits.flushTimeoutMs : 0);
    for (auto& [socket, peer] : m_peers) {
        peer->StopTimers();
        if (!socket)
            continue;
        socket->disconnect(this);
        while (flush && socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() > 0 && !flushUntil.hasExpired())
            if (!socket->waitForBytesWritten(static_cast<int>(flushUntil.remainingTime())))
                break;
        closeSocket(socket, flush);
    }
    m_peers.clear();
    veld::net::ForgetAllPeers();
    m_files->Reset();
    m_fileRelay.Reset();
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    // Everyone but the own player leaves; then the own player too.
    const QList<NetPlayer> players = m_players.Items;
    m_players.Items.clear();
    for (const NetPlayer& player : players)
        if (player.Number != m_myNumber)
            emit PlayerRemoved(player);
    m_myNumber = 0;
    m_nextNumber = 2;
    m_versionsSaid.clear();
}

void TeskNetwork::Listen() {
    resetSession();
    m_isHost = true;
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &TeskNetwork::onNewConnection);
    if (!m_server->listen(QHostAddress::Any, Port)) {
        const QString why = m_server->errorString();
        debugLine(QStringLiteral("Listen failed: ") + why);
        setState(StateClosed);
        emit Error(static_cast<int>(m_server->serverError()), why,
                   QStringLiteral("TeskNetwork.Listen"));
        return;
    }
    debugLine(QStringLiteral("Listening on port %1").arg(m_server->serverPort()));
    m_myNumber = 1;
    setState(StateListening);
    addPlayer({m_myNumber, PlayerName, Version}, true);
}

void TeskNetwork::Connect() {
    resetSession();
    m_isHost = false;
    auto* socket = new QTcpSocket(this);
    auto peer = std::make_unique<Peer>();
    peer->socket = socket;
    peer->reader.SetMaxFrameSize(m_maxFrameSize);
    socket->setReadBufferSize(kReadBlock);
    Peer* host = peer.get();
    m_peers.emplace(socket, std::move(peer));
    connect(socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::HostLookupState)
            setState(StateLookingUp);
        else if (s == QAbstractSocket::ConnectingState)
            setState(StateConnecting);
    });
    connect(socket, &QTcpSocket::connected, this, [this, host, socket] {
        SendWithoutDelay(*socket);
        if (!veld::net::ProbeLink(*socket))
            debugLine(QStringLiteral("Keep-alive probes could not be set"));
        setState(StateJoining);
        sendTo(*host, {FrameKind::Hello,
                       0,
                       PlayerName.left(veld::net::kMaxNameLength),
                       Version.left(veld::net::kMaxVersionLength),
                       veld::net::RejoinTokenFor(RemoteHost, Port, PlayerName),
                       {}});
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, host] { onReadyRead(host); });
    connect(socket, &QTcpSocket::disconnected, this, [this, host] { onPeerClosed(host); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, host, socket](QAbstractSocket::SocketError error) {
                if (error == QAbstractSocket::RemoteHostClosedError)
                    return; // reported through disconnected
                const QString why = socket->errorString();
                debugLine(QStringLiteral("Socket error: ") + why);
                emit Error(static_cast<int>(error), why, QStringLiteral("TeskNetwork.Connect"));
                if (socket->state() != QAbstractSocket::ConnectedState)
                    onPeerClosed(host);
            });
    debugLine(QStringLiteral("Connecting to %1:%2").arg(RemoteHost).arg(Port));
    socket->connectToHost(RemoteHost, Port);
}

void TeskNetwork::Disconnect() {
    debugLine(QStringLiteral("Disconnect"));
    resetSession(true);
    setState(StateClosed);
}

// ---- players ---------------------------------------------------------------

void TeskNetwork::addPlayer(const NetPlayer& player, bool bIsMe) {
    m_players.Items << player;
    debugLine(QStringLiteral("Player %1 (%2) added").arg(player.Number).arg(player.Name));
    emit PlayerAdded(player, bIsMe);
}

void TeskNetwork::removePlayer(std::int32_t number) {
    for (qsizetype i = 0; i < m_players.Items.size(); ++i) {
        if (m_players.Items[i].Number != number)
            continue;
        const NetPlayer gone = m_players.Items.takeAt(i);
        debugLine(QStringLiteral("Player %1 removed").arg(number));
        // The session hears that he left before any box about his transfers.
        emit PlayerRemoved(gone);
        m_files->PlayerGone(number);
        m_fileRelay.PlayerGone(number);
        return;
    }
}

std::optional<NetPlayer> TeskNetwork::GetPlayer(std::int32_t number) const {
    for (const NetPlayer& player : m_players.Items)
        if (player.Number == number)
            return player;
    return std::nullopt;
}

TeskNetwork::Peer* TeskNetwork::peerOf(std::int32_t number) const {
    for (const auto& [socket, peer] : m_peers)
        if (peer->number == number)
            return peer.get();
    return nullptr;
}

void TeskNetwork::KickPlayer(const NetPlayer& player) {
    if (!m_isHost)
        return;
    // What was written to him before (the kick notice) still goes out.
    if (Peer* peer = peerOf(player.Number))
        dropPeer(peer, QStringLiteral("player %1 kicked by the host").arg(player.Number), true);
}

// ---- sending -----------------------------------------------------------------

namespace {

// Qt hands a socket's queue to the system one block per turn of the event
// loop, while a turn may read megabytes from a fast sender: a queue past this
// is handed over at once, as far as the system takes it, so that relaying
// keeps pace with reading.
constexpr qint64 kHandOverAbove = 64 * 1024;

// Own messages are written to the peers in blocks of about this size.
constexpr qsizetype kOutboxBlock = 4000;

// A buffer of frames left this large is let go once they are read.
constexpr qint64 kKeptBuffer = 1024 * 1024;

// Drops the bytes taken from the front of pending; its room is kept for the
// bytes of the next frame, unless it is large.
void DropTaken(QByteArray& pending, qsizetype taken) {
    if (taken == 0)
        return;
    const qsizetype rest = pending.size() - taken;
    if (pending.capacity() > kKeptBuffer) {
        pending = QByteArray(pending.constData() + taken, rest);
        return;
    }
    memmove(pending.data(), pending.constData() + taken, rest);
    pending.resize(rest);
}

} // namespace

void TeskNetwork::flush(QTcpSocket& socket) {
    ++m_flushing;
    socket.flush();
    --m_flushing;
}

void TeskNetwork::write(QTcpSocket& socket, const QByteArray& bytes) {
    socket.write(bytes);
    if (socket.bytesToWrite() > kHandOverAbove)
        flush(socket);
}

void TeskNetwork::onPeerClosed(Peer* peer) {
    if (m_flushing == 0) {
        onPeerGone(peer);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, socket = QPointer<QTcpSocket>(peer->socket)] {
            if (const auto it = m_peers.find(socket.data()); socket && it != m_peers.end())
                onPeerGone(it->second.get());
        },
        Qt::QueuedConnection);
}

void TeskNetwork::sendTo(Peer& peer, const Frame& frame) {
    writeRun();
    if (!peer.socket)
        return;
    if (frame.kind != FrameKind::File) {
        write(*peer.socket, veld::net::EncodeFrame(frame));
        return;
    }
    // A file chunk's bytes join the socket's queue as they are, not copied.
    if (frame.data.isEmpty()) {
        peer.socket->write(veld::net::EncodeFrame(frame));
    } else {
        peer.socket->write(veld::net::EncodeFileHead(frame));
        peer.socket->write(frame.data);
    }
    // A transfer waits on each of its few frames (offer, answer, the pieces
    // acknowledged, the end): they are handed over at once, not at the next
    // turn of the event loop.
    flush(*peer.socket);
}

// To every peer in the session but one; a peer whose unsent bytes pass the
// limit is too slow to read and is dropped. A relay hands a long queue over
// once at the end of the read turn, not once per message. Copied, the bytes
// join each queue as a copy and stay the caller's own.
void TeskNetwork::writeToPeers(const QByteArray& bytes, const Peer* except, HandOver when,
                               bool copied) {
    writeRun();
    QList<Peer*> slow;
    for (auto& [socket, peer] : m_peers) {
        if (!socket || peer.get() == except || (m_isHost && peer->number == 0))
            continue;
        if (copied)
            socket->write(bytes.constData(), bytes.size());
        else
            socket->write(bytes);
        const qint64 queued = socket->bytesToWrite();
        if (queued > m_limits.maxUnsent)
            slow << peer.get();
        else if (queued > kHandOverAbove)
            peer->handOverDue = true;
    }
    for (Peer* peer : slow)
        dropPeer(peer, QStringLiteral("too slow to read (%1 bytes waiting)")
                           .arg(peer->socket ? peer->socket->bytesToWrite() : 0));
    if (when == HandOver::Now)
        handOverDue();
}

// Consecutive messages of one connection lie side by side in its buffer, each
// stamped with its sender: they are written to every other player together,
// one write per player instead of one per message. They are copied out once:
// a long run joins every player's queue as that one shared block.
void TeskNetwork::relay(Peer* from, std::span<char> frame) {
    const qsizetype begin = frame.data() - from->pending.constData();
    const auto end = static_cast<qsizetype>(begin + frame.size());
    if (m_run.from == from && m_run.end == begin) {
        m_run.end = end;
        return;
    }
    writeRun();
    m_run = {from, begin, end};
}

// Everything else written to a player, and every change of the players, comes
// after the messages relayed or sent before it. Relayed and own messages do
// not wait at the same time: each kind is written before the other is taken.
void TeskNetwork::writeRun() {
    if (!m_outbox.isEmpty()) {
        // Copied into the queues, a block of short messages is kept for the
        // next ones: one shared with them would be let go of and taken afresh
        // each time. A long message is shared rather than copied.
        QByteArray out = std::exchange(m_outbox, {});
        const bool keep = out.capacity() <= 4 * kOutboxBlock;
        writeToPeers(out, nullptr, HandOver::Now, keep);
        if (keep && m_outbox.isEmpty()) {
            out.resize(0);
            m_outbox = std::move(out);
        }
    }
    if (!m_run.from)
        return;
    const Run run = std::exchange(m_run, {});
    writeToPeers(QByteArray(run.from->pending.constData() + run.begin, run.end - run.begin),
                 run.from, HandOver::Later);
}

// A socket that fails while writing closes, and its peer leaves m_peers: the
// sockets are gathered first.
void TeskNetwork::handOverDue() {
    writeRun();
    QVarLengthArray<QPointer<QTcpSocket>, 8> due;
    for (auto& [socket, peer] : m_peers)
        if (std::exchange(peer->handOverDue, false) && socket)
            due.append(socket);
    for (const QPointer<QTcpSocket>& socket : due)
        if (socket)
            flush(*socket);
}

bool TeskNetwork::IsOnline() const {
    return m_myNumber != 0 &&
           (m_state == StateConnected || (m_isHost && m_state == StateListening));
}

void TeskNetwork::SendMessage(NetMessage& message) {
    if (!IsOnline())
        veld::RaiseError(QStringLiteral("Not connected to a session"),
                         QStringLiteral("Veldmoran.TeskNetwork.SendMessage"));
    if (message.ValueCount() > veld::net::kMaxValues)
        veld::RaiseError(QStringLiteral("A message carries at most 10 values"),
                         QStringLiteral("Veldmoran.TeskNetwork.SendMessage"));
    // Messages sent in one turn of the event loop are encoded one behind the
    // other and written together: at the end of the turn, once they fill a
    // block, or before anything else is written (what was relayed before them
    // goes first).
    if (m_run.from)
        writeRun();
    if (m_outbox.isEmpty()) {
        if (m_outbox.capacity() < kOutboxBlock)
            m_outbox.reserve(2 * kOutboxBlock);
        if (!m_outboxDue) {
            m_outboxDue = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_outboxDue = false;
                    writeRun();
                },
                Qt::QueuedConnection);
        }
    }
    veld::net::AppendMessageFrame(m_outbox, m_myNumber, message.Code(), message.Values());
    if (m_outbox.size() >= kOutboxBlock)
        writeRun();
    message.SetSenderNumber(m_myNumber);
}

void TeskNetwork::SendMessageTo(std::int32_t number, NetMessage& message) {
    Peer* peer = m_isHost ? peerOf(number) : nullptr;
    if (!peer || number == 0)
        return;
    message.SetSenderNumber(m_myNumber);
    sendTo(*peer, {FrameKind::Message, m_myNumber, {}, {}, message.Code(), message.Values()});
}

// ---- file transfer -------------------------------------------------------------

QString TeskNetwork::CreateFileTransfer(const QString& path, bool, bool) {
    return m_files->Create(path);
}

void TeskNetwork::AddFileRecipient(const QString& number) {
    bool ok = false;
    const int player = number.trimmed().toInt(&ok);
    if (ok && GetPlayer(player))
        m_files->AddRecipient(player);
}

bool TeskNetwork::RespondToFileTransfer(bool accept, const QString& transferId, const QString&) {
    return m_files->Respond(accept, transferId);
}

void TeskNetwork::StartFileTransfer() {
    m_files->StartReady();
}

void TeskNetwork::CancelFileTransfer(const QString& transferId) {
    m_files->Cancel(transferId);
}

bool TeskNetwork::HasFileTransfer(const QString& transferId) const {
    return !m_files->Find(transferId).TransferID().isEmpty();
}

// A file frame goes to its one target: from a client through the host, from
// the host straight to that client.
void TeskNetwork::sendFileFrame(Frame frame) {
    frame.number = m_myNumber;
    Peer* peer = m_isHost ? peerOf(frame.target)
                          : (m_peers.empty() ? nullptr : m_peers.begin()->second.get());
    if (peer && m_myNumber != 0)
        sendTo(*peer, frame);
}

// The host passes a client's file frame to its target alone, stamped with the
// client's number; a frame for the host is its own. Between two clients only
// what the relay gate accepts passes: a frame it refuses is dropped here, so a
// flood of frames fills nobody's queue but the sender's own.
void TeskNetwork::hostRelayFile(Peer* from, Frame frame) {
    frame.number = from->number;
    if (frame.target == m_myNumber) {
        m_files->HandleFrame(frame);
        return;
    }
    Peer* to = frame.target != from->number ? peerOf(frame.target) : nullptr;
    if (!to || !to->socket)
        return;
    if (const auto why = m_fileRelay.Refusal(frame)) {
        veld::net::LogRefusal(from->number, QStringLiteral("file ") + veld::net::ForLog(frame.code),
                              QStringLiteral("TeskNetwork"),
                              QStringLiteral("Refused a file frame (%1) from player %2 for "
                                             "player %3: %4")
                                  .arg(veld::net::ForLog(frame.code))
                                  .arg(from->number)
                                  .arg(frame.target)
                                  .arg(*why));
        return;
    }
    sendTo(*to, frame);
    if (to->socket && to->socket->bytesToWrite() > m_limits.maxUnsent)
        dropPeer(
            to,
            QStringLiteral("too slow to read (%1 bytes waiting)").arg(to->socket->bytesToWrite()));
}

// ---- receiving ---------------------------------------------------------------

void TeskNetwork::onNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        const QHostAddress address = socket->peerAddress();
        const std::optional<int> helloWithinMs = makeRoomFor(address);
        if (!helloWithinMs) {
            veld::net::LogRefusal(0, QStringLiteral("connection cap"),
                                  QStringLiteral("TeskNetwork"),
                                  QStringLiteral("Connection from %1 refused: %2 players are "
                                                 "connected")
                                      .arg(address.toString())
                                      .arg(m_peers.size()));
            closeSocket(socket, false);
            continue;
        }
        SendWithoutDelay(*socket);
        if (!veld::net::ProbeLink(*socket))
            debugLine(QStringLiteral("Keep-alive probes could not be set"));
        auto peer = std::make_unique<Peer>();
        peer->socket = socket;
        peer->address = address;
        peer->arrival = ++m_arrivals;
        peer->arrivedMs = m_clock.elapsed();
        // Until its hello a connection may send one small frame, soon.
        peer->reader.SetMaxFrameSize(m_limits.maxHelloFrame);
        socket->setReadBufferSize(m_limits.maxHelloFrame + 4);
        Peer* p = peer.get();
        m_peers.emplace(socket, std::move(peer));
        connect(socket, &QTcpSocket::readyRead, this, [this, p] { onReadyRead(p); });
        connect(socket, &QTcpSocket::disconnected, this, [this, p] { onPeerClosed(p); });
        p->helloTimer = new QTimer(socket);
        p->helloTimer->setSingleShot(true);
        connect(p->helloTimer, &QTimer::timeout, this, [this, p, ms = *helloWithinMs] {
            if (p->number == 0)
                dropPeer(p, QStringLiteral("no hello within %1 ms").arg(ms));
        });
        p->helloTimer->start(*helloWithinMs);
        debugLine(QStringLiteral("Connection from %1").arg(socket->peerAddress().toString()));
        if (socket->bytesAvailable() > 0)
            onReadyRead(p);
    }
}

// Connections that never say hello must not keep players out: from one
// address only a few wait at once, the oldest making room for a new one once
// it has had the short while a player's copy needs to say hello; one that
// comes while the few are all that young (several players behind one router
// connecting together) has only that short while itself. When every place is
// taken the oldest waiting connection goes; only places held by players are
// never given up. The newcomer's time for its hello, or nothing when there is
// no place.
std::optional<int> TeskNetwork::makeRoomFor(const QHostAddress& address) {
    const auto oldestWaiting = [this](const QHostAddress* from) {
        Peer* oldest = nullptr;
        int count = 0;
        for (auto& [socket, peer] : m_peers) {
            if (peer->number != 0 || (from && peer->address != *from))
                continue;
            ++count;
            if (!oldest || peer->arrival < oldest->arrival)
                oldest = peer.get();
        }
        return std::pair(oldest, count);
    };
    int helloWithinMs = m_limits.helloTimeoutMs;
    if (const auto [oldest, count] = oldestWaiting(&address);
        oldest && count >= m_limits.maxUnintroducedPerAddress) {
        if (m_clock.elapsed() - oldest->arrivedMs >= m_limits.helloGraceMs)
            dropPeer(oldest, QStringLiteral("made room for a newer connection from its address"));
        else
            helloWithinMs = std::min(helloWithinMs, m_limits.helloGraceMs);
    }
    if (static_cast<int>(m_peers.size()) < m_limits.maxConnections)
        return helloWithinMs;
    if (Peer* oldest = oldestWaiting(nullptr).first) {
        dropPeer(oldest, QStringLiteral("made room for a newer connection"));
        return helloWithinMs;
    }
    return std::nullopt;
}

// Qt's read buffer is emptied at every turn: a socket whose bounded buffer is
// found full is no longer watched until a read empties it, and a frame split
// across reads would stall the connection for good. What is held besides is
// at most what Qt read once, beside the rest of one frame.
void TeskNetwork::onReadyRead(Peer* peer) {
    const QPointer<QTcpSocket> socket = peer->socket;
    if (peer->reading)
        return; // a handler's own event loop; the outer turn goes on
    peer->reading = true;
    peer->heardMs = m_clock.elapsed();
    // What the turn relayed is handed over however it ends.
    const auto handOver = qScopeGuard([this] { handOverDue(); });
    // Every complete frame is taken; a handler may end the peer (a kick, a
    // disconnect) and with it this loop. Frames are read in place in pending.
    while (socket && m_peers.count(socket.data())) {
        QByteArrayView payload;
        QString error;
        const auto result = peer->reader.Next(peer->pending, peer->pos, payload, error);
        if (result == veld::net::FrameReader::Result::NeedMore) {
            handOverDue();
            if (takeMore(*peer))
                continue;
            DropTaken(peer->pending, peer->pos);
            peer->pos = 0;
            peer->reading = false;
            watchFrameTime(peer);
            return;
        }
        if (result == veld::net::FrameReader::Result::Bad) {
            peer->reading = false;
            dropPeer(peer, error);
            return;
        }
        // Decoded into the storage of the frame before; a handler's own event
        // loop, run while that one is in use, decodes into a frame of its own.
        const bool nested = std::exchange(m_lastFrameInUse, true);
        const auto release = qScopeGuard([this, nested] { m_lastFrameInUse = nested; });
        Frame spare;
        Frame& frame = nested ? spare : m_lastFrame;
        if (!veld::net::DecodePayload(payload, frame, error, &peer->recent)) {
            peer->reading = false;
            const auto other = veld::net::OtherProtocolVersion(payload);
            if (other && (m_isHost ? peer->number == 0 : m_myNumber == 0))
                refuseOtherVersion(peer, *other);
            else
                dropPeer(peer, error);
            return;
        }
        handleFrame(peer, frame,
                    {peer->pending.data() + (peer->pos - payload.size()),
                     static_cast<std::size_t>(payload.size())});
        frame.data.clear(); // a file's piece is not kept
    }
}

// What Qt read off the socket is taken whole, without a copy where Qt holds
// it in one block; frames are read where they lie in it. A frame split
// between two such reads is joined alone: its first bytes and just the rest
// of it, after which the bytes behind it are read where they lie.
bool TeskNetwork::takeMore(Peer& peer) {
    if (peer.next.isEmpty()) {
        const qint64 available = peer.socket ? peer.socket->bytesAvailable() : 0;
        if (available <= 0)
            return false;
        peer.next = peer.socket->read(available);
        peer.nextAt = 0;
        if (peer.next.isEmpty())
            return false;
    }
    writeRun(); // relayed frames lie in pending, which changes now
    const qsizetype left = peer.pending.size() - peer.pos;
    if (left == 0) {
        peer.pending = std::exchange(peer.next, {});
        peer.pos = std::exchange(peer.nextAt, 0);
        return true;
    }
    // The reader has checked a length prefix that is there.
    const qint64 need =
        left < 4
            ? 4 - left
            : 4 + qint64(qFromBigEndian<std::int32_t>(peer.pending.constData() + peer.pos)) - left;
    const qsizetype take = std::min<qint64>(need, peer.next.size() - peer.nextAt);
    DropTaken(peer.pending, peer.pos);
    peer.pos = 0;
    peer.pending.append(peer.next.constData() + peer.nextAt, take);
    peer.nextAt += take;
    if (peer.nextAt == peer.next.size()) {
        peer.next = QByteArray();
        peer.nextAt = 0;
    }
    return true;
}

// A frame begun must end within the time limit; its clock does not restart
// while more of the same frame trickles in.
void TeskNetwork::watchFrameTime(Peer* peer) {
    if (!peer->socket)
        return;
    const bool midFrame = peer->reader.MidFrame() || peer->pending.size() > peer->pos ||
                          peer->socket->bytesAvailable() > 0;
    if (!midFrame) {
        if (peer->frameTimer)
            peer->frameTimer->stop();
        return;
    }
    if (!peer->frameTimer) {
        peer->frameTimer = new QTimer(peer->socket);
        peer->frameTimer->setSingleShot(true);
        connect(peer->frameTimer, &QTimer::timeout, this, [this, peer] {
            dropPeer(
                peer,
                QStringLiteral("a frame left half-sent for %1 ms").arg(m_limits.frameTimeoutMs));
        });
    }
    if (!peer->frameTimer->isActive())
        peer->frameTimer->start(m_limits.frameTimeoutMs);
}

void TeskNetwork::handleFrame(Peer* peer, Frame& frame, std::span<char> payload) {
    if (m_isHost)
        hostHandleFrame(peer, frame, payload);
    else
        clientHandleFrame(frame);
}

void TeskNetwork::hostHandleFrame(Peer* peer, Frame& frame, std::span<char> payload) {
    if (peer->number == 0) {
        if (peer->claim) {
            dropPeer(peer, QStringLiteral("a frame while its name was in question"));
            return;
        }
        if (frame.kind != FrameKind::Hello) {
            dropPeer(peer, QStringLiteral("a frame before its hello"));
            return;
        }
        auto refusal = veld::net::CheckJoiningName(frame.name, m_players);
        if (refusal == veld::net::NameRefusal::Taken) {
            if (startNameClaim(peer, frame))
                return;
            // A holder whose link was dead has gone: the name may be free.
            refusal = veld::net::CheckJoiningName(frame.name, m_players);
        }
        if (refusal != veld::net::NameRefusal::None) {
            refuseName(peer, static_cast<std::int32_t>(refusal), frame.name);
            return;
        }
        admit(peer, frame.name, frame.version);
        return;
    }
    if (frame.kind == FrameKind::File) {
        hostRelayFile(peer, frame);
        return;
    }
    if (frame.kind != FrameKind::Message) {
        dropPeer(
            peer,
            QStringLiteral("an unexpected frame of kind %1").arg(static_cast<int>(frame.kind)));
        return;
    }
    // The sender is the connection's player, whatever the frame says.
    const std::int32_t sender = peer->number;
    NetMessage message(std::move(frame.code), std::move(frame.values), sender);
    const auto takeBack = qScopeGuard([&] { TakeBack(frame, message); });
    if (RelayCheck && !RelayCheck(message))
        return; // refused here: the other clients never see it
    // The frame as received, stamped with the sender: its texts are not encoded
    // again, and its bytes are written from where they were read.
    veld::net::StampSender(payload.data(), sender);
    relay(peer, {payload.data() - 4, payload.size() + 4});
    emit MessageReceived(message, 0);
}

void TeskNetwork::refuseName(Peer* peer, std::int32_t refusal, const QString& name) {
    sendTo(*peer, {FrameKind::Refused, refusal, {}, {}, {}, {}});
    dropPeer(peer,
             QStringLiteral("refused the name %1: %2")
                 .arg(veld::ForLog(name), veld::net::NameRefusalText(refusal, name)),
             true);
}

// A copy of another protocol version cannot join: each side says so, naming
// both versions. The host answers in its own version before it closes, which
// lets the other copy say it too; each address is told to the host's user
// once a session.
void TeskNetwork::refuseOtherVersion(Peer* peer, std::uint8_t theirs) {
    const QString text = veld::net::OtherVersionText(theirs);
    bool tell = true;
    if (m_isHost) {
        sendTo(*peer, {FrameKind::OtherVersion, theirs, {}, {}, {}, {}});
        const QString key = peer->socket->peerAddress().toString() + u'/' + QString::number(theirs);
        tell = !m_versionsSaid.contains(key);
        m_versionsSaid.insert(key);
    }
    dropPeer(peer, QStringLiteral("protocol version %1").arg(theirs), m_isHost);
    if (tell)
        QMetaObject::invokeMethod(
            this, [this, text] { emit OtherVersion(text); }, Qt::QueuedConnection);
}

void TeskNetwork::admit(Peer* peer, const QString& name, const QString& version) {
    writeRun(); // relayed before he joined: not his
    const NetPlayer joined{m_nextNumber++, name, version};
    peer->number = joined.Number;
    peer->helloTimer->stop();
    peer->reader.SetMaxFrameSize(m_maxFrameSize);
    peer->socket->setReadBufferSize(kReadBlock);
    peer->rejoinToken = veld::net::NewRejoinToken();
    sendTo(*peer, {FrameKind::Welcome, joined.Number, {}, {}, peer->rejoinToken, {}});
    for (const NetPlayer& present : m_players.Items)
        sendTo(*peer,
               {FrameKind::PlayerJoined, present.Number, present.Name, present.Version, {}, {}});
    const Frame announce{
        FrameKind::PlayerJoined, joined.Number, joined.Name, joined.Version, {}, {}};
    for (auto& [socket, other] : m_peers)
        if (other.get() != peer && other->number != 0)
            sendTo(*other, announce);
    setState(StateConnected);
    addPlayer(joined, false);
}

// A player whose link died silently (no close reached the host) still holds
// his name until the keep-alive probes give up, while his copy joins under it
// again. When that copy proves it is his (the token of his welcome), the
// holder's system is asked at once whether the link still stands; the
// newcomer waits, unnumbered, for the answer. Anyone else gets the name only
// from a link that is really dead: nothing received from it and no answer of
// its system over the keep-alive's own time (a busy copy that reads nothing
// still has its system answer). Only one newcomer at a time waits for a name,
// and the host's own name is never in question.
bool TeskNetwork::startNameClaim(Peer* peer, const Frame& hello) {
    const auto holder = veld::net::HolderOfName(hello.name, m_players);
    if (!holder || *holder == m_myNumber)
        return false;
    Peer* held = peerOf(*holder);
    if (!held || !held->socket)
        return false;
    if (!veld::net::SameRejoinToken(hello.code, held->rejoinToken)) {
        const veld::net::KeepAlive keepAlive = veld::net::CurrentKeepAlive();
        const std::int64_t deadAfterMs = std::max<std::int64_t>(
            std::chrono::milliseconds(keepAlive.idle + keepAlive.interval * keepAlive.probes)
                .count(),
            keepAlive.unacknowledged.count());
        const auto answered = veld::net::MsSincePeerAnswered(*held->socket);
        const std::int64_t heard = m_clock.elapsed() - held->heardMs;
        if (answered && *answered >= deadAfterMs && heard >= deadAfterMs)
            dropPeer(held, QStringLiteral("nothing received and no answer for %1 ms while "
                                          "another copy asked for its name")
                               .arg(std::min<std::int64_t>(*answered, heard)));
        return false;
    }
    for (const auto& [socket, other] : m_peers)
        if (other->claim && other->claim->holder == *holder)
            return false;
    if (!veld::net::ProbeLinkNow(*held->socket))
        return false;
    peer->claim = Peer::NameClaim{*holder, hello.name, hello.version, {}};
    peer->claim->since.start();
    peer->helloTimer->stop();
    peer->claimTimer = new QTimer(peer->socket);
    peer->claimTimer->setSingleShot(true);
    connect(peer->claimTimer, &QTimer::timeout, this, [this, peer] { settleNameClaim(peer); });
    peer->claimTimer->start(m_limits.nameCheckMs);
    debugLine(QStringLiteral("Player %1's name asked for again: probing his link").arg(*holder));
    return true;
}

namespace {
// How far the system's clock of a link's last answer may lag ours.
constexpr std::int64_t kAnswerSlackMs = 50;
} // namespace

// The holder answered a probe (or sent anything) since the claim began: he is
// there and keeps his name, the newcomer is refused as any other would be.
// Otherwise his link is a ghost's: it goes, as a dead link would, and the
// newcomer takes the name.
void TeskNetwork::settleNameClaim(Peer* peer) {
    if (!peer->claim)
        return;
    const Peer::NameClaim claim = *std::exchange(peer->claim, std::nullopt);
    if (Peer* held = peerOf(claim.holder); held && held->socket) {
        const auto answered = veld::net::MsSincePeerAnswered(*held->socket);
        if (!answered || *answered + kAnswerSlackMs < claim.since.elapsed()) {
            veld::net::ProbeLink(*held->socket);
            refuseName(peer, static_cast<std::int32_t>(veld::net::NameRefusal::Taken), claim.name);
            return;
        }
        dropPeer(held, QStringLiteral("no answer within %1 ms while a copy joined under its name")
                           .arg(claim.since.elapsed()));
    }
    if (!peer->socket || !m_peers.count(peer->socket.data()))
        return;
    if (const auto refusal = veld::net::CheckJoiningName(claim.name, m_players);
        refusal != veld::net::NameRefusal::None) {
        refuseName(peer, static_cast<std::int32_t>(refusal), claim.name);
        return;
    }
    admit(peer, claim.name, claim.version);
}

// The message's code and values go back to the frame they were decoded into,
// for the next message to reuse (buffers a handler kept are not written to).
void TeskNetwork::TakeBack(Frame& frame, NetMessage& message) {
    frame.code = std::move(message.m_code);
    frame.values = std::move(message.m_values);
}

void TeskNetwork::clientHandleFrame(Frame& frame) {
    Peer* host = m_peers.empty() ? nullptr : m_peers.begin()->second.get();
    if (!host)
        return;
    if (m_myNumber == 0) {
        if (frame.kind == FrameKind::Refused) {
            const QString text = veld::net::NameRefusalText(frame.number, PlayerName);
            dropPeer(host, text);
            // Told once the state shows the copy out of the session.
            QMetaObject::invokeMethod(
                this, [this, text] { emit JoinRefused(text); }, Qt::QueuedConnection);
            return;
        }
        if (frame.kind != FrameKind::Welcome || frame.number <= 0) {
            dropPeer(host, QStringLiteral("the host sent no player number first"));
            return;
        }
        m_myNumber = frame.number;
        host->number = 1;
        veld::net::KeepRejoinToken(RemoteHost, Port, PlayerName, frame.code);
        setState(StateConnected);
        addPlayer({m_myNumber, PlayerName.left(veld::net::kMaxNameLength), Version}, true);
        return;
    }
    switch (frame.kind) {
    case FrameKind::PlayerJoined:
        if (frame.number > 0 && frame.number != m_myNumber && !GetPlayer(frame.number))
            addPlayer({frame.number, frame.name, frame.version}, false);
        return;
    case FrameKind::PlayerLeft:
        if (frame.number != m_myNumber)
            removePlayer(frame.number);
        return;
    case FrameKind::Message: {
        NetMessage message(std::move(frame.code), std::move(frame.values), frame.number);
        emit MessageReceived(message, 0);
        TakeBack(frame, message);
        return;
    }
    case FrameKind::File:
        if (frame.target == m_myNumber)
            m_files->HandleFrame(frame);
        return;
    default:
        dropPeer(
            host,
            QStringLiteral("an unexpected frame of kind %1").arg(static_cast<int>(frame.kind)));
    }
}

// ---- peers that go ---------------------------------------------------------

void TeskNetwork::dropPeer(Peer* peer, const QString& reason, bool flush) {
    const QString who = m_isHost ? (peer->number ? QStringLiteral("player %1").arg(peer->number)
                                                 : QStringLiteral("a new connection"))
                                 : QStringLiteral("the host");
    const QString line = QStringLiteral("Connection to %1 closed: %2").arg(who, reason);
    debugLine(line);
    if (peer->number == 0 && m_isHost) // many may come and go unnamed: counted, not listed
        veld::net::LogRefusal(0, reason.section(u' ', 0, 2), QStringLiteral("TeskNetwork"), line);
    else
        GlobalFunctions::WriteErrorOut(QStringLiteral("TeskNetwork.") + line);
    onPeerGone(peer, flush);
}

// Closing on purpose lets the bytes already written go out first, for a short
// while at most; a peer that broke the protocol is cut off at once.
void TeskNetwork::closeSocket(QTcpSocket* socket, bool flush) {
    socket->disconnect(this);
    if (flush && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0) {
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(m_limits.flushTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->disconnectFromHost();
        return;
    }
    socket->abort();
    socket->deleteLater();
}

void TeskNetwork::onPeerGone(Peer* peer, bool flush) {
    writeRun();
    const auto it = m_peers.find(peer->socket.data());
    if (it == m_peers.end())
        return;
    const std::unique_ptr<Peer> gone = std::move(it->second);
    m_peers.erase(it);
    gone->StopTimers();
    if (gone->claim) // the holder it waited for is probed no more
        if (Peer* held = peerOf(gone->claim->holder); held && held->socket)
            veld::net::ProbeLink(*held->socket);
    if (gone->socket)
        closeSocket(gone->socket, flush);
    if (m_isHost) {
        if (gone->number == 0)
            return;
        veld::net::ForgetPeer(gone->number);
        const Frame left{FrameKind::PlayerLeft, gone->number, {}, {}, {}, {}};
        for (auto& [socket, other] : m_peers)
            if (other->number != 0)
                sendTo(*other, left);
        const bool anyClient = std::any_of(m_peers.begin(), m_peers.end(),
                                           [](const auto& p) { return p.second->number != 0; });
        if (!anyClient)
            setState(StateListening);
        removePlayer(gone->number);
        return;
    }
    // A client without its host is out of the session.
    const bool wasInSession = m_myNumber != 0;
    resetSession();
    setState(StateClosed);
    if (wasInSession)
        emit Error(-1, QStringLiteral("The connection to the host was closed"),
                   QStringLiteral("TeskNetwork"));
}
