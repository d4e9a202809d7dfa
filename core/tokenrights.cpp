/*
 * Answers ownership questions about a token by looking its GUID up among the minions first and
 * only then among the players' characters. The owner's player number is compared with the one
 * passed in or with this copy's own; nothing is changed.
 */
#include "core/tokenrights.h"

#include "characters/clscharacter.h"
#include "core/registry.h"
#include "core/sessionglobals.h"

namespace veld {
namespace {
// A negative g_nDMPlayerNumber matches nobody, so -1 on both sides does not make a DM.
bool IsDM(std::int32_t number) {
    return g_nDMPlayerNumber >= 0 && number == g_nDMPlayerNumber;
}
} // namespace

bool MayHandleToken(const QString& sGUID, std::int32_t nPlayerNumber) {
    if (IsDM(nPlayerNumber))
        return true;
    if (const auto minion = GlobalFunctions::GetMinion(sGUID))
        return minion->nOwnerNumber == nPlayerNumber;
    // A GUID that is neither a minion's nor a character's finds no owner and is refused.
    const auto owner = GlobalFunctions::GetPlayerForCharacter(sGUID);
    return owner && owner->nNumber == nPlayerNumber;
}

bool SpeaksForToken(const QString& sGUID) {
    if (const auto minion = GlobalFunctions::GetMinion(sGUID)) {
        if (minion->nOwnerNumber == -1) // nobody's minion: the DM's copy speaks for it
            return IsDM(g_nMyPlayerNumber);
        return minion->nOwnerNumber == g_nMyPlayerNumber;
    }
    const auto owner = GlobalFunctions::GetPlayerForCharacter(sGUID);
    return owner && owner->nNumber == g_nMyPlayerNumber;
}

bool ShownHere(const QString& sGUID) {
    const auto minion = GlobalFunctions::GetMinion(sGUID);
    // Only a minion can be hidden: a character, or an unknown GUID, counts as shown.
    if (!minion || minion->bShowToUsers)
        return true;
    return IsDM(g_nMyPlayerNumber) || minion->nOwnerNumber == g_nMyPlayerNumber;
}

} // namespace veld
