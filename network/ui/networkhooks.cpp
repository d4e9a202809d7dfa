#include "network/ui/networkhooks.h"

#include "core/startuphooks.h"
#include "core/windowinterfaces.h"
#include "network/ui/frmfiletransfer.h"
#include "network/ui/frmtcpip.h"
#include "platform/windowregistry.h"

namespace veld {

void InstallNetworkHooks() {
    Hooks().showConnectDialog = [] { ShowConnectDialog(); };
    // Several may be open: the main menu makes a new one each time.
    WindowRegistry::Instance().SetCreator(kFrmFileTransfer,
                                          [] { return new frmFileTransfer_3_11_0; });
}

} // namespace veld
