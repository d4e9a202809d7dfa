/*
 * Registers the creator through which the window registry makes a battle map window.
 */
#include "battlemap/ui/battlemaphooks.h"

#include "battlemap/ui/frmbattlemap.h"
#include "core/windowinterfaces.h"
#include "platform/windowregistry.h"

namespace veld {

void InstallBattleMapHooks() {
    WindowRegistry::Instance().SetCreator(kFrmBattleMap, [] { return new frmBattleMap; });
}

} // namespace veld
