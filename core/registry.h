#pragma once
// The registries of the game: every player taking part (each holding the
// characters it brought) and every minion. Registering or removing a character
// is fanned out at once to the open windows that list characters, so their
// lists follow the game without polling.

#include "characters/clsplayer.h"
#include "platform/keyedcollection.h"

#include <QString>
#include <cstdint>
#include <memory>

// Players keyed "#" + number, in the order registered.
extern veld::KeyedCollection<std::shared_ptr<clsPlayer>> g_colPlayers;
// Minions keyed "#" + GUID, in the order registered; the DM's pseudo-character too.
extern veld::KeyedCollection<std::shared_ptr<clsCharacter>> g_colMinions;

namespace veld {
// The DM's pseudo-character, the minion through which the dungeon master speaks.
inline const QString kDMMinionGUID = QStringLiteral("<DM_MINION:48434.73,7056,1>");
// The name every copy announces it with.
inline const QString kDMMinionName = QStringLiteral("DM");
} // namespace veld

namespace GlobalFunctions {

// Registers the player under its own sUnique; a key already there is logged and
// the earlier player kept.
void AddPlayerToCollection(std::shared_ptr<clsPlayer> player);
// The registered player of that number, or a new empty one registered under it.
std::shared_ptr<clsPlayer> GetPlayer(std::int32_t number);
// GUIDs are found without regard to letter case, as the registries key them:
// every lookup below compares the same folded form, so no two of them can
// disagree about which record a GUID names.
//
// The GUID of the registered character or minion that the text names, in the
// registered spelling; a GUID of nothing registered comes back as given. The
// decoder of received messages puts every GUID into this form once, so that
// sender rules, token rights and handlers compare one text.
QString CanonicalGUID(const QString& guid);
// The first player holding that character GUID (never a minion's), or none.
std::shared_ptr<clsPlayer> GetPlayerForCharacter(const QString& guid);
// The minion with that GUID, else the first player character with it, or none.
std::shared_ptr<clsCharacter> GetCharacter(const QString& guid);
// The first minion with exactly that name, else the first player character.
std::shared_ptr<clsCharacter> GetCharacterByName(const QString& name);

// Adds the character to the player (none for a minion, already registered) and
// lists it in the open windows.
void AddCharacter(const std::shared_ptr<clsPlayer>& player,
                  const std::shared_ptr<clsCharacter>& character);
// Takes the character or minion out of its registry and out of the open windows.
void RemoveCharacter(const QString& guid);
// Takes the character or minion out of the open windows only (its token
// included); it stays registered.
void UnlistInWindows(const QString& key);

// Gives the minion the next local id (-1, -2, ...), registers it, refreshes the
// minions window and, when shown to users, lists it. The flag only chooses a
// trace line (false when the DM's pseudo-character is registered again).
void AddMinion(const std::shared_ptr<clsCharacter>& minion, bool announced);
// The minion registered under that GUID, or none.
std::shared_ptr<clsCharacter> GetMinion(const QString& guid);
// Removes the minion everywhere and refreshes the minions window.
void RemoveMinion(const QString& guid);

} // namespace GlobalFunctions
