#pragma once
// Plain stand-ins for the windows start-up reaches until their own parts of
// the program replace them: the version-notes viewer and a connect
// dialog that says connecting is not there yet. Each registers itself in the
// window registry under the name start-up looks for.

namespace veld {

// Fills the start-up hooks that still have no real window with a stand-in.
void InstallStandInHooks();

} // namespace veld
