#pragma once
// What start-up needs of windows and objects that other parts of the program
// own: the login window, the main window, the connect dialog, the version-notes
// viewer, the emote table and the old macro store. The composition root fills
// these in; start-up itself stays free of widgets.
//
// Each window registers itself in the window registry under its name
// ("frmLogin", "frmMain", "frmViewer", "frmTCPIP_3_23_0") while it is loaded.

#include <QString>
#include <functional>

namespace veld {

struct StartupHooks {
    // frmLogin.DisplayMe: shows the login window without waiting.
    std::function<void()> showLogin;
    // frmLogin.m_bLogedIn, read after the login window has closed.
    std::function<bool()> loginSucceeded;
    // Closes the login window when it is still open (start-up's error trap).
    std::function<void()> closeLogin;
    // TeskMacroStore.Load: loads the old macro file into the old-macro store.
    std::function<void(const QString& path)> loadOldMacros;
    // Creates the emote table g_oEmotes (loading it at once).
    std::function<void()> createEmotes;
    // The main window's title (reading it loads frmMain without showing it), and
    // setting it.
    std::function<QString()> mainWindowTitle;
    std::function<void(const QString&)> setMainWindowTitle;
    // Shows frmMain without waiting.
    std::function<void()> showMainWindow;
    // frmViewer.LoadInVersionChangesFile: shows the version-change notes.
    std::function<void()> showVersionNotes;
    // Shows the connect dialog frmTCPIP_3_23_0 without waiting.
    std::function<void()> showConnectDialog;
};

// The hooks start-up uses; every member left empty does nothing (or answers
// False / an empty text).
StartupHooks& Hooks();

} // namespace veld
