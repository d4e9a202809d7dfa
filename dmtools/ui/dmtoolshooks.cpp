/*
 * Connects the DM tools to code that must not know their classes. Installing stores creators under
 * window names and fills the hooks for minions and spell casting; the menu openers then ask the
 * registry for a window by name, which is why the creators have to be registered first.
 */
#include "dmtools/ui/dmtoolshooks.h"

#include "chat/scriptroom.h"
#include "dmtools/monsterminion.h"
#include "refdata/monsterminionhook.h"

#include "core/hiddenwindows.h"
#include "core/windowinterfaces.h"
#include "dmtools/ui/frmdmcontrol.h"
#include "dmtools/ui/frmdmitems.h"
#include "dmtools/ui/frmdmtabs.h"
#include "dmtools/ui/frmgiveitemtoplayer.h"
#include "dmtools/ui/frmminions.h"
#include "dmtools/ui/frmspellcasting.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"

#include <QWidget>

namespace veld {
namespace {

const QString kFrmDMtabs = QStringLiteral("frmDMtabs");

// The cast gives null for a null pointer or an object that is no widget, and then nothing happens.
// Showing comes first, as raising and activating act on a visible window.
void ShowForward(QObject* window) {
    if (auto* widget = qobject_cast<QWidget*>(window)) {
        widget->show();
        widget->raise();
        widget->activateWindow();
    }
}

} // namespace

void InstallDMToolsHooks() {
    WindowRegistry::Instance().SetCreator(kFrmDMControl, [] { return new frmDMControl; });
    WindowRegistry::Instance().SetCreator(kFrmMinions, [] { return new frmMinions_3_27_0; });
    WindowRegistry::Instance().SetCreator(kFrmDMtabs, [] { return new frmDMtabs; });
    WindowRegistry::Instance().SetCreator(kFrmDMItems, [] { return new frmDMItems_3_22_0; });
    WindowRegistry::Instance().SetCreator(kFrmGiveItemToPlayer,
                                          [] { return new frmGiveItemToPlayer; });
    // Monster minions for the reference browser and the rooms' scripts.
    MonsterMinionHook() = [](const QString& sMonster, const QString& sName, bool bFlag) {
        // The created character is dropped here because this hook returns nothing; the chat
        // service below gets the function itself and so its result.
        GlobalFunctions::CreateSharedMonster(sMonster, sName, bFlag);
    };
    chat::Services().CreateMonsterousMinion = &GlobalFunctions::CreateSharedMonster;
    // The rooms' Cast button.
    chat::Services().OpenSpellCasting = &OpenSpellCasting;
}

void ShowDMControl() {
    Trap(QStringLiteral("frmMain.mnuDMControl_Click"),
         [] { ShowForward(WindowRegistry::Instance().FindOrCreate(kFrmDMControl)); });
}

void ShowDMTabs() {
    Trap(QStringLiteral("frmMain.mnuDemo_Click"),
         [] { ShowForward(WindowRegistry::Instance().FindOrCreate(kFrmDMtabs)); });
}

void ShowMinions() {
    Trap(QStringLiteral("frmMain.mnuManageMinions_Click"), [] {
        // Only a window that is already loaded can have been hidden, so a first opening skips this
        // step.
        if (WindowRegistry::Instance().IsLoaded(kFrmMinions))
            GlobalFunctions::UnHideByName(kFrmMinions);
        ShowForward(WindowRegistry::Instance().FindOrCreate(kFrmMinions));
    });
}

} // namespace veld
