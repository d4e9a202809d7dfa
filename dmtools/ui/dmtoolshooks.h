#pragma once
// Tells the window registry how to make the DM tools' windows, and opens them
// as the main menu's commands do.

namespace veld {

void InstallDMToolsHooks();

// "DM Control...": shows the window, loading it first; an open one comes forward.
void ShowDMControl();
// "(Demo) Create Character...": shows the campaign design demo.
void ShowDMTabs();
// "Manage Minions...": shows the window again when it is hidden, then shows it.
void ShowMinions();
// "Manage Items...": shows the DM's item pool, loading it first (frmdmitems.cpp).
void ShowDMItems();

} // namespace veld
