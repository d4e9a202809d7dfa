/*
 * Defines the shared session state with its values before any connection.
 */
#include "core/sessionglobals.h"

std::int32_t g_nMyPlayerNumber = 0;
std::int32_t g_nDMPlayerNumber = -1;
std::int32_t g_nCombatRound = -1;
bool g_bIsHost = false;
bool g_bWantDM = false;
