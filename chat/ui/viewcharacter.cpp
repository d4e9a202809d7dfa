/*
 * Opens the window that suits a character, found by its GUID, and the player-to-character chart.
 * Windows are reached by name through the registry, and a hidden one is brought back before a new
 * one is created.
 */
#include "chat/ui/viewcharacter.h"

#include "core/hiddenwindows.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/windowinterfaces.h"
#include "platform/windowregistry.h"

#include <QWidget>

namespace veld {

namespace {

void ShowWindow(const QString& name) {
    if (GlobalFunctions::UnHideForm(name))
        return;
    if (QObject* window = WindowRegistry::Instance().FindOrCreate(name))
        SetFormVisible(window, true);
}

} // namespace

void ShowCharacterWindow(const QString& sGUID, bool select) {
    if (!GlobalFunctions::GetPlayerForCharacter(sGUID)) {
        ShowWindow(kFrmMinions);
        // The minion is selected whatever select says; the flag matters only for the sheet.
        if (auto* minions = LoadedWindow<MinionsWindow>(kFrmMinions))
            minions->SelectMinion(sGUID);
        return;
    }
    ShowWindow(kFrmCharacter);
    if (!select)
        return;
    if (auto* sheet = LoadedWindow<CharacterSheetSelect>(kFrmCharacter))
        sheet->SelectCharacter(sGUID);
}

void ShowPlayerToCharMap() {
    QObject* chart = WindowRegistry::Instance().FindOrCreate(kFrmPlayerToCharMap);
    SetFormVisible(chart, true);
    // Only a QWidget can be raised, and the cast gives null for a missing window too.
    if (auto* window = qobject_cast<QWidget*>(chart)) {
        window->raise(); // an open chart is brought forward
        window->activateWindow();
    }
}

} // namespace veld
