#pragma once
// The connect dialog's "Ping": whether a host answers on the session's port.
// A TCP connection attempt stands in for an ICMP echo, which needs rights a
// program does not have; a refused connection still means the host answered.

#include <QString>

namespace veld {

bool ProbeHost(const QString& host, quint16 port, int timeoutMs = 2000);

} // namespace veld
