#pragma once
// Plain stand-ins for the windows start-up reaches until their own parts of
// the program replace them: a login window that only asks "Log In" or
// "Cancel", the version-notes viewer and a connect
// dialog that says connecting is not there yet. Each registers itself in the
// window registry under the name start-up looks for.

namespace veld {

// Fills every start-up hook with a stand-in.
void InstallStandInHooks();

} // namespace veld
