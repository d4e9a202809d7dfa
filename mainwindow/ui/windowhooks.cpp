/*
 * Gathers the installers of the separate window libraries into one call, so start-up need not know
 * each of them.
 */
#include "mainwindow/ui/windowhooks.h"

#include "battlemap/ui/battlemaphooks.h"
#include "characters/ui/frmlogin.h"
#include "charsheet/ui/frmcharacter.h"
#include "chat/ui/roomhandshake.h"
#include "combatmap/ui/frmcombatmap.h"
#include "dmtools/ui/dmtoolshooks.h"
#include "dmtools/ui/frmclasses.h"
#include "mainwindow/ui/mainwindowhooks.h"
#include "network/ui/networkhooks.h"
#include "overland/ui/overlandhooks.h"

namespace veld {

void InstallWindowHooks() {
    // This only stores callbacks; the main window is made when one of them first needs it.
    InstallMainWindowHooks();
    InstallNetworkHooks();
    InstallChatRoomHooks();
    overland::InstallOverlandHooks();
    dmtools::InstallClassEditor();
    InstallBattleMapHooks();
    InstallCombatMapHooks();
    InstallDMToolsHooks();
    InstallCharacterSheetCreator();
    InstallLoginHooks();
}

} // namespace veld
