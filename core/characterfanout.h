#pragma once
// Bringing every open window that shows a character up to date after its name
// or picture changed, and finding an open combat map window by its map's GUID.

#include <QString>

class clsCharacter;

namespace veld {
class CombatMapWindow;
}

namespace GlobalFunctions {

// Instant message portraits, the character sheet's portrait, the battle-map token.
void ChangeCharacterPicture(const clsCharacter& character);
// Chat rooms' and instant message windows' choosers that hold the character, the
// battle-map token's label, the character sheet's chooser.
void ChangeCharacterName(const clsCharacter& character);
// The open combat map window whose GUID equals the text exactly, or none.
veld::CombatMapWindow* GetCombatMap(const QString& guid);

} // namespace GlobalFunctions
