#pragma once
// A hostile client for network tests: a raw socket on 127.0.0.1 that speaks
// the wire format directly, so it can say what no honest copy would (claim
// another player's number, send unknown codes, oversized values, half a
// frame). It records every frame the host sends it.

#include "network/netframe.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

namespace veldtest {

class HostileClient {
public:
    static constexpr int kTimeoutMs = 10000;

    HostileClient() {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { take(); });
    }

    bool Open(quint16 port) {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket.waitForConnected(kTimeoutMs);
    }
    // Connects, says hello and waits for the number the host gives.
    bool Join(quint16 port, const QString& name = QStringLiteral("Mallory")) {
        if (!Open(port))
            return false;
        SayHello(name);
        return WaitUntil([this] { return number != 0; });
    }
    // A hello under that name, without the token of an earlier welcome.
    void SayHello(const QString& name) {
        veld::net::Frame hello;
        hello.kind = veld::net::FrameKind::Hello;
        hello.name = name;
        hello.version = QStringLiteral("1.0");
        SendFrame(hello);
    }

    void SendFrame(const veld::net::Frame& frame) { socket.write(veld::net::EncodeFrame(frame)); }
    void Send(const QString& code, const QStringList& values) {
        SendFrame({veld::net::FrameKind::Message, number, {}, {}, code, values});
    }
    // A file frame of that operation for the target player.
    void SendFile(std::int32_t target, const QString& op, const QStringList& values,
                  const QByteArray& data = {}) {
        veld::net::Frame frame;
        frame.kind = veld::net::FrameKind::File;
        frame.number = number;
        frame.target = target;
        frame.code = op;
        frame.values = values;
        frame.data = data;
        SendFrame(frame);
    }
    void SendRaw(const QByteArray& bytes) { socket.write(bytes); }

    bool Closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    bool WaitClosed(int timeoutMs = kTimeoutMs) {
        return WaitUntil([this] { return Closed(); }, timeoutMs);
    }

    // Runs the event loop until the condition holds or the time is up.
    bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kTimeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QEventLoop loop;
            QTimer::singleShot(std::min<qint64>(deadline.remainingTime(), 50), &loop,
                               &QEventLoop::quit);
            QObject::connect(&socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
            QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }

    QTcpSocket socket;
    std::int32_t number = 0;
    QList<veld::net::Frame> received;

private:
    void take() {
        while (true) {
            QByteArray payload;
            QString error;
            if (reader.Next(socket, payload, error) != veld::net::FrameReader::Result::Frame)
                return;
            if (auto frame = veld::net::DecodePayload(payload, error)) {
                if (frame->kind == veld::net::FrameKind::Welcome)
                    number = frame->number;
                received << *frame;
            }
        }
    }
    veld::net::FrameReader reader;
};

} // namespace veldtest
