/*
 * Passes byte arrays through a bounded queue to one worker thread, started by the first non-empty
 * Add, which hashes them in the order added. One condition variable serves adders, Result and the
 * worker, hence notify_all.
 */
#include "network/streamhash.h"

namespace veld::net {

StreamHash::~StreamHash() {
    {
        // What still waits is never hashed: the checksum is no longer wanted.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void StreamHash::Add(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    {
        std::unique_lock lock(m_mutex);
        // The limit is tested before the piece is added, so a piece larger than the limit still
        // gets in: with 7 MB waiting, 4 MB more makes 11.
        m_changed.wait(lock, [this] { return m_waitingBytes < kMaxWaiting; });
        m_waiting.push_back(bytes);
        m_waitingBytes += bytes.size();
        if (!m_thread.joinable())
            m_thread = std::thread([this] { work(); });
    }
    m_changed.notify_all();
}

QByteArray StreamHash::Result() {
    {
        std::unique_lock lock(m_mutex);
        // An empty queue is not enough: the last piece may be off it but still being hashed, which
        // m_busy shows.
        m_changed.wait(lock, [this] { return m_waiting.empty() && !m_busy; });
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    return m_hash.result();
}

void StreamHash::work() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
        if (m_stop)
            return;
        const QByteArray piece = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_busy = true;
        lock.unlock();
        m_hash.addData(piece);
        lock.lock();
        m_busy = false;
        m_waitingBytes -= piece.size();
        m_changed.notify_all();
    }
}

} // namespace veld::net
