#pragma once
// A test peer process (tests/network/peer) driven from a test: commands go to
// its standard input, its event lines are collected as they arrive, and waits
// run the event loop with a deadline.

#include "network/messagecodes.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace veldtest {

class PeerProcess {
public:
    static constexpr int kTimeoutMs = 10000;

    // `lang`: the user's language and regional settings for this copy (LANG),
    // as a user's session gives them; empty keeps the test's own.
    explicit PeerProcess(const QString& lang = {}) {
        m_process.setProgram(QStringLiteral(VELD_TEST_PEER));
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // What the peer makes in the temporary folder goes with this object,
        // also when the peer is killed or ends without cleaning up.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_temporary.path());
        if (!lang.isEmpty()) {
            environment.remove(QStringLiteral("LC_ALL"));
            environment.remove(QStringLiteral("LC_NUMERIC"));
            environment.insert(QStringLiteral("LANG"), lang);
        }
        m_process.setProcessEnvironment(environment);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { take(); });
        m_process.start();
        m_process.waitForStarted(kTimeoutMs);
        WaitForLine(QStringLiteral("ready"));
    }
    ~PeerProcess() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        Send({QStringLiteral("quit")});
        if (!m_process.waitForFinished(kTimeoutMs))
            m_process.kill();
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    void Send(const QStringList& command) { m_process.write(command.join(u'\t').toUtf8() + '\n'); }

    // Every line so far, each split at its tabs.
    const QList<QStringList>& Lines() const { return m_lines; }

    // Runs the event loop until the condition holds or the time is up.
    bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kTimeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QEventLoop loop;
            QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
            QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop,
                             &QEventLoop::quit);
            QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
            loop.exec();
            take();
        }
        return true;
    }
    // Waits for a line whose first fields are these; answers it (empty on time-out).
    QStringList WaitForLine(const QStringList& start, int from = 0) {
        QStringList found;
        WaitUntil([&] {
            for (int i = from; i < m_lines.size(); ++i)
                if (m_lines[i].mid(0, start.size()) == start) {
                    found = m_lines[i];
                    return true;
                }
            return false;
        });
        return found;
    }
    QStringList WaitForLine(const QString& verb) { return WaitForLine(QStringList{verb}); }
    int CountLines(const QStringList& start) const {
        int count = 0;
        for (const QStringList& line : m_lines)
            if (line.mid(0, start.size()) == start)
                ++count;
        return count;
    }

    // The registries as the peer holds them, one line each, without "end".
    QList<QStringList> Dump() {
        const int from = static_cast<int>(m_lines.size());
        Send({QStringLiteral("dump")});
        WaitForLine(QStringList{QStringLiteral("end")}, from);
        QList<QStringList> out;
        for (int i = from; i < m_lines.size() && m_lines[i].value(0) != QStringLiteral("end"); ++i)
            if (m_lines[i].value(0) != QStringLiteral("state") &&
                m_lines[i].value(0) != QStringLiteral("msg"))
                out << m_lines[i];
        return out;
    }
    // Dumps until the predicate accepts a dump (the session settles by messages).
    QList<QStringList> DumpUntil(const std::function<bool(const QList<QStringList>&)>& good) {
        QDeadlineTimer deadline(kTimeoutMs);
        QList<QStringList> dump = Dump();
        while (!good(dump) && !deadline.hasExpired())
            dump = Dump();
        return dump;
    }

    // The lines of the peer's Error.OUT as it stands.
    QStringList Errors() {
        const int from = static_cast<int>(m_lines.size());
        Send({QStringLiteral("errors")});
        WaitForLine(QStringList{QStringLiteral("errors-end")}, from);
        QStringList out;
        for (int i = from;
             i < m_lines.size() && m_lines[i].value(0) != QStringLiteral("errors-end"); ++i)
            if (m_lines[i].value(0) == QStringLiteral("errorline"))
                out << m_lines[i].mid(1).join(u'\t');
        return out;
    }
    // The peer's resident memory in bytes (Linux), 0 when unknown.
    qint64 ResidentBytes() const {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        return 0;
    }

    // The processor time the peer has used so far, user and system, in
    // seconds (Linux); 0 when unknown.
    double CpuSeconds() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // After the command name in parentheses: state is field 3, utime 14, stime 15.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    bool Running() const { return m_process.state() == QProcess::Running; }
    // The process's id, for a test that kills it from another thread.
    qint64 Pid() const { return m_process.processId(); }
    // Waits until the process has ended, by itself or killed.
    bool WaitForExit(int timeoutMs = kTimeoutMs) {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    }
    // Ends the process at once, as a crash or a killed program would end.
    void Kill() {
        m_process.kill();
        m_process.waitForFinished(kTimeoutMs);
    }
    // The exit code of a process that ended by itself; -1 after a crash or kill.
    int ExitCode() const {
        return m_process.state() == QProcess::NotRunning &&
                       m_process.exitStatus() == QProcess::NormalExit
                   ? m_process.exitCode()
                   : -1;
    }
    // What the process wrote to its standard error (a sanitizer's report).
    QString ErrorOutput() { return QString::fromUtf8(m_process.readAllStandardError()); }
    // Waits for the process to end by itself; false on time-out.
    bool WaitForEnd() {
        return WaitUntil([this] { return m_process.state() == QProcess::NotRunning; });
    }

