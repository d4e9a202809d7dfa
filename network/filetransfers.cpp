#include "network/filetransfers.h"

#include "network/fileops.h"
#include "network/filespool.h"
#include "platform/writefailure.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

using namespace veld::net::fileop;

constexpr qint64 kProgressIntervalMs = 100;
constexpr qsizetype kMaxNameLength = 255;

enum class Answer { Waiting, Accepted, Rejected, Finished, Gone };

struct Recipient {
    std::int32_t number = 0;
    Answer answer = Answer::Waiting;
    qint64 acked = 0;
    qint64 heardMs = 0; // the transfer's clock at his last acknowledgement
};

constexpr int kSilenceCheckMs = 250;

const QString kNotAsSent = QStringLiteral("the bytes received are not the file that was sent");

QString Minutes(qint64 ms) {
    return QString::number(double(ms) / 60000.0, 'f', 1) + QStringLiteral(" Mins");
}

// The name without control characters and invisible format marks (a
// right-to-left override shows "x.exe" as "exe.x"), so what is shown is what
// is saved.
QString Visible(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            out += c;
    return out;
}

// The last part of a name that may hold folders of either kind of separator.
QString BareName(const QString& name) {
    QString bare = QFileInfo(Visible(name).replace(u'\\', u'/')).fileName().trimmed();
    if (bare == QStringLiteral(".") || bare == QStringLiteral(".."))
        bare.clear();
    return bare.left(kMaxNameLength);
}

// A received transfer's key: ids are the sender's to choose, so two senders'
// ids never meet.
QString Scoped(std::int32_t sender, const QString& id) {
    return QString::number(sender) + u'/' + id;
}

} // namespace

struct NetFileTransfer::State {
    QString id;     // the key on this copy; a receiver's is scoped by its sender
    QString wireId; // the id as the sender named it, in every frame
    QString fileName;
    QString savePath;
    qint64 total = 0;
    qint64 done = 0;
    QElapsedTimer clock;
    qint64 lastProgressMs = -kProgressIntervalMs;
    // Sender side.
    bool sending = false;
    bool started = false;
    bool doneSent = false;
    QString sourcePath;
    std::unique_ptr<QFile> source;
    qint64 sent = 0;
    std::vector<Recipient> recipients;
    // Receiver side.
    std::int32_t sender = 0;
    bool accepted = false;
    std::unique_ptr<QSaveFile> target;
    // Both sides, while the transfer runs: the file read or written and hashed
    // (declared after the file it uses, so that it ends first).
    std::unique_ptr<veld::net::FileSpool> spool;

    Recipient* recipient(std::int32_t number) {
        for (Recipient& r : recipients)
            if (r.number == number)
                return &r;
        return nullptr;
    }
    int count(Answer answer) const {
        return static_cast<int>(
            std::count_if(recipients.begin(), recipients.end(),
                          [&](const Recipient& r) { return r.answer == answer; }));
    }
};

QString NetFileTransfer::TransferID() const {
    return m_state ? m_state->id : QString();
}
QString NetFileTransfer::FileName() const {
    return m_state ? m_state->fileName : QString();
}
QString NetFileTransfer::SavePath() const {
    return m_state ? m_state->savePath : QString();
}
void NetFileTransfer::SetSavePath(const QString& path) {
    if (m_state)
        m_state->savePath = path;
}
qint64 NetFileTransfer::BytesDone() const {
    return m_state ? m_state->done : 0;
}
qint64 NetFileTransfer::TotalBytes() const {
    return m_state ? m_state->total : 0;
}
double NetFileTransfer::PercentDone() const {
    if (!m_state)
        return 0;
    return m_state->total > 0 ? 100.0 * double(m_state->done) / double(m_state->total) : 100.0;
}
QString NetFileTransfer::TimeElapsed() const {
    return Minutes(m_state && m_state->clock.isValid() ? m_state->clock.elapsed() : 0);
}
QString NetFileTransfer::TimeRemaining() const {
    if (!m_state || !m_state->clock.isValid() || m_state->done <= 0)
        return QStringLiteral("?");
    const double rate =
        double(m_state->done) / double(std::max<qint64>(m_state->clock.elapsed(), 1));
    return Minutes(static_cast<qint64>(double(m_state->total - m_state->done) / rate));
}
int NetFileTransfer::PendingAnswers() const {
    return m_state ? m_state->count(Answer::Waiting) : 0;
}
int NetFileTransfer::AnyAccepted() const {
    return m_state && (m_state->count(Answer::Accepted) + m_state->count(Answer::Finished)) > 0;
}

