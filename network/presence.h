#pragma once
// Players joining and leaving the session. Every copy registers a newcomer,
// lists him wherever players can be chosen and broadcasts the state he lacks
// (its characters, its DM claim, its minions; the host also the DM's
// pseudo-character and the open maps). A player who leaves is taken out of the
// registries and lists with his characters.

#include <QString>
#include <cstdint>

namespace GlobalFunctions {

void AddPlayer(const QString& sName, std::int32_t nID, const QString& sVersion);
void RemovePlayer(std::int32_t nID);

} // namespace GlobalFunctions
