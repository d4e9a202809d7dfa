#pragma once
// Filling a window's keyed list with characters or players from the registries,
// chosen by owner side (mine: my player and the minions I own; others: everyone
// else, owner -1 included) and by kind. Entries: sName keyed by sGUID; players:
// PlayerName keyed by the number.

#include "platform/keyedlistcontrol.h"

namespace GlobalFunctions {

// Appends the player characters (bCharacters) and the shown or hidden minions of
// the admitted sides; an entry needs both an admitted side and an admitted kind.
void LoadWithAllChars(veld::KeyedList& list, bool bMine, bool bOthers, bool bCharacters,
                      bool bShownMinions, bool bHiddenMinions);
// Appends my (bMine) or the others' characters and, with bWithMinions, the shown
// minions of the same side.
void LoadWithAllChars_OLD(veld::KeyedList& list, bool bMine, bool bWithMinions);
// Clears the list, then lists every player except me.
void LoadWithAllPlayers(veld::KeyedList& list);

} // namespace GlobalFunctions
