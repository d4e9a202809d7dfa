#pragma once
// Kills a copy (kill -9) the moment a file is created in a folder: the kill
// lands inside the write that created it, as a crash or a power cut would.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace veldtest {

// Kills the process as soon as (plus a delay) a file of that name is created
// in the folder; watched on a thread of its own, so that the kill follows the
// creation by microseconds, not by a turn of an event loop.
class KillOnCreate {
public:
    // `name` is the whole file name, or its beginning when `prefix` is set.
    KillOnCreate(const QString& folder, const QString& name, pid_t pid,
                 std::chrono::microseconds delay, bool prefix = false)
        : m_fd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (m_fd < 0 ||
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE) < 0)
            return;
        m_thread = std::thread([this, name = name.toUtf8(), pid, delay, prefix] {
            alignas(inotify_event) char buffer[4096];
            while (!m_stop) {
                pollfd watched{m_fd, POLLIN, 0};
                if (poll(&watched, 1, 50) <= 0)
                    continue;
                const ssize_t size = read(m_fd, buffer, sizeof buffer);
                for (ssize_t at = 0; at < size;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    const QByteArray created(event->len > 0 ? event->name : "");
                    if (event->len > 0 && (prefix ? created.startsWith(name) : created == name)) {
                        if (delay.count() > 0)
                            std::this_thread::sleep_for(delay);
                        // Marked first: the test may see the copy gone
                        // before this thread runs again.
                        m_killed = true;
                        ::kill(pid, SIGKILL);
                        return;
                    }
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        });
    }
    ~KillOnCreate() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Watching() const { return m_thread.joinable(); }
    bool Killed() const { return m_killed; }

private:
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_killed{false};
    std::thread m_thread;
};

} // namespace veldtest
