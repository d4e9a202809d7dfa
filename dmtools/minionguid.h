#pragma once
// A new GUID for a minion made on this copy that no registered character
// holds: GUIDs made in one quick run (a file of minions, a table's worth of
// monsters) can repeat, and a repeated one would make the minion vanish in
// the registry.

class clsCharacter;

namespace veld::dm {
void MakeUnregisteredGUID(clsCharacter& minion);
} // namespace veld::dm
