#pragma once
// Error-log lines about what a peer sent, kept short and few: a value quoted in
// a line is cut to a few dozen characters, and a peer that repeats a refusal
// of one kind gets one line for the first and then a count line now and then
// (at 100, 1000, ...) and when it leaves, so that no peer can grow Error.OUT
// faster than it is worth reading.

#include "platform/logs.h"

#include <QString>
#include <cstdint>

namespace veld::net {

using veld::ForLog; // a value as it may appear in a log line (platform/logs.h)

// Writes "<where>.<text>" to Error.OUT the first time this peer is refused for
// this kind, and a count line after that at every power of ten from 100.
// peer: the player number, or 0 for a connection that has none yet.
void LogRefusal(std::int32_t peer, const QString& kind, const QString& where, const QString& text);
// The peer left: its counts are written (when more than one) and forgotten.
void ForgetPeer(std::int32_t peer);
// Every count forgotten without a line (a new session).
void ForgetAllPeers();

} // namespace veld::net
