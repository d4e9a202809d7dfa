#pragma once
// Points start-up's connect-dialog hook at the real connect dialog.

namespace veld {

void InstallNetworkHooks();

} // namespace veld
