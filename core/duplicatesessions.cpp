/*
 * Finds other sessions running under the same main window title and, if the user agrees, asks them
 * to end. SessionServerName gives both sides the same name: SessionBeacon holds a lock file and a
 * local socket under it, and a probe connects to that socket. A connection that opens is proof
 * enough of a session; a "quit" line sent over it is the request to end. DupSessionsCheck probes,
 * asks the user, sends the requests and probes again. The waits run nested event loops, so other
 * events of the program are handled in the meantime.
 */
#include "core/duplicatesessions.h"
#include "core/startuphooks.h"
#include "platform/dialogs.h"
#include "platform/trap.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>
#include <unistd.h>

namespace veld {
namespace {

const QByteArray kQuitRequest = QByteArrayLiteral("quit\n");
constexpr int kConnectTimeoutMs = 2000;
// A session that accepts connections but does not close them costs the caller this wait on each
// attempt: 10 attempts of 500 ms make about 5 seconds, plus the time to connect.
constexpr int kQuitWaitMs = 500;
constexpr int kQuitAttempts = 10;

// Runs a nested event loop until one of the connected signals quits it or the
// time is up.
template <typename Connect> void waitFor(int ms, Connect&& connectQuit) {
    QEventLoop loop;
    // The loop is the timer's context object, so when a signal ends the wait early the pending
    // timeout goes away with the loop.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    connectQuit(loop);
    loop.exec();
}

// Connects to the session of that title; true once connected.
bool connectTo(QLocalSocket& socket, const QString& title) {
    socket.connectToServer(SessionServerName(title));
    // A local connection can succeed or fail within the call itself. Its signal is then already
    // past, and waiting for it would use up the full timeout, so only a pending connection is
    // waited for.
    if (socket.state() == QLocalSocket::ConnectingState)
        waitFor(kConnectTimeoutMs, [&](QEventLoop& loop) {
            QObject::connect(&socket, &QLocalSocket::connected, &loop, &QEventLoop::quit);
            QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
        });
    // An error and a timeout both end up here as not connected.
    return socket.state() == QLocalSocket::ConnectedState;
}

// Listening and probing both build their names from this scope, so a change after Listen makes
// this session's own socket name differ from the one later probes look for.
QString& sessionScope() {
    static QString scope;
    return scope;
}

} // namespace

QString SessionServerName(const QString& title) {
    // The name also serves as a file name, and the hash keeps it short and free of characters such
    // as "/" that a title may contain.
    const QByteArray hash =
        QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    // For user 1000 without a scope this gives "Veldmoran-1000-" and 16 hex digits; with scope
    // "t1" it gives "Veldmoran-1000-t1-" and the same digits.
    return QStringLiteral("Veldmoran-%1-%2%3")
        .arg(getuid())
        .arg(sessionScope().isEmpty() ? QString() : sessionScope() + u'-')
        .arg(QString::fromLatin1(hash));
}

void SetSessionScope(const QString& scope) {
    sessionScope() = scope;
}

bool SessionBeacon::Listen(const QString& title) {
    // The own lock has to go first, or listening again under the same title would fail on it. A
    // Listen that fails therefore leaves the beacon stopped.
    Stop();
    const QString name = SessionServerName(title);
    auto lock = std::make_unique<QLockFile>(QDir::temp().filePath(name + QStringLiteral(".lock")));
    lock->setStaleLockTime(0); // stale only when its owner is gone
    if (!lock->tryLock(0))
        return false;
    // Holding the lock, a socket file left behind by a crashed session is ours to remove.
    QLocalServer::removeServer(name);
    // Server and lock stay local until listening has worked; on failure both are destroyed here
    // and the name is free again.
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name))
        return false;
    // The handler reads m_server, which is set only further down. That works because newConnection
    // is delivered from the event loop, after Listen has returned.
    connect(server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // Without this, finished connections would pile up as children of the server until it
            // is destroyed.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { readRequest(socket); });
        }
    });
    m_lock = std::move(lock);
    m_server = std::move(server);
    return true;
}