private:
    void take() {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).chopped(1).split(u'\t');
    }

    QTemporaryDir m_temporary; // outlives the process below
    QProcess m_process;
    QList<QStringList> m_lines;
};

// A copy that logs in with the login command ("login", name, characters...) and
// hosts the session, the DM role wished for; port is set to the port it took.
inline std::unique_ptr<PeerProcess> HostingPeer(const QStringList& login, bool wantDM,
                                                QString& port) {
    auto peer = std::make_unique<PeerProcess>();
    peer->Send(login);
    peer->Send({QStringLiteral("wantdm"), wantDM ? QStringLiteral("1") : QStringLiteral("0")});
    peer->Send({QStringLiteral("host")});
    port = peer->WaitForLine(QStringLiteral("port")).value(1);
    return peer;
}

// A copy that logs in and joins the session on that port as player `number`.
inline std::unique_ptr<PeerProcess> JoiningPeer(const QStringList& login, const QString& port,
                                                const QString& number) {
    auto peer = std::make_unique<PeerProcess>();
    peer->Send(login);
    peer->Send({QStringLiteral("connect"), port});
    EXPECT_EQ(peer->WaitForLine({QStringLiteral("added"), number}),
              (QStringList{QStringLiteral("added"), number, QStringLiteral("1")}));
    return peer;
}

// Lines of a dump that start with the verb, without it.
inline QList<QStringList> Select(const QList<QStringList>& dump, const QString& verb) {
    QList<QStringList> out;
    for (const QStringList& line : dump)
        if (line.value(0) == verb)
            out << line.mid(1);
    return out;
}

// Makes `from` (player `number`) speak a marker line as its own character and waits
// until every other copy has it: by then all `from` sent before was handled there.
// (A line without speaker comes only from the DM or the host.)
inline void Settle(PeerProcess& from, const QString& number, const QString& marker,
                   const QList<PeerProcess*>& copies) {
    from.Send({QStringLiteral("speak"), marker});
    const QString line = QStringLiteral("{\\rtf1 ") + marker + u'}';
    for (PeerProcess* p : copies)
        if (p != &from)
            ASSERT_TRUE(p->WaitUntil([&] {
                for (const QStringList& l : p->Lines())
                    if (l.value(0) == QStringLiteral("msg") && l.value(1) == number &&
                        l.value(2) == veld::codes::kSendChatMsg && l.value(5) == line)
                        return true;
                return false;
            })) << marker.toStdString();
}

} // namespace veldtest
