/*
 * Builds a token's label from the character's name and hit points and hands it to the battle map,
 * doing nothing while that window is not loaded.
 */
#include "network/tokenlabel.h"

#include "characters/clscharacter.h"
#include "core/openwindows.h"
#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"

namespace veld::handlers {

void UpdateTokenLabel(const clsCharacter& character, std::int32_t ownerNumber) {
    auto* map = LoadedWindow<BattleMapMessages>(kFrmBattleMap);
    if (!map)
        return;
    const bool mayKnow = g_nMyPlayerNumber == g_nDMPlayerNumber || g_nMyPlayerNumber == ownerNumber;
    // A character Aria with 7 of 12 hit points reads "Aria 7/12"; the other branch also replaces
    // figures shown earlier.
    if (map->TokenLabelOnMap(character.sGUID) && mayKnow)
        map->SetTokenLabel(character.sGUID, character.sName + u' ' +
                                                QString::number(character.nHP) + u'/' +
                                                QString::number(character.nMaxHP));
    else
        map->SetTokenLabel(character.sGUID, character.sName);
}

} // namespace veld::handlers
