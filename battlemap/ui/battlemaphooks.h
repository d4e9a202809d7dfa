#pragma once
// The battle map joins the program: the window registry learns how to make
// the one frmBattleMap, which "<LoadBMCode ö>" opens on every copy.

namespace veld {
void InstallBattleMapHooks();
} // namespace veld
