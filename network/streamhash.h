#pragma once
// A checksum of bytes that stream past, computed on a thread of its own so that
// the connection's thread never waits on it but at the very end. The bytes are
// shared, not copied; at most a few megabytes wait to be hashed at once (adding
// more waits for the hasher), so memory stays bounded however large the file.

#include <QByteArray>
#include <QCryptographicHash>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace veld::net {

class StreamHash {
public:
    static constexpr qsizetype kMaxWaiting = 8 * 1024 * 1024;

    explicit StreamHash(QCryptographicHash::Algorithm algorithm) : m_hash(algorithm) {}
    // Stops hashing what still waits.
    ~StreamHash();
    StreamHash(const StreamHash&) = delete;
    StreamHash& operator=(const StreamHash&) = delete;

    // The next bytes; they must not change afterwards (a QByteArray shared
    // with this one is only ever read).
    void Add(const QByteArray& bytes);
    // The checksum of every byte added, once all of them are hashed; the
    // thread ends with it (nothing may be added after).
    QByteArray Result();

private:
    void work();

    QCryptographicHash m_hash; // the worker's while it runs, else the caller's
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_waiting;
    qsizetype m_waitingBytes = 0;
    bool m_busy = false; // the worker hashes a piece taken off m_waiting
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace veld::net
