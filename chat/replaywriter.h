#pragma once
// Writes the replay file away from the window's thread: one writer thread, the
// files written in the order they were asked for, and every write done before
// the program ends.

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace veld::chat {

class ReplayWriter {
public:
    // The program's one writer.
    static ReplayWriter& Instance();

    ReplayWriter() = default;
    // Waits for every write asked for, then ends the thread.
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // Makes `text` the whole file at `path`, soon. A write of the same file that
    // waits right before it, not yet begun, is replaced: the file ends the same.
    void Write(const QString& path, const QString& text);
    // The same with the file's bytes made on the writer's thread.
    void Write(const QString& path, std::function<QByteArray()> bytes);
    // Waits until every write asked for is done. False when one of them failed
    // since the last call (the caller reports it).
    bool Wait();
    // True, once, when a write failed since the last look; does not wait.
    bool TakeFailure();

private:
    struct Job {
        QString path;
        std::function<QByteArray()> bytes;
    };
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_busy = false;   // a job is being written
    bool m_failed = false; // a write failed since the last Wait
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace veld::chat
