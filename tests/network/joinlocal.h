#pragma once
// Joins a network control as a client to a host on 127.0.0.1 and waits until
// it has its own number; false when it did not join within five seconds.

#include "network/tesknetwork.h"

#include <QSignalSpy>

namespace veldtest {

// A client without a name of its own joins as one no other client of the
// process has (the host lets no name in twice).
inline void NameIfNameless(TeskNetwork& client) {
    static int clients = 0;
    if (client.PlayerName.isEmpty())
        client.PlayerName = QStringLiteral("Client %1").arg(++clients);
}

inline bool JoinLocal(TeskNetwork& client, quint16 port) {
    NameIfNameless(client);
    client.Port = port;
    client.RemoteHost = QStringLiteral("127.0.0.1");
    QSignalSpy joined(&client, &TeskNetwork::PlayerAdded);
    client.Connect();
    return joined.wait(5000);
}

} // namespace veldtest
