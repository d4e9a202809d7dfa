// The main menu's Add Character: a new character of the local player, stored,
// shown on the character sheet and announced to every copy.
#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "core/hiddenwindows.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"
#include "mainwindow/ui/frmmain.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/database.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"

#include <QAction>

// The new character starts as a copy of the first one in the player's collection, or as a
// default-constructed one when the collection is empty. The fields set below are the ones that
// must differ from that model: weapon slots, name, notes, owner and identity.
void frmMain::mnuAddCharacter_Click() {
    veld::Trap(QStringLiteral("frmMain.mnuAddCharacter_Click"), [&] {
        const std::shared_ptr<clsPlayer> player = GlobalFunctions::GetPlayer(g_nMyPlayerNumber);
        std::shared_ptr<clsCharacter> character =
            player->m_colCharacters.Count() > 0 ? player->m_colCharacters.begin()->second->Copy()
                                                : std::make_shared<clsCharacter>();
        // The copy holds none of the first character's items: it starts with
        // empty weapon slots.
        character->nWeaponID1 = 0;
        character->nWeaponID2 = 0;
        character->sName = QStringLiteral("NoName");
        character->sNotes = QStringLiteral(" ");
        character->nOwnerNumber = g_nMyPlayerNumber;
        // The GUID is made before the character is added and saved, because the combo box entry,
        // the selection and the message below all identify it by this value.
        character->MakeNewGUID();
        player->AddCharacter(character);
        character->Save(g_oDB);

        QObject* sheetWindow = veld::WindowRegistry::Instance().FindOrCreate(veld::kFrmCharacter);
        auto* sheet = dynamic_cast<veld::CharacterSheetWindow*>(sheetWindow);
        if (!sheet)
            return;
        sheet->cboCharacter().AddItemWithKey(character->sName, character->sGUID);
        if (!sheetWindow->property("visible").toBool()) {
            // A sheet that hid itself may still be listed in the windows menu. Entries carrying
            // its tag are unhidden first, then the window is shown.
            for (int i = veld::kFirstHiddenWindowEntry; i < EntryCount(); ++i)
                if (GetEntry(i).tag == veld::kFrmCharacter)
                    GlobalFunctions::UnHideMe(static_cast<qint16>(i));
            veld::SetFormVisible(sheetWindow, true);
        }
        // Selection goes by GUID and not by name, since each character made here begins as NoName
        // and names can repeat.
        sheet->cboCharacter().SelItemByKey(character->sGUID);
        MsgHandling::MakeProcessSendMsg(veld::codes::kPlayerAllStats, g_nMyPlayerNumber,
                                        character->sGUID, character->Serialize(false),
                                        QStringLiteral("True"));
    });
}
