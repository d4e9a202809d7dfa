#pragma once
// The bytes of one transfer's file, read (sender) or written (receiver) on a
// thread of its own and hashed there as they pass, so that the connection's
// thread waits neither on the disk nor on the checksum but at the very end.
// At most kAhead bytes wait between the two threads (the side that would add
// more waits), so memory stays bounded however large the file.

#include "network/filechecksum.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace veld::net {

class FileSpool {
public:
    static constexpr qsizetype kAhead = 4 * 1024 * 1024;
    // A worker that waits is woken for this much work at once, not per piece.
    static constexpr qsizetype kBatch = 1024 * 1024;
    // Receiver: a file's written pages are handed to the disk in steps of this
    // size as they come, so that the sync which makes the file safe before it
    // is renamed (QSaveFile::commit) waits only for the last of them.
    static constexpr qint64 kWriteBehind = 4 * 1024 * 1024;

    // A file of at most this many bytes is read or written on the caller's
    // thread as its pieces are taken or put: for a few pieces, starting a
    // thread and handing each piece over costs more than the reading or
    // writing itself, and a thread woken for each piece takes turns with the
    // connection's on one processor. The receiver hands such a file to the
    // disk as soon as it is written whole.
    static constexpr qint64 kInPlaceBytes = 4 * 1024 * 1024;

    // Sender: reads `total` bytes of `source` (open, at its start) in pieces of
    // `piece` bytes, ahead of Take.
    FileSpool(QIODevice& source, qint64 total, qint64 piece);
    // Receiver: writes what is put to `target` (open); `total`, when known, is
    // what will be put at most.
    explicit FileSpool(QIODevice& target, qint64 total = -1);
    // Stops at once: what waits is neither written nor hashed. The device is
    // the caller's again.
    ~FileSpool();
    FileSpool(const FileSpool&) = delete;
    FileSpool& operator=(const FileSpool&) = delete;

    // Sender: the next piece of the file; empty once the file could not be
    // read as far as it was said to reach (it shrank), or after the last one.
    QByteArray Take();
    // Receiver: the next bytes, written soon. They are shared, not copied:
    // they must own their memory (no QByteArray::fromRawData) and not change
    // afterwards. False when a write failed: the file is incomplete.
    bool Put(const QByteArray& bytes);
    // Sender, after the last piece: the checksum of the file as read. Receiver:
    // waits until every byte is written and hashed, and gives their checksum.
    // The thread ends; nothing when a read or write failed or a piece read was
    // never taken.
    QByteArray Finish();

private:
    void read();
    void write();
    // Hands the written pages not yet handed over to the disk, once there are
    // at least `atLeast` bytes of them.
    void writeBehind(qint64 atLeast);
    // The caller waits for the worker, or the worker for the caller.
    void waitOwner(std::unique_lock<std::mutex>& lock, auto condition);
    void waitWorker(std::unique_lock<std::mutex>& lock, auto condition);
    // True when the owner waited and was woken.
    bool wakeOwner();
    void wakeWorker();

    QIODevice& m_device;
    QFileDevice* const m_file = nullptr; // receiver: the device when it is a file
    qint64 m_handedOver = 0;             // receiver: bytes handed to the disk
    const bool m_reading;
    const qint64 m_total = 0; // bytes to read; receiver: announced, or -1
    const qint64 m_piece = 0;
    const bool m_inPlace = false; // no thread: the caller reads or writes
    qint64 m_taken = 0;           // in place: bytes read so far
    qint64 m_written = 0;         // receiver: bytes written so far (the worker's, if any)
    FileChecksum m_hash;          // the worker's until it ends
    std::mutex m_mutex;
    std::condition_variable m_ownerWakes, m_workerWakes;
    bool m_ownerWaits = false, m_workerWaits = false;
    std::deque<QByteArray> m_waiting;
    qsizetype m_waitingBytes = 0;
    bool m_busy = false;     // receiver: the worker writes a piece taken off m_waiting
    bool m_ended = false;    // sender: the worker read all it will read
    bool m_draining = false; // receiver: Finish waits for the last pieces
    bool m_failed = false;   // a read or write failed
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace veld::net
