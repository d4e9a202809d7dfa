#pragma once
// The session's network control. One copy listens as host; the others connect
// to it. The host numbers the players (1 for itself, then 2, 3, ... in order of
// joining, never reused in a session) and relays every message, in order,
// stamped with the number of the connection it came from; a client learns its
// own number before any other player is reported. A peer whose frame is too
// large or does not parse is dropped with a logged reason; nothing else is
// affected. When the host goes away a client is left plainly not connected.
//
// A hostile peer cannot make the host hold much: a new connection must say
// hello within a few seconds in a small frame, the number of connections is
// capped, and so is the number of those not yet introduced from one address
// (the oldest of them makes room for a new one, also when all connections are
// taken, so that a player can always join), a frame left half-sent is dropped
// after a while, and each
// connection's buffers are bounded both ways (a client too slow to read what
// the session sends is dropped). The host relays a message only when
// RelayCheck accepts it, and a file frame only within a transfer offered,
// accepted and within its window (FileRelayGate). Closing on purpose (a kick, Disconnect) first
// lets what was written go out, for a short while at most. A name the host
// refuses (see playernames.h) gets the joiner a refusal instead of a number,
// which his copy reports with JoinRefused. A name held by a player whose link
// died silently (a copy started again after Wi-Fi went or a laptop slept)
// is not refused at once: the holder's link is probed, and a holder that does
// not answer within a few seconds is dropped as a ghost (the others hear that
// he left) and the newcomer let in; a holder that answers keeps his name.

#include "network/filerelay.h"
#include "network/filetransfers.h"
#include "network/netframe.h"
#include "network/netmessage.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>

class QTcpServer;
class QTcpSocket;

namespace veld {
// The port the connect dialog listens on or connects to; tests choose their own
// (0 lets a host take any free port).
extern quint16 g_nSessionPort;
} // namespace veld

class TeskNetwork : public QObject {
    Q_OBJECT

public:
    // States as the network-state event reports them.
    enum State : int {
        StateClosed = 0,     // not connected (also after the host went away)
        StateListening = 2,  // host without clients
        StateLookingUp = 3,  // client: resolving the host's name
        StateConnecting = 4, // client: opening the connection
        StateJoining = 5,    // client: connected, waiting for its number
        StateConnected = 7,  // client with its number, or host with clients
    };
    static constexpr quint16 kDefaultPort = 3470;
    // The host is always player 1; clients are numbered from 2.
    static constexpr std::int32_t kHostNumber = 1;

    explicit TeskNetwork(QObject* parent = nullptr);
    ~TeskNetwork() override;

    // Set up before Listen or Connect.
    bool Debug = false;
    QString DebugFile;
    QString PlayerName;
    QString Version;
    quint16 Port = kDefaultPort; // 0 lets the host take a free port (tests)
    QString RemoteHost;

    // The machine's own IPv4 address as text (127.0.0.1 when it has no other).
    static QString LocalIP();

    void Listen();
    void Connect();
    // Leaves the session: a host drops every client, a client its host.
    void Disconnect();

    int State() const { return m_state; }
    bool IsHost() const { return m_isHost; }
    // In a session with an own number: a host listening or with clients, or a
    // client its host has numbered. Only then can a message be sent.
    bool IsOnline() const;
    // The port the host listens on (the real one when Port was 0).
    quint16 ListeningPort() const;
    std::int32_t MyNumber() const { return m_myNumber; }

    // Delivers the message to every other player; sets its sender number to
    // the own number. Raises an error when not connected or listening.
    void SendMessage(NetMessage& message);
    // Host only: the message goes to that one client (an answer meant for
    // him alone); nothing when he is not in the session.
    void SendMessageTo(std::int32_t number, NetMessage& message);

    // Every player of the session, the own one included.
    const NetPlayerList& Players() const { return m_players; }
    // That player, or nothing when no such player is in the session.
    std::optional<NetPlayer> GetPlayer(std::int32_t number) const;
    // Host only: closes that player's connection; he is reported as removed.
    void KickPlayer(const NetPlayer& player);

    // Frames above this size drop their sender.
    void SetMaxFrameSize(qint64 size);

    // What one connection may cost the host; tests make them small.
    struct Limits {
        int maxConnections = 64;           // connections at once, said hello or not
        int maxUnintroducedPerAddress = 4; // from one address, not yet said hello
        int helloGraceMs = 1000;     // the hello of one beyond them; the least an oldest one waits
        qint64 maxHelloFrame = 1024; // the only frame before the hello
        qint64 maxUnsent = 32 * 1024 * 1024; // bytes waiting for a slow reader
        int helloTimeoutMs = 10000;          // from connecting to the hello
        int frameTimeoutMs = 30000;          // from a frame's first byte to its last
        int flushTimeoutMs = 2000;           // a closing connection's last writes
        int fileSilenceMs = 60000;           // a file recipient's longest silence
        int nameCheckMs = 3000; // a name's holder answers a probe within this or is a ghost
    };
    void SetLimits(const Limits& limits) {
        m_limits = limits;
        m_files->SetSilenceLimit(limits.fileSilenceMs);
    }
    const Limits& GetLimits() const { return m_limits; }

    // Host only: a message from a client is relayed and reported only when
    // this accepts it (it logs its own refusals). Unset: everything passes.
    std::function<bool(const NetMessage&)> RelayCheck;

