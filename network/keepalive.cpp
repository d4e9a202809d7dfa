/*
 * Sets the system's TCP keepalive options directly on a socket's descriptor and reads back how
 * long ago the peer last acknowledged. ProbeLink applies the process-wide values held in Current,
 * so a change to them reaches a socket only at its next ProbeLink call. ProbeLinkNow overrides two
 * of them on one link until ProbeLink runs again.
 */
#include "network/keepalive.h"

#include <QAbstractSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace veld::net {
namespace {

KeepAlive& Current() {
    static KeepAlive values = kShippedKeepAlive;
    return values;
}

bool Set(int fd, int level, int name, int value) {
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

} // namespace

KeepAlive CurrentKeepAlive() {
    return Current();
}

void SetKeepAliveForTests(const KeepAlive& values) {
    Current() = values;
}

void ResetKeepAliveForTests() {
    Current() = kShippedKeepAlive;
}

bool ProbeLink(QAbstractSocket& socket) {
    const qintptr fd = socket.socketDescriptor();
    // A socket without a native descriptor yields -1, and no option is tried.
    if (fd < 0)
        return false;
    const KeepAlive& k = Current();
    const int descriptor = static_cast<int>(fd);
    bool ok = Set(descriptor, SOL_SOCKET, SO_KEEPALIVE, 1);
    // Set stands left of && so that the remaining options are still applied after one fails; ok
    // stays false then.
    ok = Set(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, static_cast<int>(k.idle.count())) && ok;
    ok = Set(descriptor, IPPROTO_TCP, TCP_KEEPINTVL, static_cast<int>(k.interval.count())) && ok;
    ok = Set(descriptor, IPPROTO_TCP, TCP_KEEPCNT, k.probes) && ok;
    // Milliseconds, while the idle and interval options above take seconds.
    ok = Set(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT,
             static_cast<int>(k.unacknowledged.count())) &&
         ok;
    return ok;
}

bool ProbeLinkNow(QAbstractSocket& socket) {
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
    const int descriptor = static_cast<int>(fd);
    bool ok = Set(descriptor, SOL_SOCKET, SO_KEEPALIVE, 1);
    ok = Set(descriptor, IPPROTO_TCP, TCP_KEEPINTVL, 1) && ok;
    // Set last: the system probes at once when the link has been silent for
    // the new time already.
    ok = Set(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, 1) && ok;
    return ok;
}

std::optional<std::int64_t> MsSincePeerAnswered(const QAbstractSocket& socket) {
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return std::nullopt;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return std::nullopt;
    return info.tcpi_last_ack_recv;
}

} // namespace veld::net
