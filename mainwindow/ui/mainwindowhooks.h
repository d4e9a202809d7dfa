#pragma once
// Start-up reaches the main window through its hooks: the one frmMain of the
// run, loaded (not shown) the first time start-up reads its title.

class frmMain;

namespace veld {

// Points start-up's main-window hooks at frmMain.
void InstallMainWindowHooks();
// The loaded main window; loads it (running its Load) when it is not loaded.
frmMain& MainWindow();

} // namespace veld