namespace veld::net {

FileTransfers::FileTransfers(std::function<void(const Frame&)> send,
                             std::function<std::int32_t()> me, QObject* parent)
    : QObject(parent), m_send(std::move(send)), m_me(std::move(me)) {
    m_silence.setInterval(kSilenceCheckMs);
    connect(&m_silence, &QTimer::timeout, this, &FileTransfers::dropSilentRecipients);
}

FileTransfers::~FileTransfers() = default;

NetFileTransfer FileTransfers::Find(const QString& id) const {
    const auto it = m_transfers.find(id);
    return it == m_transfers.end() ? NetFileTransfer() : NetFileTransfer(it->second);
}

void FileTransfers::send(std::int32_t target, const QString& op, const QStringList& values,
                         const QByteArray& data) {
    Frame frame;
    frame.kind = FrameKind::File;
    frame.target = target;
    frame.code = op;
    frame.values = values;
    frame.data = data;
    m_send(frame);
}

// ---- the sender ----------------------------------------------------------------

QString FileTransfers::Create(const QString& path) {
    // Recipients added after a failed Create must not be offered an earlier file.
    m_lastCreated.clear();
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return {};
    auto s = std::make_shared<NetFileTransfer::State>();
    s->id = QString::number(m_me()) + u':' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    s->wireId = s->id;
    s->fileName = BareName(info.fileName());
    s->sourcePath = info.absoluteFilePath();
    s->total = info.size();
    s->sending = true;
    m_transfers[s->id] = s;
    m_lastCreated = s->id;
    return s->id;
}

void FileTransfers::AddRecipient(std::int32_t number) {
    const auto it = m_transfers.find(m_lastCreated);
    if (it == m_transfers.end() || number <= 0 || number == m_me())
        return;
    const StatePtr& s = it->second;
    if (s->started || s->recipient(number))
        return;
    s->recipients.push_back({number});
    send(number, kOffer, {s->wireId, s->fileName, QString::number(s->total)});
}

void FileTransfers::StartReady() {
    const auto it = m_transfers.find(m_readyToStart);
    m_readyToStart.clear();
    if (it == m_transfers.end())
        return;
    const StatePtr s = it->second;
    if (s->started || !NetFileTransfer(s).AnyAccepted())
        return;
    s->source = std::make_unique<QFile>(s->sourcePath);
    if (!s->source->open(QIODevice::ReadOnly)) {
        for (const Recipient& r : s->recipients)
            if (r.answer == Answer::Accepted)
                send(r.number, kCancel, {s->wireId});
        end(s, false);
        return;
    }
    s->started = true;
    s->spool = std::make_unique<FileSpool>(*s->source, s->total, kChunkBytes);
    s->clock.start();
    m_silence.start();
    pump(s);
}

void FileTransfers::onAnswer(std::int32_t from, const StatePtr& s, bool accepted) {
    Recipient* r = s->recipient(from);
    if (!r || r->answer != Answer::Waiting)
        return;
    r->answer = accepted ? Answer::Accepted : Answer::Rejected;
    if (s->count(Answer::Waiting) == 0)
        m_readyToStart = s->id;
    emit Response(NetFileTransfer(s), from, accepted);
}

// Sends chunks while every accepted recipient has room in its window, then the
// closing frame once the whole file went out.
void FileTransfers::pump(const StatePtr& s) {
    if (!s->started || s->doneSent)
        return;
    while (s->sent < s->total) {
        qint64 slowest = -1;
        for (const Recipient& r : s->recipients)
            if (r.answer == Answer::Accepted)
                slowest = slowest < 0 ? r.acked : std::min(slowest, r.acked);
        if (slowest < 0 || s->sent - slowest >= kWindowBytes)
            return;
        const QByteArray piece = s->spool->Take();
        if (piece.isEmpty()) { // the file shrank or can no longer be read
            stopSending(s);
            return;
        }
        for (const Recipient& r : s->recipients)
            if (r.answer == Answer::Accepted)
                send(r.number, kChunk, {s->wireId, QString::number(s->sent)}, piece);
        s->sent += piece.size();
    }
    const QByteArray checksum = s->spool->Finish();
    if (checksum.isEmpty()) {
        stopSending(s);
        return;
    }
    const QString sum = QString::fromLatin1(checksum.toHex());
    for (const Recipient& r : s->recipients)
        if (r.answer == Answer::Accepted)
            send(r.number, kDone, {s->wireId, QString::number(s->total), sum});
    s->doneSent = true;
}

// The file can no longer be sent: every recipient is told.
void FileTransfers::stopSending(const StatePtr& s) {
    for (const Recipient& r : s->recipients)
        if (r.answer == Answer::Accepted)
            send(r.number, kCancel, {s->wireId});
    end(s, false);
}

void FileTransfers::onAck(std::int32_t from, const StatePtr& s, qint64 received) {
    Recipient* r = s->recipient(from);
    if (!r || r->answer != Answer::Accepted || received < r->acked || received > s->sent)
        return;
    r->acked = received;
    r->heardMs = s->clock.elapsed();
    qint64 slowest = s->total;
    for (const Recipient& other : s->recipients)
        if (other.answer == Answer::Accepted)
            slowest = std::min(slowest, other.acked);
    s->done = slowest;
    progress(s, false);
    pump(s);
}

void FileTransfers::onFinished(std::int32_t from, const StatePtr& s) {
    Recipient* r = s->recipient(from);
    if (!r || r->answer != Answer::Accepted || !s->doneSent)
        return;
    r->answer = Answer::Finished;
    r->acked = s->total;
    if (s->count(Answer::Accepted) == 0) {
        s->done = s->total;
        progress(s, true);
        end(s, true);
    }
}

// A recipient who cancels or leaves: before answering it counts as a refusal;
// the transfer ends when nobody is left to receive it.
void FileTransfers::recipientLeft(const StatePtr& s, std::int32_t number) {
    Recipient* r = s->recipient(number);
    if (!r)
        return;
    if (r->answer == Answer::Waiting) {
        onAnswer(number, s, false);
        return;
    }
    if (r->answer != Answer::Accepted)
        return;
    r->answer = Answer::Gone;
    if (!s->started || s->count(Answer::Accepted) > 0) {
        pump(s);
        return;
    }
    end(s, s->count(Answer::Finished) > 0);
}

// ---- the receiver ----------------------------------------------------------------

void FileTransfers::onOffer(std::int32_t from, const QStringList& v) {
    bool ok = false;
    const qint64 size = v.value(2).toLongLong(&ok);
    const QString& id = v.value(0);
    if (id.isEmpty() || id.size() > kMaxIdLength || m_transfers.count(Scoped(from, id)))
        return;
    const auto waiting = std::count_if(m_transfers.begin(), m_transfers.end(), [&](const auto& t) {
        return !t.second->sending && t.second->sender == from && !t.second->accepted;
    });
    if (!ok || size < 0 || size > kMaxFileBytes || waiting >= kMaxPendingOffers) {
        send(from, kAnswer, {id, QStringLiteral("0")});
        return;
    }
    auto s = std::make_shared<NetFileTransfer::State>();
    s->id = Scoped(from, id);
    s->wireId = id;
    s->fileName = BareName(v.value(1));
    s->total = size;
    s->sender = from;
    m_transfers[s->id] = s;
    emit Request(NetFileTransfer(s), s->fileName);
}

bool FileTransfers::Respond(bool accept, const QString& id) {
    const auto it = m_transfers.find(id);
    if (it == m_transfers.end() || it->second->sending || it->second->accepted)
        return false;
    const StatePtr s = it->second;
    if (accept) {
        // Only the chosen folder: the chosen name is reduced to a bare name too.
        const QFileInfo chosen(s->savePath.trimmed());
        const QString name = BareName(chosen.fileName());
        accept = !s->fileName.isEmpty() && !name.isEmpty();
        if (accept)
            s->savePath = QDir(chosen.absolutePath()).filePath(name);
        else if (!s->fileName.isEmpty())
            veld::SayWriteFailed(s->savePath, QStringLiteral("it names no file"),
                                 veld::WriteKind::Save);
    }
    // The file is made before the answer goes out, so that the sender hears a
    // Yes only from a recipient who can store the file.
    if (accept) {
        s->target = std::make_unique<QSaveFile>(s->savePath);
        accept = s->target->open(QIODevice::WriteOnly);
        if (!accept)
            veld::SayWriteFailed(s->savePath, s->target->errorString(), veld::WriteKind::Save);
    }
    send(s->sender, kAnswer, {s->wireId, accept ? QStringLiteral("1") : QStringLiteral("0")});
    if (!accept) {
        s->target.reset();
        m_transfers.erase(id);
        return false;
    }
    s->accepted = true;
    s->spool = std::make_unique<FileSpool>(*s->target, s->total);
    s->clock.start();
    return true;
}

void FileTransfers::onChunk(std::int32_t from, const StatePtr& s, const QStringList& v,
                            const QByteArray& d) {
    if (s->sending || s->sender != from || !s->accepted)
        return;
    bool ok = false;
    const qint64 offset = v.value(1).toLongLong(&ok);
    const bool fits = ok && offset == s->done && s->done + d.size() <= s->total;
    // Written and hashed on the spool's thread; a write that failed shows here
    // at a later chunk, or at the end.
    if (!fits) {
        receiveFailed(s, kNotAsSent);
        return;
    }
    if (!s->spool->Put(d)) {
        receiveFailed(s, {});
        return;
    }
    s->done += d.size();
    send(from, kAck, {s->wireId, QString::number(s->done)});
    progress(s, false);
}

void FileTransfers::onDone(std::int32_t from, const StatePtr& s, const QStringList& v) {
    if (s->sending || s->sender != from || !s->accepted)
        return;
    if (v.value(1) != QString::number(s->done) || s->done != s->total) {
        receiveFailed(s, kNotAsSent);
        return;
    }
    const QByteArray checksum = s->spool->Finish(); // empty when a write failed
    if (checksum.isEmpty()) {
        receiveFailed(s, {});
        return;
    }
    if (v.value(2) != QString::fromLatin1(checksum.toHex())) {
        receiveFailed(s, kNotAsSent);
        return;
    }
    // Synced, closed and renamed over the chosen name, each step checked; a
    // failure leaves whatever was there before.
    // QSaveFile's own sync before the rename leaves its failure unsaid.
    if (!s->target->flush()) {
        receiveFailed(s, {});
        return;
    }
    if (::fsync(s->target->handle()) != 0) {
        receiveFailed(s, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (!s->target->commit()) {
        receiveFailed(s, {});
        return;
    }
    progress(s, true);
    end(s, true);
    // The sender learns of it once the file is here under its name.
    send(from, kFinished, {s->wireId});
}

// The file cannot be received whole: the sender is told, the temporary file
// goes, the user learns which file failed and why (`reason`, or else the
// file's own error).
void FileTransfers::receiveFailed(const StatePtr& s, const QString& reason) {
    send(s->sender, kCancel, {s->wireId});
    s->spool.reset(); // its thread no longer touches the file
    const QString why = reason.isEmpty() && s->target ? s->target->errorString() : reason;
    const QString path = s->savePath;
    end(s, false);
    veld::SayWriteFailed(path, why, veld::WriteKind::Save);
}

// ---- both sides ----------------------------------------------------------------

void FileTransfers::HandleFrame(const Frame& frame) {
    const std::int32_t from = frame.number;
    const QStringList& v = frame.values;
    if (frame.code == kOffer) {
        onOffer(from, v);
        return;
    }
    // A transfer received from that sender, or one this copy sends.
    auto it = m_transfers.find(Scoped(from, v.value(0)));
    if (it == m_transfers.end())
        it = m_transfers.find(v.value(0));
    if (it == m_transfers.end())
        return;
    const StatePtr s = it->second;
    // Frames about a transfer come from its other side only.
    const bool fromOtherSide = s->sending ? s->recipient(from) != nullptr : s->sender == from;
    if (!fromOtherSide)
        return;
    if (frame.code == kAnswer && s->sending && !s->started)
        onAnswer(from, s, v.value(1) == QStringLiteral("1"));
    else if (frame.code == kChunk)
        onChunk(from, s, v, frame.data);
    else if (frame.code == kAck && s->sending)
        onAck(from, s, v.value(1).toLongLong());
    else if (frame.code == kDone)
        onDone(from, s, v);
    else if (frame.code == kFinished && s->sending)
        onFinished(from, s);
    else if (frame.code == kCancel)
        s->sending ? recipientLeft(s, from) : end(s, false);
}

void FileTransfers::Cancel(const QString& id) {
    const auto it = m_transfers.find(id);
    if (it == m_transfers.end())
        return;
    const StatePtr s = it->second;
    if (s->sending) {
        for (const Recipient& r : s->recipients)
            if (r.answer == Answer::Accepted || r.answer == Answer::Waiting)
                send(r.number, kCancel, {s->wireId});
    } else {
        send(s->sender, kCancel, {s->wireId});
    }
    // The canceling copy closes its own window: no event for it.
    s->spool.reset();
    s->target.reset();
    m_transfers.erase(it);
}

void FileTransfers::PlayerGone(std::int32_t number) {
    std::vector<StatePtr> affected;
    for (const auto& [id, s] : m_transfers)
        if (s->sending ? s->recipient(number) != nullptr : s->sender == number)
            affected.push_back(s);
    for (const StatePtr& s : affected)
        s->sending ? recipientLeft(s, number) : end(s, false);
}

// A recipient the sender waits on who stays silent too long is cancelled
// like one who left, so the others are not held up for ever.
void FileTransfers::dropSilentRecipients() {
    std::vector<std::pair<StatePtr, std::int32_t>> silent;
    bool sending = false;
    for (const auto& [id, s] : m_transfers) {
        if (!s->sending || !s->started)
            continue;
        sending = true;
        for (const Recipient& r : s->recipients)
            if (r.answer == Answer::Accepted && (r.acked < s->sent || s->doneSent) &&
                s->clock.elapsed() - r.heardMs > m_silenceMs)
                silent.emplace_back(s, r.number);
    }
    if (!sending)
        m_silence.stop();
    for (const auto& [s, number] : silent) {
        send(number, kCancel, {s->wireId});
        recipientLeft(s, number);
    }
}

void FileTransfers::Reset() {
    std::vector<StatePtr> all;
    for (const auto& [id, s] : m_transfers)
        all.push_back(s);
    for (const StatePtr& s : all)
        end(s, false);
    m_lastCreated.clear();
    m_readyToStart.clear();
}

void FileTransfers::progress(const StatePtr& s, bool force) {
    const qint64 now = s->clock.isValid() ? s->clock.elapsed() : 0;
    if (!force && now - s->lastProgressMs < kProgressIntervalMs && s->done < s->total)
        return;
    s->lastProgressMs = now;
    emit Progress(NetFileTransfer(s));
}

// Forgets the transfer; a receiver's unfinished file is removed with its
// temporary file.
void FileTransfers::end(const StatePtr& s, bool done) {
    if (!m_transfers.count(s->id))
        return;
    m_transfers.erase(s->id);
    s->spool.reset();
    if (s->target && !done)
        s->target->cancelWriting();
    s->target.reset();
    s->source.reset();
    if (done)
        emit Done(NetFileTransfer(s));
    else
        emit Canceled(NetFileTransfer(s));
}

} // namespace veld::net
