#include "chat/replaywriter.h"

#include "platform/wholefile.h"
#include "platform/writefailure.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <utility>

namespace veld::chat {

ReplayWriter& ReplayWriter::Instance() {
    static ReplayWriter writer;
    return writer;
}

ReplayWriter::ReplayWriter() : m_reports(std::make_unique<QObject>()) {}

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

bool ReplayWriter::Wait(QString* why) {
    QString failure;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
        failure = std::exchange(m_failure, {});
    }
    if (m_reports->thread() == QThread::currentThread())
        QCoreApplication::sendPostedEvents(m_reports.get(), QEvent::MetaCall);
    if (why)
        *why = failure;
    return failure.isEmpty();
}

void ReplayWriter::Report(const QString& path, const QString& why) {
    // Posted even when it worked: a failure said later than a success that
    // followed it would be taken for the file's state.
    QMetaObject::invokeMethod(
        m_reports.get(),
        [path, why] {
            if (why.isEmpty())
                NoteWriteWorked(path, WriteKind::Background);
            else
                SayWriteFailed(path, why, WriteKind::Background);
        },
        Qt::QueuedConnection);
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
        QString why;
        if (!veld::ReplaceFileWhole(job.path, job.bytes(), &why) && why.isEmpty())
            why = QStringLiteral("the write failed");
        Report(job.path, why);
        lock.lock();
        m_busy = false;
        if (!why.isEmpty())
            m_failure = why;
        m_changed.notify_all();
    }
}

} // namespace veld::chat
