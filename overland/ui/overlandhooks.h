#pragma once
// Connects the overland maps to the rest of the program: the maps window's
// creator (the main menu's "Overland Maps..." shows it) and the two messages'
// handling on this copy.

namespace overland {

void InstallOverlandHooks();
// Shows the single maps window, making it when it is not open.
void ShowMapsWindow();

} // namespace overland
