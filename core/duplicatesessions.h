#pragma once
// Other running sessions of Veldmoran are found by their main window's title:
// each session listens on a local socket named after that title (guarded by a
// lock file, so two sessions never take the name from each other), and a later
// session can ask it, and only it, to quit.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace veld {

// The local socket name of sessions with that main window title (per user).
QString SessionServerName(const QString& title);
// Tests running side by side each keep their sessions apart under a scope of
// their own; the program uses none.
void SetSessionScope(const QString& scope);

class SessionBeacon : public QObject {
public:
    // Makes this session findable under the title; false when another live
    // session already holds the name.
    bool Listen(const QString& title);
    void Stop();
    bool IsListening() const { return m_server && m_server->isListening(); }
    // What a quit request does; by default it ends the program's event loops.
    std::function<void()> onQuitRequested;

private:
    void readRequest(class QLocalSocket* socket);
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

// The beacon of this session.
SessionBeacon& OwnSessionBeacon();

} // namespace veld

namespace GlobalFunctions {

// True when another session with exactly that main window title is running.
bool AreTheirDuplicateSessions(const QString& title);
// Asks every session with that title to quit, again while one still answers,
// giving up after a bounded number of attempts.
void CloseDuplicateSessions(const QString& title);
// Finds other sessions and offers to close them.
void DupSessionsCheck();

} // namespace GlobalFunctions
