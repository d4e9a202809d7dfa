#pragma once
// A player who leaves and comes back (his copy restarted, or connected again
// after a kick) brings his characters back under new GUIDs. Every other copy
// remembers the characters of a player who leaves, and hands what one held at
// the table over to the character of the same player and name that comes
// back: its combat-map tokens and initiative entry (the same handover a copy
// that reconnects makes for its own windows). The DM's copy then shows the
// returning copy the combat maps as they stand.

#include <memory>

class clsCharacter;
class clsPlayer;

namespace veld {

// A character of another player, just registered: when it is one the player
// left with (core/returningcharacters.h remembers them), the open windows and
// the combat tracking hand what the old one held over to it.
void HandOverToReturningCharacter(const clsPlayer& player,
                                  const std::shared_ptr<clsCharacter>& character);

} // namespace veld
