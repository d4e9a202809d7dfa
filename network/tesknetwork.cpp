#include "network/tesknetwork.h"

#include "platform/errors.h"
#include "platform/logs.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

using veld::net::Frame;
using veld::net::FrameKind;

struct TeskNetwork::Peer {
    QPointer<QTcpSocket> socket;
    veld::net::FrameReader reader;
    std::int32_t number = 0; // 0 until the client has said hello / the host is unknown
};

TeskNetwork::TeskNetwork(QObject* parent) : QObject(parent) {}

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

void TeskNetwork::resetSession() {
    for (auto& [socket, peer] : m_peers) {
        if (!socket)
            continue;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_peers.clear();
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
    Peer* host = peer.get();
    m_peers.emplace(socket, std::move(peer));
    connect(socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::HostLookupState)
            setState(StateLookingUp);
        else if (s == QAbstractSocket::ConnectingState)
            setState(StateConnecting);
    });
    connect(socket, &QTcpSocket::connected, this, [this, host] {
        setState(StateJoining);
        sendTo(*host, {FrameKind::Hello, 0, PlayerName, Version, {}, {}});
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, host] { onReadyRead(host); });
    connect(socket, &QTcpSocket::disconnected, this, [this, host] { onPeerGone(host); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, host, socket](QAbstractSocket::SocketError error) {
                if (error == QAbstractSocket::RemoteHostClosedError)
                    return; // reported through disconnected
                const QString why = socket->errorString();
                debugLine(QStringLiteral("Socket error: ") + why);
                emit Error(static_cast<int>(error), why, QStringLiteral("TeskNetwork.Connect"));
                if (socket->state() != QAbstractSocket::ConnectedState)
                    onPeerGone(host);
            });
    debugLine(QStringLiteral("Connecting to %1:%2").arg(RemoteHost).arg(Port));
    socket->connectToHost(RemoteHost, Port);
}

void TeskNetwork::Disconnect() {
    debugLine(QStringLiteral("Disconnect"));
    resetSession();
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
        emit PlayerRemoved(gone);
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
    if (Peer* peer = peerOf(player.Number))
        dropPeer(peer, QStringLiteral("player %1 kicked by the host").arg(player.Number));
}

// ---- sending -----------------------------------------------------------------

void TeskNetwork::sendTo(Peer& peer, const Frame& frame) {
    if (peer.socket)
        peer.socket->write(veld::net::EncodeFrame(frame));
}

void TeskNetwork::SendMessage(NetMessage& message) {
    const bool online = m_state == StateConnected || (m_isHost && m_state == StateListening);
    if (!online || m_myNumber == 0)
        veld::RaiseError(QStringLiteral("Not connected to a session"),
                         QStringLiteral("Veldmoran.TeskNetwork.SendMessage"));
    if (message.ValueCount() > veld::net::kMaxValues)
        veld::RaiseError(QStringLiteral("A message carries at most 10 values"),
                         QStringLiteral("Veldmoran.TeskNetwork.SendMessage"));
    const QByteArray bytes = veld::net::EncodeFrame(
        {FrameKind::Message, m_myNumber, {}, {}, message.Code(), message.Values()});
    for (auto& [socket, peer] : m_peers)
        if (socket && (peer->number != 0 || !m_isHost))
            socket->write(bytes);
    message.SetSenderNumber(m_myNumber);
}

// ---- receiving ---------------------------------------------------------------

void TeskNetwork::onNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto peer = std::make_unique<Peer>();
        peer->socket = socket;
        peer->reader.SetMaxFrameSize(m_maxFrameSize);
        Peer* p = peer.get();
        m_peers.emplace(socket, std::move(peer));
        connect(socket, &QTcpSocket::readyRead, this, [this, p] { onReadyRead(p); });
        connect(socket, &QTcpSocket::disconnected, this, [this, p] { onPeerGone(p); });
        debugLine(QStringLiteral("Connection from %1").arg(socket->peerAddress().toString()));
        if (socket->bytesAvailable() > 0)
            onReadyRead(p);
    }
}

