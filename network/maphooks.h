#pragma once
// The overland maps' side of their two messages, filled in by the overland
// subsystem (its map class and window); until then these messages change
// nothing.

#include <QString>
#include <cstdint>
#include <functional>

namespace veld {

struct MapHooks {
    // A whole map arrived: store it by its GUID, refresh the maps window, tell the user.
    std::function<void(const QString& sRecord)> ReceivedOverlandMap;
    // The party moved on the map of that GUID: applied when the maps window shows it.
    std::function<void(const QString& sGUID, std::int32_t nX, std::int32_t nY)> PartyMoved;
};

MapHooks& Maps();

} // namespace veld
