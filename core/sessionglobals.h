#pragma once
// Session state shared by the whole program, set at start-up and changed by the
// network and combat handlers as the game goes on.

#include <cstdint>

// The own player number: 0 until the network control reports the local player.
extern std::int32_t g_nMyPlayerNumber;
// The dungeon master's player number; -1 while there is none.
extern std::int32_t g_nDMPlayerNumber;
// -1 outside combat; 1 at the first round, one more for each next round.
extern std::int32_t g_nCombatRound;
// This copy was started as host (the connect dialog's Host option).
extern bool g_bIsHost;
// The connect dialog's DM choice, applied when the own player number arrives.
extern bool g_bWantDM;
