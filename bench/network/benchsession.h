#pragma once
// What the network benchmarks share: waiting on the event loop, and a session
// of copies over 127.0.0.1 (a host and its numbered clients, all on this
// thread's event loop).
#include "network/tesknetwork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>
#include <memory>
#include <vector>

namespace veld::bench {

// Waits on the event loop (blocking until sockets have news, never spinning)
// until the condition holds, or a generous deadline passes.
inline void RunUntil(const std::function<bool()>& done, int deadlineMs = 30000) {
    const QDeadlineTimer deadline(deadlineMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

// A host with `clients` clients, every one of them numbered.
struct Session {
    explicit Session(int clients) {
        host.Port = 0;
        host.Listen();
        for (int i = 0; i < clients; ++i) {
            auto client = std::make_unique<TeskNetwork>();
            // Each a name of its own: a host refuses an empty name or one in use.
            client->PlayerName = QStringLiteral("Player %1").arg(i + 2);
            client->Port = host.ListeningPort();
            client->RemoteHost = QStringLiteral("127.0.0.1");
            client->Connect();
            members.push_back(std::move(client));
        }
        RunUntil([&] {
            for (const auto& c : members)
                if (c->State() != TeskNetwork::StateConnected)
                    return false;
            return host.Players().Items.size() == static_cast<qsizetype>(members.size() + 1);
        });
    }
    TeskNetwork host;
    std::vector<std::unique_ptr<TeskNetwork>> members;
};

} // namespace veld::bench
