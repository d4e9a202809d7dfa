#pragma once
// Who may handle a battle-map token and who speaks for it. A character's token
// belongs to its owner, a minion's to the minion's owner; the DM may handle
// every token. Only the copy that speaks for a token announces it or corrects
// it, so every change travels once, and other copies accept a token move only
// from a player who may handle that token.

#include <QString>
#include <cstdint>

namespace veld {

// May the player of that number drag the token or use its menu?
bool MayHandleToken(const QString& sGUID, std::int32_t nPlayerNumber);
// Does this copy announce and correct the token (one copy per token)?
bool SpeaksForToken(const QString& sGUID);
// Does this copy show the character or minion (its token, label and list
// entries)? A minion hidden from the players shows only on the DM's copy and
// its owner's; every other copy holds it for the combat rules alone.
bool ShownHere(const QString& sGUID);

} // namespace veld
