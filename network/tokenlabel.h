#pragma once
// The battle-map label of a character's token, kept in step with its hit points.

#include <cstdint>

class clsCharacter;

namespace veld::handlers {

// The label shows the hit points to the DM and the owner while the token stands
// on the map, the name alone otherwise.
void UpdateTokenLabel(const clsCharacter& character, std::int32_t ownerNumber);

} // namespace veld::handlers
