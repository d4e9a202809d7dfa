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

// The player's characters, remembered as they are when he leaves.
void RememberLeavingCharacters(const clsPlayer& player);
// A character of another player, just registered: when it is one the player
// left with, what the old one held is handed over to it.
void HandOverToReturningCharacter(const clsPlayer& player,
                                  const std::shared_ptr<clsCharacter>& character);

} // namespace veld
