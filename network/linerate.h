#pragma once
// The host's rate for what each player sends, as chat servers keep one: a
// player may send a burst at once, then messages at a steady rate; what goes
// beyond it is not passed on, and he alone is told. Lines (chat lines and
// private messages) are counted by number and by length, so that neither many
// short lines nor a few enormous ones make every copy lay out text without
// end; every other code is counted by number, so that no flood of drawings,
// tokens or records costs the other copies more than play does. Drawings come
// in hundreds at once (a setup file loaded, the board cleared), each cheap;
// the other codes come a few at a time, some dear (a record, a map, a
// picture), so they have an allowance of their own. The numbers leave honest
// play untouched: typing, a macro that prints a screen of lines, a run of
// rolls, a battle map cleared and loaded again, a join's state, a round of
// minions.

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
        // Battle-map drawings: a map cleared and loaded again with the most
        // drawings it holds.
        double burstDrawings = 2500;
        double drawingsPerSecond = 250;
        // Every other code: a join's state (characters, hundreds of minions,
        // maps), the minions' moves and records of a round.
        double burstMessages = 500;
        double messagesPerSecond = 50;
        qint64 noticeEveryMs = 10000; // a run of refusals is told at most this often
    };
    enum class Verdict {
        Pass,
        Refuse,        // over the rate; the sender was told since the last that passed
        RefuseAndTell, // over the rate; tell the sender
    };
    // What a message counts against.
    enum class Kind { Line, Drawing, Other };

    static LineRate& Instance();

    static Kind KindOf(const NetMessage& message);
    // The messages of that kind a player may send at once, and then each second.
    struct Allowed {
        double burst;
        double perSecond;
    };
    Allowed AllowedFor(Kind kind) const;
    double Burst(Kind kind) const { return AllowedFor(kind).burst; }
    double PerSecond(Kind kind) const { return AllowedFor(kind).perSecond; }
    // Takes one message of that kind (a line of that many characters) from
    // the player's allowance.
    Verdict Take(std::int32_t player, Kind kind, qsizetype chars, qint64 nowMs);
    // A line of that many characters.
    Verdict Take(std::int32_t player, qsizetype chars, qint64 nowMs) {
        return Take(player, Kind::Line, chars, nowMs);
    }
    void Forget(std::int32_t player) {
        for (auto& players : m_players)
            players.remove(player);
    }
    void Reset() {
        for (auto& players : m_players)
            players.clear();
    }
    void SetLimits(const Limits& limits) { m_limits = limits; }
    const Limits& GetLimits() const { return m_limits; }

private:
    struct Allowance {
        double count = 0;
        double chars = 0;
        qint64 atMs = 0;      // when the allowance was last filled up to now
        qint64 toldAtMs = -1; // the last notice; -1: none since a message passed
    };
    Limits m_limits;
    QHash<std::int32_t, Allowance> m_players[3]; // by kind
};

} // namespace veld::net