void SessionBeacon::readRequest(QLocalSocket* socket) {
    // A request may arrive in pieces. An incomplete line stays in the socket's buffer and the next
    // readyRead comes back here.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > 64)
            socket->abort(); // no request of ours is that long
        return;
    }
    const QByteArray request = socket->readLine();
    // Closing the connection is the answer CloseDuplicateSessions waits for, so it comes before
    // the quit handler runs. A line other than the quit request is closed in the same way and has
    // no further effect.
    socket->disconnectFromServer();
    if (request != kQuitRequest)
        return;
    if (onQuitRequested)
        onQuitRequested();
    else
        QCoreApplication::exit(0);
}

void SessionBeacon::Stop() {
    // The server closes while the lock is still held. In the other order a new session could take
    // the lock and create its socket, which this server would then remove by name as it closes.
    m_server.reset();
    m_lock.reset();
}

SessionBeacon& OwnSessionBeacon() {
    static SessionBeacon beacon;
    return beacon;
}

} // namespace veld

namespace GlobalFunctions {

bool AreTheirDuplicateSessions(const QString& title) {
    bool found = false;
    veld::Trap(QStringLiteral("GlobalFunctions.AreTheirDuplicateSessions"), [&] {
        QLocalSocket socket;
        found = veld::connectTo(socket, title);
        // Nothing is sent, so the session at the other end sees just a connection that opens and
        // closes.
        socket.abort();
    });
    return found;
}

void CloseDuplicateSessions(const QString& title) {
    veld::Trap(QStringLiteral("GlobalFunctions.CloseDuplicateSessions"), [&] {
        for (int attempt = 0; attempt < veld::kQuitAttempts; ++attempt) {
            QLocalSocket socket;
            // No answer under the name means there is nobody left to ask, which is the normal way
            // out of the loop.
            if (!veld::connectTo(socket, title))
                return;
            socket.write(veld::kQuitRequest);
            socket.flush();
            // The session closes the connection when it has the request.
            if (socket.state() == QLocalSocket::ConnectedState)
                veld::waitFor(veld::kQuitWaitMs, [&](QEventLoop& loop) {
                    // The wait ends when the session hangs up or the time runs out; either way the
                    // next attempt starts with a new socket and finds out whether a session still
                    // answers.
                    QObject::connect(&socket, &QLocalSocket::disconnected, &loop,
                                     &QEventLoop::quit);
                });
        }
    });
}

void DupSessionsCheck() {
    const QString traceName = QStringLiteral("GlobalFunctions.DupSessionsCheck");
    auto& hooks = veld::Hooks();
    // Both variables live outside the body because the closing block reads them too; haveTitle
    // keeps it from setting an empty title when reading the title failed.
    QString oldTitle;
    bool haveTitle = false;
    veld::Trap(
        traceName,
        [&] {
            oldTitle = hooks.mainWindowTitle ? hooks.mainWindowTitle() : QString();
            haveTitle = true;
            if (hooks.setMainWindowTitle)
                hooks.setMainWindowTitle(
                    QStringLiteral("Checking For Duplicate Veldmoran Sessions..."));
            const QString title = QStringLiteral("Phantom Player Check");
            // The probe uses the saved title, as the window shows a temporary one by now. A beacon
            // of this very session listening under that title would answer as well, so this check
            // belongs before the own Listen.
            if (AreTheirDuplicateSessions(oldTitle)) {
                const int answer = veld::Dialogs().MsgBox(
                    QStringLiteral("Another session(s) of Veldmoran has been found.  Although "
                                   "this is not neccesarily a problem it has a high likelyhood "
                                   "of creating a Phantom Player if your last connection in "
                                   "Veldmoran shut down abnormally.  Do you wish to kill all "
                                   "other sessions of Veldmoran?"),
                    veld::vbCritical | veld::vbYesNo, title);
                if (answer == veld::vbYes) {
                    CloseDuplicateSessions(oldTitle);
                    if (AreTheirDuplicateSessions(oldTitle))
                        veld::Dialogs().MsgBox(
                            QStringLiteral("At least one session of Veldmoran is still open.  "
                                           "More than likely these are hung process and will "
                                           "cause Phantom Players.  Resetting your computer is "
                                           "highly advised."),
                            veld::vbOKOnly | veld::vbInformation, title);
                }
            }
            if (hooks.setMainWindowTitle)
                hooks.setMainWindowTitle(oldTitle);
        },
        [&] {
            // The own title is put back in every case.
            if (haveTitle && hooks.setMainWindowTitle)
                hooks.setMainWindowTitle(oldTitle);
        });
}

} // namespace GlobalFunctions
