#pragma once
// The host's rate for the lines each player sends (chat lines and private
// messages), as chat servers keep one: a player may send a burst at once, then
// lines at a steady rate; the lines beyond it are not passed on. Both the
// number of lines and their length count, so that neither many short lines
// nor a few enormous ones make every copy lay out text without end. The
// numbers leave honest play untouched: typing, a macro that prints a screen
// of lines, a run of rolls.

#include "network/netmessage.h"

#include <QHash>
#include <cstdint>

namespace veld::net {

class LineRate {
public:
    struct Limits {
        double burstLines = 100; // a macro listing a hundred lines
        double linesPerSecond = 10;
        double burstChars = 4.0 * 1024 * 1024; // the longest line passes at once
        double charsPerSecond = 256.0 * 1024;
        qint64 noticeEveryMs = 10000; // a sender is told at most this often
    };
    enum class Verdict {
        Pass,
        Refuse,        // over the rate; the sender was told lately
        RefuseAndTell, // over the rate; tell the sender
    };

    static LineRate& Instance();

    // Whether the message counts against its sender's rate.
    static bool Counts(const NetMessage& message);
    // Takes one line of that many characters from the player's allowance.
    Verdict Take(std::int32_t player, qsizetype chars, qint64 nowMs);
    void Forget(std::int32_t player) { m_players.remove(player); }
    void Reset() { m_players.clear(); }
    void SetLimits(const Limits& limits) { m_limits = limits; }
    const Limits& GetLimits() const { return m_limits; }

private:
    struct Allowance {
        double lines = 0;
        double chars = 0;
        qint64 atMs = 0;      // when the allowance was last filled up to now
        qint64 toldAtMs = -1; // the last notice; -1: none since a line passed
    };
    Limits m_limits;
    QHash<std::int32_t, Allowance> m_players;
};

} // namespace veld::net
