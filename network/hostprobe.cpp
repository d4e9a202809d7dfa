/*
 * Turns an asynchronous TCP connect into a blocking yes or no by running a local event loop until
 * the socket connects, fails or the timer fires.
 */
#include "network/hostprobe.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace veld {

bool ProbeHost(const QString& host, quint16 port, int timeoutMs) {
    if (host.trimmed().isEmpty())
        return false;
    QTcpSocket socket;
    QEventLoop loop;
    bool answered = false;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop,
                     [&](QAbstractSocket::SocketError error) {
                         answered = error == QAbstractSocket::ConnectionRefusedError;
                         loop.quit();
                     });
    // When the timer wins, answered is still false. With the loop as context, a timer outlasting
    // this call never fires.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    socket.connectToHost(host.trimmed(), port);
    loop.exec();
    socket.abort();
    return answered;
}

} // namespace veld
