/*
 * Finds the loaded connection status window by name, through either of the two interfaces it
 * offers.
 */
#include "network/connectionwindow.h"

#include "core/openwindows.h"
#include "core/windowinterfaces.h"

namespace veld {

ConnectionStatus* FindConnectionStatus() {
    return LoadedWindow<ConnectionStatus>(kFrmConnectStatus);
}

TypingIndicators* FindTypingIndicators() {
    return LoadedWindow<TypingIndicators>(kFrmConnectStatus);
}

} // namespace veld
