#pragma once
// A player who leaves and comes back (his copy restarted, or kicked and
// connected again) brings his characters under new GUIDs, while the windows
// the other copies kept open still hold the old ones. Each copy remembers the
// characters of a player who leaves; when a player of the same name brings a
// character of the same name again, every open window that holds others'
// characters is handed the pair (old GUID, returning character) and takes it
// in place of the old one: the handover of reloadedcharacters.h, seen from
// the other copies.

#include "core/reloadedcharacters.h"

#include <memory>

class clsCharacter;
class clsPlayer;

namespace veld {

// What a window that holds other copies' characters does with a returning one.
class HoldsOthersCharacters {
public:
    virtual ~HoldsOthersCharacters() = default;
    virtual void TakeReturningCharacters(const ReloadedCharacters& returning) = 0;
};

// Remembers the characters of a player who is leaving (his name, theirs, their
// GUIDs, where their battle-map tokens stood).
void RememberLeavingCharacters(const clsPlayer& leaver);
// A character of that player has just been registered: when it is one that
// left (same player name, same character name), the open windows take it in
// place of the old one, and it is remembered no more; the character takes the
// old one's battle-map token place (position, facing, condition, state) as this
// copy last knew it. Answers the pair handed
// on (none when the character is not one that left), for what else the table
// carries over (network/returningcharacters.h).
ReloadedCharacters HandOnReturningCharacter(const clsPlayer& owner,
                                            const std::shared_ptr<clsCharacter>& arrived);
// Forgets every remembered character (a new session of this copy).
void ForgetLeftCharacters();

} // namespace veld
