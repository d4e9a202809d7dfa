// The main menu's character windows: managing the stored characters and the
// player-to-character chart.
#include "charsheet/ui/frmcharactermanagement.h"
#include "chat/ui/viewcharacter.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "mainwindow/ui/frmmain.h"
#include "platform/trap.h"

void frmMain::mnuManageChars_Click() {
    veld::Trap(QStringLiteral("frmMain.mnuManageChars_Click"), [&] {
        frmCharacterManagement* window = veld::CharacterManagementWindow();
        // Qt::UniqueConnection refuses a second identical connection, so choosing this command
        // again on the same window still adds one character per request. It works with a member
        // function pointer like this one, not with a lambda.
        connect(window, &frmCharacterManagement::AddCharacterRequested, this,
                &frmMain::mnuAddCharacter_Click, Qt::UniqueConnection);
        // Connected first, so a request raised from here on finds its handler.
        window->DisplayMe(GlobalFunctions::GetPlayer(g_nMyPlayerNumber));
    });
}

void frmMain::mnuADND_PlayerToCharMap_Click() {
    veld::Trap(QStringLiteral("frmMain.mnuADND_PlayerToCharMap_Click"),
               [] { veld::ShowPlayerToCharMap(); });
}
