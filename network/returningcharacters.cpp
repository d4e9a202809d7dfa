#include "network/returningcharacters.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "chat/combattracking.h"
#include "core/openwindows.h"
#include "core/reloadedcharacters.h"
#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/trap.h"

#include <algorithm>
#include <vector>

namespace veld {
namespace {

struct LeftCharacter {
    QString player; // the name the player joined under
    std::shared_ptr<clsCharacter> character;
};

std::vector<LeftCharacter>& Left() {
    static std::vector<LeftCharacter> left;
    return left;
}

} // namespace

void RememberLeavingCharacters(const clsPlayer& player) {
    for (const auto& entry : player.m_colCharacters)
        Left().push_back({player.sName, entry.second});
}

void HandOverToReturningCharacter(const clsPlayer& player,
                                  const std::shared_ptr<clsCharacter>& character) {
    Trap(QStringLiteral("GlobalFunctions.HandOverToReturningCharacter"), [&] {
        auto& left = Left();
        const auto found = std::find_if(left.begin(), left.end(), [&](const LeftCharacter& l) {
            return l.player == player.sName && l.character->sName == character->sName;
        });
        if (found == left.end())
            return;
        const std::shared_ptr<clsCharacter> old = found->character;
        left.erase(found);
        if (old->sGUID == character->sGUID)
            return;
        const ReloadedCharacters pairs{{old->sGUID, character}};
        combat::RecordReloadedCharacters(pairs);
        HandReloadedToWindows(pairs);

        const bool dm = g_nMyPlayerNumber == g_nDMPlayerNumber;
        // The returning copy received the combat maps with the old tokens; the
        // DM's copy sends them again as they stand now.
        if (dm)
            for (CombatMapWindow* map : OpenWindows<CombatMapWindow>(kFrmCombatMap))
                if (auto* record = dynamic_cast<CombatMapMessages*>(map))
                    MsgHandling::MakeProcessSendMsg(codes::kCMUpdate, map->GUID(),
                                                    record->SerializeCombatMap());
    });
}

} // namespace veld
