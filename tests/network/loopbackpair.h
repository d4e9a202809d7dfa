#pragma once
// A host listening on a free port of 127.0.0.1 and a client joined to it, both
// in this process: the real sockets under tests that send and count messages.

#include "network/tesknetwork.h"
#include "tests/network/joinlocal.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace veldtest {

// Starts the host, connects the client and waits until it has joined.
inline void JoinLoopbackPair(TeskNetwork& host, TeskNetwork& client) {
    host.Port = 0;
    host.Listen();
    ASSERT_EQ(host.State(), TeskNetwork::StateListening);
    NameIfNameless(client);
    client.Port = host.ListeningPort();
    client.RemoteHost = QStringLiteral("127.0.0.1");
    QSignalSpy joined(&client, &TeskNetwork::PlayerAdded);
    client.Connect();
    ASSERT_TRUE(joined.wait(5000));
}

} // namespace veldtest
