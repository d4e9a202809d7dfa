#include "chat/replaywriter.h"

#include "platform/wholefile.h"

#include <utility>

namespace veld::chat {

ReplayWriter& ReplayWriter::Instance() {
    static ReplayWriter writer;
    return writer;
}

ReplayWriter::~ReplayWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ReplayWriter::Write(const QString& path, const QString& text) {
    Write(path, [text] { return text.toUtf8(); });
}

void ReplayWriter::Write(const QString& path, std::function<QByteArray()> bytes) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_jobs.empty() && m_jobs.back().path == path)
            m_jobs.back().bytes = std::move(bytes);
        else
            m_jobs.push_back(Job{path, std::move(bytes)});
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Work(); });
    }
    m_changed.notify_all();
}

bool ReplayWriter::Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    const bool ok = !m_failed;
    m_failed = false;
    return ok;
}

bool ReplayWriter::TakeFailure() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failed, false);
}

void ReplayWriter::Work() {
    std::unique_lock lock(m_mutex);
    while (true) {
        // Asked to stop, it still writes what waits: nothing asked for is lost.
        m_changed.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty())
            return;
        const Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        // Replaced whole: a stop halfway leaves the file before this save, never
        // the new lines followed by the old file's tail.
        const bool ok = veld::ReplaceFileWhole(job.path, job.bytes());
        lock.lock();
        m_busy = false;
        m_failed = m_failed || !ok;
        m_changed.notify_all();
    }
}

} // namespace veld::chat
