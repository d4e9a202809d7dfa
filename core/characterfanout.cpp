/*
 * Carries a character's changed picture or name into the windows that are open at the time. Each
 * change function walks the message windows, the character sheet and the battle map, and a rename
 * also reaches the chat rooms. Characters are matched by sGUID, so the name can change without
 * losing the match. GetCombatMap is a separate lookup of an open combat map by its GUID.
 */
#include "core/characterfanout.h"

#include "characters/clscharacter.h"
#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/openwindows.h"
#include "core/windowinterfaces.h"
#include "platform/trap.h"

namespace GlobalFunctions {
namespace {

QImage Portrait(const clsCharacter& character) {
    return LoadAPicture(g_sPortraitsPath, character.sPicture, true);
}

// The battle map draws the token again where it stands (and its label with the
// current name), and the mini-map too.
void RedrawToken(const clsCharacter& c) {
    // Without a loaded battle map there is nothing to redraw, and the call does nothing.
    if (auto* map = veld::LoadedWindow<veld::BattleMapWindow>(veld::kFrmBattleMap))
        map->MoveBMPeice(c.sGUID, c.nX, c.nY, c.nDirection, c.sCondition, c.sState, true);
}

// Replaces the chooser's entry for the character by one with its new name, only
// in a chooser that lists it, and keeps it selected when it was.
void RenameInChooser(veld::KeyedComboList& chooser, const clsCharacter& c) {
    // Read before the removal, since the entry's selection cannot be asked for once it is gone.
    const QString selected = chooser.GetCurrentSelectedItemsKey();
    if (!chooser.RemoveItemByKeyIfFound(c.sGUID))
        return;
    chooser.AddItemWithKey(c.sName, c.sGUID);
    if (selected == c.sGUID)
        chooser.SelItemByKey(c.sGUID);
}

} // namespace

void ChangeCharacterPicture(const clsCharacter& character) {
    veld::Trap(QStringLiteral("GlobalFunctions.ChangeCharacterPicture"), [&] {
        for (auto* im : veld::OpenWindows<veld::MessageWindow>(veld::kFrmMessage)) {
            if (im->cboTheirCharacters().GetCurrentSelectedItemsKey() == character.sGUID)
                im->SetImgTo(Portrait(character));
            // Tested apart from the other chooser, as one window may have the same character
            // selected on both sides.
            if (im->cboMyChars().GetCurrentSelectedItemsKey() == character.sGUID)
                im->SetImgFrom(Portrait(character));
        }
        if (auto* sheet = veld::LoadedWindow<veld::CharacterSheetWindow>(veld::kFrmCharacter)) {
            // The sheet may hold no character, hence the null test. The portrait is then loaded
            // from the sheet's own character object, not from the argument.
            const clsCharacter* shown = sheet->m_oChar();
            if (shown && shown->sGUID == character.sGUID)
                sheet->SetPicCharPicture(Portrait(*shown));
        }
        RedrawToken(character);
    });
}

void ChangeCharacterName(const clsCharacter& character) {
    veld::Trap(QStringLiteral("GlobalFunctions.ChangeCharacterName"), [&] {
        for (auto* room : veld::OpenWindows<veld::ChatRoomWindow>(veld::kFrmChatRoom))
            RenameInChooser(room->cboCharacters(), character);
        for (auto* im : veld::OpenWindows<veld::MessageWindow>(veld::kFrmMessage))
            RenameInChooser(im->cboTheirCharacters(), character);
        RedrawToken(character);
        if (auto* sheet = veld::LoadedWindow<veld::CharacterSheetWindow>(veld::kFrmCharacter)) {
            veld::KeyedComboList& chooser = sheet->cboCharacter();
            // The sheet's entry is retitled in place instead of being removed and added, and is
            // selected again only if it was selected before.
            const QString selected = chooser.GetCurrentSelectedItemsKey();
            chooser.SetTextByKey(character.sGUID, character.sName);
            if (selected == character.sGUID)
                chooser.SelItemByKey(character.sGUID);
        }
    });
}

// Returns the first open combat map with this GUID. The result is null when none matches, so
// callers must test it.
veld::CombatMapWindow* GetCombatMap(const QString& guid) {
    veld::CombatMapWindow* result = nullptr;
    veld::Trap(QStringLiteral("GlobalFunctions.GetCombatMap"), [&] {
        for (auto* map : veld::OpenWindows<veld::CombatMapWindow>(veld::kFrmCombatMap)) {
            if (map->GUID() == guid) {
                result = map;
                // Leaves only the lambda; the map reaches the caller through result, which is
                // captured by reference.
                return;
            }
        }
    });
    return result;
}

} // namespace GlobalFunctions
