/*
 * Handles a menu command by asking whether such a window is loaded: it either shows what exists or
 * just sends a message, so no window is created directly here.
 */
#include "combatmap/combatmapwindows.h"

#include "core/hiddenwindows.h"
#include "core/messagesender.h"
#include "core/windowinterfaces.h"
#include "network/messagecodes.h"
#include "platform/teskutility.h"
#include "platform/trap.h"

namespace veld::cm {

void LoadCombatMapCommand() {
    Trap(QStringLiteral("frmMain.mnuADND_LoadCombatMap_Click"), [] {
        if (TeskUtility::IsFormLoaded(kFrmCombatMap))
            GlobalFunctions::UnHideByName(kFrmCombatMap);
        else
            SendGameMessage(codes::kStartCM, {TeskUtility::NewGUID(QStringLiteral("CombatMap"))});
    });
}

} // namespace veld::cm
