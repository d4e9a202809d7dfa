#pragma once
// A link that vanishes (a cable pulled, a laptop closed, a router gone) sends
// no close: without probes a connection that is idle stays open for hours, and
// one with data unacknowledged for many minutes. Each end of a session link
// therefore has the system probe the link when it falls silent and give up on
// data left unacknowledged, both within a bound that fits play, without
// anything more on the wire than the system's own probes: what copies send
// stays as it is.

#include <chrono>
#include <cstdint>
#include <optional>

class QAbstractSocket;

namespace veld::net {

struct KeepAlive {
    std::chrono::seconds idle;                // silence before the first probe
    std::chrono::seconds interval;            // between probes
    int probes;                               // unanswered probes that end the link
    std::chrono::milliseconds unacknowledged; // data unacknowledged this long ends it
};

// What a copy ships with: a dead link is noticed after about 40 s, silent or
// with data on its way (once a probe is out, the limit on unacknowledged data
// decides for a silent link too).
constexpr KeepAlive kShippedKeepAlive{std::chrono::seconds(15), std::chrono::seconds(5), 4,
                                      std::chrono::milliseconds(40000)};

// The values that links opened from now on get (the shipped ones unless a
// test shortened them).
KeepAlive CurrentKeepAlive();
// For tests only: shorter values, so that a dead link shows within seconds.
void SetKeepAliveForTests(const KeepAlive& values);
void ResetKeepAliveForTests();

// Sets the probes on a connected socket; false when the system refused them.
bool ProbeLink(QAbstractSocket& socket);

// Has the system probe a link at once and every second after, so that a peer
// that is still there answers within a second or two (ProbeLink sets the
// usual probes again); false when the system refused.
bool ProbeLinkNow(QAbstractSocket& socket);
// Milliseconds since the peer's system last acknowledged anything on the link
// (data or a probe); nothing when the system does not say.
std::optional<std::int64_t> MsSincePeerAnswered(const QAbstractSocket& socket);

} // namespace veld::net