void TeskNetwork::onReadyRead(Peer* peer) {
    const QPointer<QTcpSocket> socket = peer->socket;
    // Every complete frame is taken; a handler may end the peer (a kick, a
    // disconnect) and with it this loop.
    while (socket && m_peers.count(socket.data())) {
        QByteArray payload;
        QString error;
        const auto result = peer->reader.Next(*socket, payload, error);
        if (result == veld::net::FrameReader::Result::NeedMore)
            return;
        if (result == veld::net::FrameReader::Result::Bad) {
            dropPeer(peer, error);
            return;
        }
        const std::optional<Frame> frame = veld::net::DecodePayload(payload, error);
        if (!frame) {
            dropPeer(peer, error);
            return;
        }
        handleFrame(peer, *frame);
    }
}

void TeskNetwork::handleFrame(Peer* peer, const Frame& frame) {
    if (m_isHost)
        hostHandleFrame(peer, frame);
    else
        clientHandleFrame(frame);
}

void TeskNetwork::hostHandleFrame(Peer* peer, const Frame& frame) {
    if (peer->number == 0) {
        if (frame.kind != FrameKind::Hello) {
            dropPeer(peer, QStringLiteral("a frame before its hello"));
            return;
        }
        const NetPlayer joined{m_nextNumber++, frame.name, frame.version};
        peer->number = joined.Number;
        sendTo(*peer, {FrameKind::Welcome, joined.Number, {}, {}, {}, {}});
        for (const NetPlayer& present : m_players.Items)
            sendTo(
                *peer,
                {FrameKind::PlayerJoined, present.Number, present.Name, present.Version, {}, {}});
        const Frame announce{
            FrameKind::PlayerJoined, joined.Number, joined.Name, joined.Version, {}, {}};
        for (auto& [socket, other] : m_peers)
            if (other.get() != peer && other->number != 0)
                sendTo(*other, announce);
        setState(StateConnected);
        addPlayer(joined, false);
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
    const QByteArray relayed =
        veld::net::EncodeFrame({FrameKind::Message, sender, {}, {}, frame.code, frame.values});
    for (auto& [socket, other] : m_peers)
        if (socket && other.get() != peer && other->number != 0)
            socket->write(relayed);
    emit MessageReceived(NetMessage(frame.code, frame.values, sender), 0);
}

void TeskNetwork::clientHandleFrame(const Frame& frame) {
    Peer* host = m_peers.empty() ? nullptr : m_peers.begin()->second.get();
    if (!host)
        return;
    if (m_myNumber == 0) {
        if (frame.kind != FrameKind::Welcome || frame.number <= 0) {
            dropPeer(host, QStringLiteral("the host sent no player number first"));
            return;
        }
        m_myNumber = frame.number;
        host->number = 1;
        setState(StateConnected);
        addPlayer({m_myNumber, PlayerName, Version}, true);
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
    case FrameKind::Message:
        emit MessageReceived(NetMessage(frame.code, frame.values, frame.number), 0);
        return;
    default:
        dropPeer(
            host,
            QStringLiteral("an unexpected frame of kind %1").arg(static_cast<int>(frame.kind)));
    }
}

// ---- peers that go ---------------------------------------------------------

void TeskNetwork::dropPeer(Peer* peer, const QString& reason) {
    const QString who = m_isHost ? (peer->number ? QStringLiteral("player %1").arg(peer->number)
                                                 : QStringLiteral("a new connection"))
                                 : QStringLiteral("the host");
    const QString line = QStringLiteral("Connection to %1 closed: %2").arg(who, reason);
    debugLine(line);
    GlobalFunctions::WriteErrorOut(QStringLiteral("TeskNetwork.") + line);
    onPeerGone(peer);
}

void TeskNetwork::onPeerGone(Peer* peer) {
    const auto it = m_peers.find(peer->socket.data());
    if (it == m_peers.end())
        return;
    const std::unique_ptr<Peer> gone = std::move(it->second);
    m_peers.erase(it);
    if (gone->socket) {
        gone->socket->disconnect(this);
        gone->socket->abort();
        gone->socket->deleteLater();
    }
    if (m_isHost) {
        if (gone->number == 0)
            return;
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
