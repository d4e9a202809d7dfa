// Experience and items handed out: they change and save the character on its
// owner's copy only, the one copy that stores it.
#include "network/handlers.h"

#include "core/boxesinturn.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "network/experienceamount.h"
#include "platform/basic.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/richtext/makertf.h"
#include "refdata/clsitem.h"

namespace veld::handlers {
namespace {

const QString kSource = QStringLiteral("Veldmoran.ProcessSingleMessage");

// The registered character of the message's GUID; raises when there is none.
std::shared_ptr<clsCharacter> Receiver(const MessageValues& v, const QString& missing) {
    auto character = GlobalFunctions::GetCharacter(v.Text(QStringLiteral("guid")));
    if (!character)
        RaiseError(missing, kSource);
    return character;
}

CharacterSheetRefresh* Sheet() {
    return dynamic_cast<CharacterSheetRefresh*>(
        LoadedOrCreatedWindow<CharacterSheetWindow>(kFrmCharacter));
}

// The notice in every open chat room (made rich text once); a message box
// instead where no room is open, except on the DM's copy, which gave it.
void Announce(const QString& notice, const QString& boxTitle, bool updateItemMacros) {
    const auto rooms = OpenWindows<ChatRoomConversation>(kFrmChatRoom);
    QString rtf;
    for (ChatRoomConversation* room : rooms) {
        if (rtf.isEmpty())
            rtf = TeskUtility::MakeRTF(notice, g_nSystemFontColor, g_oSystemFont, false);
        room->AddRTFMessage(QString(), rtf);
        if (updateItemMacros)
            room->UpdateItemMacros();
    }
    if (rooms.isEmpty() && g_nMyPlayerNumber != g_nDMPlayerNumber)
        AskInTurn(boxTitle, notice, [notice, boxTitle] {
            Dialogs().MsgBox(notice, vbInformation + vbOKOnly, boxTitle);
        });
}

} // namespace

void GiveExp(const MessageValues& v) {
    const auto character =
        Receiver(v, QStringLiteral("Unable to find character to receive experience."));
    if (character->nOwnerNumber != g_nMyPlayerNumber)
        return;
    clsCharacter& c = *character;
    const QString& typed = v.Text(QStringLiteral("amount"));
    // "5,000" as the pool window proposes it; text holding no number is refused.
    const std::optional<double> read = ExperienceAmount(typed);
    if (!read)
        RaiseTypeMismatch();
    const double amount = *read;
    if (c.IsDualClassed()) {
        c.nExperience1 = vb::CLng(amount / 2 + c.nExperience1);
        c.nExperience2 = vb::CLng(amount / 2 + c.nExperience2);
    } else {
        c.nExperience1 = vb::CLng(amount + c.nExperience1);
    }
    c.Save(g_oDB);
    CharacterSheetRefresh* sheet = Sheet();
    if (sheet)
        sheet->LoadItemsForCharacter();

    QString notice = QStringLiteral("The DM just gave ") + c.sName + QStringLiteral("  ") + typed +
                     QStringLiteral(" experiance.");
    if (c.IsDualClassed())
        notice += QStringLiteral("  Because you are dual classed the experiance was equally "
                                 "divided between both classes.");
    if (c.nExperience1 >= c.nExpForNextLevel1)
        notice += QStringLiteral("  Your primary class can be leveled-up!");
    if (c.IsDualClassed() && c.nExperience2 >= c.nExpForNextLevel2)
        notice += QStringLiteral("  Your secondary class can be leveled-up!");
    Announce(notice, QStringLiteral("Exp Distributed"), false);

    auto* shown = LoadedWindow<CharacterSheetWindow>(kFrmCharacter);
    if (sheet && shown && shown->m_oChar())
        sheet->RefillFrom(*shown->m_oChar());
}

void GiveItem(const MessageValues& v) {
    const auto character = Receiver(v, QStringLiteral("Unable to find character to receive item."));
    // A minion is held alike by every copy, which all take its item (under the
    // GUID the giver made for it), so that any player may loot it; a
    // character's item is stored by its owner's copy only.
    const bool minion = character->IsMinion();
    if (!minion && character->nOwnerNumber != g_nMyPlayerNumber)
        return;
    // The received item becomes a new item of this character, never the giver's.
    auto item = std::make_shared<clsItem>();
    item->DeSerialize(v.Text(QStringLiteral("record")));
    item->m_nItemID = -1;
    item->m_nCharID = character->nCharID;
    if (!minion)
        item->MakeNewGUID();
    character->m_oItems.Add(item);
    character->Save(g_oDB);
    if (character->nOwnerNumber != g_nMyPlayerNumber)
        return;

    auto* shown = LoadedWindow<CharacterSheetWindow>(kFrmCharacter);
    if (shown && shown->m_oChar() && shown->m_oChar()->sGUID == character->sGUID)
        if (auto* sheet = dynamic_cast<CharacterSheetRefresh*>(shown))
            sheet->LoadItemsForCharacter();

    Announce(v.Text(QStringLiteral("giver")) + QStringLiteral(" just gave ") + character->sName +
                 QStringLiteral(" the item \"") + item->ItemName() + u'"',
             QStringLiteral("Item Distributed"), true);
}

} // namespace veld::handlers