    // File transfer (see filetransfers.h). The two flags select nothing.
    QString CreateFileTransfer(const QString& path, bool unused1 = false, bool unused2 = false);
    // A recipient (player number as text) of the transfer just created.
    void AddFileRecipient(const QString& number);
    // True when a Yes was sent (the save path could be written).
    bool RespondToFileTransfer(bool accept, const QString& transferId, const QString& fileName);
    void StartFileTransfer();
    void CancelFileTransfer(const QString& transferId);
    // Whether that transfer still runs (or waits for answers) on this copy.
    bool HasFileTransfer(const QString& transferId) const;

signals:
    void NetworkStateChange(int oldState, int newState);
    void MessageReceived(const NetMessage& message, int unused);
    void PlayerAdded(const NetPlayer& player, bool bIsMe);
    void PlayerRemoved(const NetPlayer& player);
    void Error(int number, const QString& description, const QString& source);
    // The host refused to let this copy join; the text says why.
    void JoinRefused(const QString& text);
    // The other side of a connection speaks another protocol version; the
    // text names both.
    void OtherVersion(const QString& text);
    void FileTransferRequest(const NetFileTransfer& transfer, const QString& fileName);
    void FileTransferResponse(const NetFileTransfer& transfer, const NetPlayer& player,
                              bool accepted);
    void FileTransferProgress(const NetFileTransfer& transfer, int unused);
    void FileTransferDone(const NetFileTransfer& transfer);
    void FileTransferCanceled(const NetFileTransfer& transfer, int unused);

private:
    struct Peer; // one connection: the host's to a client, or a client's to its host

    void setState(int state);
    void debugLine(const QString& text) const;
    void onNewConnection();
    // Drops the oldest connections not yet introduced so that one more fits;
    // false when every connection is a player's.
    std::optional<int> makeRoomFor(const QHostAddress& address);
    void onReadyRead(Peer* peer);
    // payload: the bytes the frame was decoded from, in the peer's own buffer.
    void handleFrame(Peer* peer, veld::net::Frame& frame, std::span<char> payload);
    void hostHandleFrame(Peer* peer, veld::net::Frame& frame, std::span<char> payload);
    // Host: a hello whose name the player of another connection holds; true
    // while that connection is probed (settleNameClaim decides).
    bool startNameClaim(Peer* peer, const veld::net::Frame& hello);
    void settleNameClaim(Peer* peer);
    void admit(Peer* peer, const QString& name, const QString& version);
    void refuseName(Peer* peer, std::int32_t refusal, const QString& name);
    void refuseOtherVersion(Peer* peer, std::uint8_t theirs);
    void clientHandleFrame(veld::net::Frame& frame);
    static void TakeBack(veld::net::Frame& frame, NetMessage& message);
    void dropPeer(Peer* peer, const QString& reason, bool flush = false);
    void onPeerGone(Peer* peer, bool flush = false);
    // A peer's connection closed. One found closed by a flush of ours leaves
    // once that write is over: the code that wrote goes on with it.
    void onPeerClosed(Peer* peer);
    // Hands the socket's queue to the system now, as far as it takes it.
    void flush(QTcpSocket& socket);
    // Writes to the socket's queue, handed over at once when it grows long.
    void write(QTcpSocket& socket, const QByteArray& bytes);
    void closeSocket(QTcpSocket* socket, bool flush);
    // A relay (later) leaves a long queue to handOverDue at the end of the
    // read turn; a send of the own copy hands it over at once.
    enum class HandOver { Now, Later };
    void writeToPeers(const QByteArray& bytes, const Peer* except, HandOver when,
                      bool copied = false);
    void handOverDue();
    // Host: a message frame relayed from that peer's buffer, written with the
    // ones next to it by writeRun.
    void relay(Peer* from, std::span<char> frame);
    void writeRun();
    bool takeMore(Peer& peer);
    void watchFrameTime(Peer* peer);
    void removePlayer(std::int32_t number);
    void addPlayer(const NetPlayer& player, bool bIsMe);
    void sendTo(Peer& peer, const veld::net::Frame& frame);
    void resetSession(bool flush = false);
    Peer* peerOf(std::int32_t number) const;
    void sendFileFrame(veld::net::Frame frame);
    void hostRelayFile(Peer* from, veld::net::Frame frame);

    QTcpServer* m_server = nullptr;
    std::map<QTcpSocket*, std::unique_ptr<Peer>> m_peers;
    NetPlayerList m_players;
    int m_state = StateClosed;
    bool m_isHost = false;
    std::int32_t m_myNumber = 0;
    std::int32_t m_nextNumber = 2;
    // Host: the addresses and versions of copies of another version already
    // told to the user this session.
    QSet<QString> m_versionsSaid;
    quint64 m_arrivals = 0; // connections taken so far, to tell the oldest
    QElapsedTimer m_clock;  // how long connections have waited
    qint64 m_maxFrameSize = veld::net::kDefaultMaxFrameSize;
    Limits m_limits;
    std::unique_ptr<veld::net::FileTransfers> m_files;
    veld::net::FileRelayGate m_fileRelay; // host: transfers between two clients
    struct Run {
        Peer* from = nullptr; // whose buffer holds the frames
        qsizetype begin = 0;  // where they start and end in it
        qsizetype end = 0;
    };
    Run m_run;                // host: message frames relayed and not yet written
    QByteArray m_outbox;      // own messages encoded, not yet written to the peers
    bool m_outboxDue = false; // a write of the outbox waits for the end of the turn
    int m_flushing = 0;       // inside flush(): a closed peer leaves afterwards
    // The frame decoded last: the next one is decoded into its storage.
    veld::net::Frame m_lastFrame;
    bool m_lastFrameInUse = false;
};
