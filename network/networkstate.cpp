/*
 * Picks a fixed English line for each state number, filling in player number and port for state 6
 * alone.
 */
#include "network/networkstate.h"

#include "network/tesknetwork.h"

namespace veld {

QString NetworkStateText(int state, std::int32_t myPlayerNumber) {
    switch (state) {
    case 2:
        return QStringLiteral("Listening For Player(s)");
    case 3:
    case 4:
    case 5:
        return QStringLiteral("Connecting To Player");
    case 6:
        // The port grows with the player number: player 3 tries kDefaultPort + 3.
        return QStringLiteral("Trying Connection %1 To Port %2")
            .arg(myPlayerNumber)
            .arg(TeskNetwork::kDefaultPort + myPlayerNumber);
    case 7:
        return QStringLiteral("Connected To Player(s)");
    default:
        return QStringLiteral("Socket Error (No Activity)");
    }
}

} // namespace veld
