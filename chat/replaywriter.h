#pragma once
// Writes the replay file away from the window's thread: one writer thread, the
// files written in the order they were asked for, and every write done before
// the program ends. The program writes the file by itself, so a write that
// fails is said to the user (once, until one works again) on the window's
// thread, whoever asked for it.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace veld::chat {

class ReplayWriter {
public:
    // The program's one writer.
    static ReplayWriter& Instance();

    ReplayWriter();
    // Waits for every write asked for, then ends the thread.
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // Makes `text` the whole file at `path`, soon. A write of the same file that
    // waits right before it, not yet begun, is replaced: the file ends the same.
    void Write(const QString& path, const QString& text);
    // The same with the file's bytes made on the writer's thread.
    void Write(const QString& path, std::function<QByteArray()> bytes);
    // Waits until every write asked for is done, and says at once what failed
    // (on the writer's owner's thread). False when a write failed since the
    // last call, `why` (when given) then saying what failed.
    bool Wait(QString* why = nullptr);

private:
    struct Job {
        QString path;
        std::function<QByteArray()> bytes;
    };
    void Work();
    // Has the result of writing `path` told on the owner's thread.
    void Report(const QString& path, const QString& why);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_busy = false; // a job is being written
    QString m_failure;   // what failed since the last Wait, "" for nothing
    bool m_stop = false;
    std::thread m_thread;
    // Lives on the thread that made the writer: the results are told there,
    // in the order the writes were done.
    std::unique_ptr<QObject> m_reports;
};

} // namespace veld::chat
