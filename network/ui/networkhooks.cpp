#include "network/ui/networkhooks.h"

#include "core/startuphooks.h"
#include "network/ui/frmtcpip.h"

namespace veld {

void InstallNetworkHooks() {
    Hooks().showConnectDialog = [] { ShowConnectDialog(); };
}

} // namespace veld
