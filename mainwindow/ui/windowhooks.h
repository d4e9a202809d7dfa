#pragma once
// Every window library's hooks and creators, as the program installs them at
// start: whatever opens a window (a menu, a message handler, start-up) then
// finds it through the window registry and the hooks.

namespace veld {

void InstallWindowHooks();

} // namespace veld
