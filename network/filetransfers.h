#pragma once
// Files sent between players over the session's own connections.
//
// The sender offers a file to each recipient; each answers; once the sender's
// window starts the transfer, the file goes out in bounded chunks to every
// recipient who accepted. A recipient acknowledges what it has taken for its
// file, and the sender keeps only a few chunks unacknowledged per recipient, so
// no buffer grows with the file and game messages sent meanwhile wait behind a
// few chunks at most. The file is read and written on a thread of its own, a
// few megabytes ahead at most (FileSpool). The receiver writes into a temporary
// file in the folder it chose and renames it only when every write succeeded
// and the length and checksum announced at the end match; a cancel, a departed
// peer or a mismatch removes it.
//
// Every frame names one target player; the host relays a file frame to that
// player alone and stamps it with the sender's number.

#include "network/netframe.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// One transfer as the window sees it. Copies share the same transfer.
class NetFileTransfer {
public:
    struct State;
    NetFileTransfer() = default;
    explicit NetFileTransfer(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    QString TransferID() const;
    // The file's bare name as offered (never a path).
    QString FileName() const;
    QString SavePath() const;
    // Where a receiver stores the file; set before answering Yes.
    void SetSavePath(const QString& path);
    double PercentDone() const;
    qint64 BytesDone() const;
    qint64 TotalBytes() const;
    QString TimeElapsed() const;
    QString TimeRemaining() const;
    int PendingAnswers() const;
    int AnyAccepted() const;

private:
    std::shared_ptr<State> m_state;
};

namespace veld::net {

class FileTransfers : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kChunkBytes = 128 * 1024;
    // Unacknowledged bytes per recipient.
    static constexpr qint64 kWindowBytes = 8 * kChunkBytes;
    // Offers of one sender waiting for an answer at once; more are refused.
    static constexpr int kMaxPendingOffers = 8;
    static constexpr qint64 kMaxFileBytes = qint64(1) << 40;
    // The closing frame carries the checksum of the file in hex (FileChecksum),
    // computed by both ends as the bytes pass, each on the thread that reads
    // or writes the file (FileSpool).

    // `send` delivers a file frame to its target; `me` answers the own player number.
    FileTransfers(std::function<void(const Frame&)> send, std::function<std::int32_t()> me,
                  QObject* parent = nullptr);
    ~FileTransfers() override;

    // Sender: a transfer of that file (nothing yet sent); its id, or "" when
    // the file cannot be read.
    QString Create(const QString& path);
    // Sender: offers the transfer just created to that player.
    void AddRecipient(std::int32_t number);
    // Sender: starts the transfer whose answers have just become complete.
    void StartReady();
    // Receiver: answers an offer; a Yes needs the transfer's save path. True
    // when a Yes was sent: the file could be made first (else the user is told
    // why and the answer is No).
    bool Respond(bool accept, const QString& id);
    // Either side: ends the transfer for this copy and tells the others.
    void Cancel(const QString& id);

    // A file frame for this copy; frame.number is its sender.
    void HandleFrame(const Frame& frame);
    // A player left: transfers from him end, he leaves the recipients.
    void PlayerGone(std::int32_t number);
    // A recipient who acknowledges nothing for this long while the sender
    // waits on him leaves the transfer (his side is cancelled); the others go on.
    void SetSilenceLimit(int ms) { m_silenceMs = ms; }
    // The session ended: every transfer ends.
    void Reset();

    // The transfer of that id on this copy, if any.
    NetFileTransfer Find(const QString& id) const;

signals:
    void Request(const NetFileTransfer& transfer, const QString& fileName);
    void Response(const NetFileTransfer& transfer, std::int32_t player, bool accepted);
    void Progress(const NetFileTransfer& transfer);
    void Done(const NetFileTransfer& transfer);
    void Canceled(const NetFileTransfer& transfer);

private:
    using StatePtr = std::shared_ptr<NetFileTransfer::State>;

    void send(std::int32_t target, const QString& op, const QStringList& values,
              const QByteArray& data = {});
    void onOffer(std::int32_t from, const QStringList& v);
    void onAnswer(std::int32_t from, const StatePtr& s, bool accepted);
    void onChunk(std::int32_t from, const StatePtr& s, const QStringList& v, const QByteArray& d);
    void onAck(std::int32_t from, const StatePtr& s, qint64 received);
    void onDone(std::int32_t from, const StatePtr& s, const QStringList& v);
    void onFinished(std::int32_t from, const StatePtr& s);
    void receiveFailed(const StatePtr& s, const QString& reason);
    void recipientLeft(const StatePtr& s, std::int32_t number);
    void pump(const StatePtr& s);
    void stopSending(const StatePtr& s);
    void progress(const StatePtr& s, bool force);
    void end(const StatePtr& s, bool done);
    void dropSilentRecipients();

    std::function<void(const Frame&)> m_send;
    std::function<std::int32_t()> m_me;
    std::map<QString, StatePtr> m_transfers;
    QString m_lastCreated;
    QString m_readyToStart;
    int m_silenceMs = 60000;
    QTimer m_silence; // runs while a transfer of this copy sends
};

} // namespace veld::net
