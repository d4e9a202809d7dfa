#pragma once
// A copy that connects again without a restart reloads its player's characters
// from the database, and they come back under new GUIDs, while the windows it
// kept open still hold the old ones. Before the reload the old characters are
// remembered; once the copy has its player number again, each open window that
// holds characters is handed the pairs (old GUID, reloaded character) and takes
// the reloaded characters in place of the old, so play goes on where it stopped.

#include <QString>
#include <map>
#include <memory>

class clsCharacter;
class clsPlayer;

namespace veld {

class KeyedList;

// Old GUID -> the character reloaded in its place (nullptr: not brought back).
using ReloadedCharacters = std::map<QString, std::shared_ptr<clsCharacter>>;

// What a window that holds the copy's own characters does with them.
class HoldsOwnCharacters {
public:
    virtual ~HoldsOwnCharacters() = default;
    virtual void TakeReloadedCharacters(const ReloadedCharacters& reloaded) = 0;
};

// Remembers the characters the own player holds now, before they are reloaded.
void RememberOwnCharacters();
// Pairs the remembered characters with the player's reloaded ones (by database
// id) and hands the pairs to every open window that holds characters; nothing
// when nothing was remembered (the first connection).
void HandOnReloadedCharacters(const clsPlayer& reloaded);
// Hands the pairs to every open window that holds characters: the other copies
// do so for another player's characters that came back (network/returningcharacters.h).
void HandReloadedToWindows(const ReloadedCharacters& reloaded);

// Entries keyed by a reloaded GUID take the new key and name in their place;
// entries of characters not brought back go. The current entry is made current
// again (raising Click), or the first when the current one went.
void RekeyEntries(KeyedList& list, const ReloadedCharacters& reloaded);

} // namespace veld
