#include "network/filespool.h"

#include <algorithm>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace veld::net {

FileSpool::FileSpool(QIODevice& source, qint64 total, qint64 piece)
    : m_device(source), m_reading(true), m_total(total), m_piece(piece),
      m_inPlace(total <= kInPlaceBytes) {
    if (!m_inPlace)
        m_thread = std::thread([this] { read(); });
}

FileSpool::FileSpool(QIODevice& target, qint64 total)
    : m_device(target), m_file(qobject_cast<QFileDevice*>(&target)), m_reading(false),
      m_total(total), m_inPlace(total >= 0 && total <= kInPlaceBytes) {
    if (!m_inPlace)
        m_thread = std::thread([this] { write(); });
}

FileSpool::~FileSpool() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_waiting.clear();
    }
    m_workerWakes.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// Each side sleeps only when it must and is woken only when it sleeps: a
// transfer passes a thousand pieces, and a needless wake costs a system call.
void FileSpool::waitOwner(std::unique_lock<std::mutex>& lock, auto condition) {
    m_ownerWaits = true;
    m_ownerWakes.wait(lock, condition);
    m_ownerWaits = false;
}
void FileSpool::waitWorker(std::unique_lock<std::mutex>& lock, auto condition) {
    m_workerWaits = true;
    m_workerWakes.wait(lock, condition);
    m_workerWaits = false;
}
bool FileSpool::wakeOwner() {
    if (!m_ownerWaits)
        return false;
    m_ownerWakes.notify_all();
    return true;
}
void FileSpool::wakeWorker() {
    if (m_workerWaits)
        m_workerWakes.notify_all();
}

QByteArray FileSpool::Take() {
    if (m_inPlace) {
        if (!m_reading || m_failed || m_taken >= m_total)
            return {};
        const QByteArray piece = m_device.read(std::min(m_piece, m_total - m_taken));
        m_failed = piece.isEmpty();
        m_taken += piece.size();
        m_hash.Add(piece);
        return piece;
    }
    std::unique_lock lock(m_mutex);
    if (!m_reading)
        return {};
    waitOwner(lock, [this] { return !m_waiting.empty() || m_ended; });
    if (m_waiting.empty())
        return {};
    QByteArray piece = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_waitingBytes -= piece.size();
    if (m_waitingBytes <= kAhead - kBatch)
        wakeWorker();
    return piece;
}

bool FileSpool::Put(const QByteArray& bytes) {
    if (m_inPlace) {
        if (m_reading || m_failed)
            return false;
        m_failed = m_device.write(bytes) != bytes.size();
        if (m_failed)
            return false;
        m_written += bytes.size();
        // The whole file in: its pages go to the disk while it is hashed and
        // while the closing frame is on its way.
        if (m_written == m_total)
            writeBehind(0);
        m_hash.Add(bytes);
        return true;
    }
    std::unique_lock lock(m_mutex);
    if (m_reading)
        return false;
    if (!bytes.isEmpty()) {
        waitOwner(lock, [this] { return m_waitingBytes < kAhead || m_failed; });
        m_waiting.push_back(bytes);
        m_waitingBytes += bytes.size();
        if (m_waitingBytes >= kBatch)
            wakeWorker();
    }
    return !m_failed;
}

QByteArray FileSpool::Finish() {
    if (m_inPlace) {
        const bool whole = !m_failed && (!m_reading || m_taken == m_total);
        m_failed = true; // nothing after the end
        return whole ? m_hash.Result() : QByteArray();
    }
    {
        std::unique_lock lock(m_mutex);
        m_draining = true;
        wakeWorker();
        // A reader ends by itself once the last piece is read; one that waits
        // for room was not taken from to the end.
        waitOwner(lock, [this] {
            return m_reading ? m_ended || !m_waiting.empty() : m_waiting.empty() && !m_busy;
        });
        m_failed = m_failed || !m_waiting.empty();
        m_stop = true;
        m_waiting.clear();
        wakeWorker();
    }
    if (m_thread.joinable())
        m_thread.join();
    return m_failed ? QByteArray() : m_hash.Result();
}

void FileSpool::read() {
    std::unique_lock lock(m_mutex);
    for (qint64 done = 0; done < m_total && !m_failed;) {
        if (m_waitingBytes >= kAhead)
            waitWorker(lock, [this] { return m_stop || m_waitingBytes <= kAhead - kBatch; });
        if (m_stop)
            return;
        lock.unlock();
        const QByteArray piece = m_device.read(std::min(m_piece, m_total - done));
        if (!piece.isEmpty())
            m_hash.Add(piece);
        lock.lock();
        m_failed = m_failed || piece.isEmpty();
        done += piece.size();
        m_waitingBytes += piece.size();
        if (!piece.isEmpty())
            m_waiting.push_back(piece);
        if (wakeOwner()) {
            // The connection's thread waited for this piece and may have been
            // woken onto this processor: it goes first.
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
        }
    }
    m_ended = true;
    wakeOwner();
}

void FileSpool::write() {
    std::unique_lock lock(m_mutex);
    // Once woken it writes until nothing waits.
    bool flowing = false;
    while (true) {
        flowing = flowing && !m_waiting.empty();
        waitWorker(lock, [&] {
            return m_stop ||
                   (!m_waiting.empty() && (flowing || m_draining || m_waitingBytes >= kBatch));
        });
        if (m_stop)
            return;
        flowing = true;
        const QByteArray piece = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_busy = true;
        const bool failed = m_failed;
        lock.unlock();
        const bool written = !failed && m_device.write(piece) == piece.size();
        if (written) {
            m_hash.Add(piece);
            // The last bytes go to the disk at once, not at the sync.
            m_written += piece.size();
            writeBehind(m_written == m_total ? 0 : kWriteBehind);
        }
        lock.lock();
        m_busy = false;
        m_failed = m_failed || !written;
        m_waitingBytes -= piece.size();
        wakeOwner();
    }
}

void FileSpool::writeBehind(qint64 atLeast) {
#ifdef Q_OS_LINUX
    if (!m_file || m_file->pos() - m_handedOver < atLeast || !m_file->flush())
        return;
    // Starts the writing and returns; a failure here only leaves it to the sync.
    const qint64 end = m_file->pos();
    ::sync_file_range(m_file->handle(), m_handedOver, end - m_handedOver, SYNC_FILE_RANGE_WRITE);
    m_handedOver = end;
#endif
}

} // namespace veld::net
