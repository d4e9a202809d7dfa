#pragma once
// The status bar's text for a network state of the network control.

#include <QString>
#include <cstdint>

namespace veld {

// "Listening For Player(s)", "Connecting To Player", ... ; any state the
// control does not name reads "Socket Error (No Activity)".
QString NetworkStateText(int state, std::int32_t myPlayerNumber);

} // namespace veld
