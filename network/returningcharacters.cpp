#include "network/returningcharacters.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "chat/combattracking.h"
#include "core/openwindows.h"
#include "core/reloadedcharacters.h"
#include "core/returningcharacters.h"
#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/trap.h"

namespace veld {
namespace {

// Her battle-map token stands where the old one stood (the character was given
// its place). This copy puts it there itself, as it put the waiting token; the
// DM's copy, which keeps every token, tells the table, so that the returning
// copy's new map shows it there too.
void PlaceReturningToken(const clsCharacter& c, bool dm) {
    if (c.sState != QStringLiteral("Normal"))
        return;
    auto* map = LoadedWindow<BattleMapWindow>(kFrmBattleMap);
    if (!map)
        return;
    if (dm) {
        MsgHandling::MakeProcessSendMsg(codes::kUpdateBMPeice, c.sGUID, c.sCondition, c.nDirection,
                                        c.nX, c.nY, c.sState);
        return;
    }
    map->MoveBMPeice(c.sGUID, c.nX, c.nY, c.nDirection, c.sCondition, c.sState, true);
    map->ArrangeUnUsedTokens();
}

} // namespace

void HandOverToReturningCharacter(const clsPlayer& player,
                                  const std::shared_ptr<clsCharacter>& character) {
    Trap(QStringLiteral("GlobalFunctions.HandOverToReturningCharacter"), [&] {
        const ReloadedCharacters pairs = HandOnReturningCharacter(player, character);
        if (pairs.empty())
            return;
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
        PlaceReturningToken(*character, dm);
    });
}

} // namespace veld
