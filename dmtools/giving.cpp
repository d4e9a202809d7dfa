/*
 * Takes the highlighted entries of a list as recipients and sends each of them an item or
 * experience in a message of its own. GiveItemAway is the path that also changes local state: it
 * goes through SendItemGifts, then writes the chat lines, takes the item from the giver and
 * deletes its row. The senders do not call MayGiveFromPool themselves, so asking it is up to the
 * caller.
 */
#include "dmtools/giving.h"

#include "characters/clscharacter.h"
#include "core/messagesender.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "network/messagecodes.h"
#include "platform/errors.h"
#include "refdata/clsitem.h"

namespace veld::dm {

QList<Recipient> HighlightedRecipients(const KeyedCheckList& list) {
    QList<Recipient> out;
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.Selected(i))
            out.append({list.List(i), list.ItemKey(i)});
    return out;
}

QStringList RecipientNames(const QList<Recipient>& recipients) {
    QStringList out;
    for (const Recipient& r : recipients)
        out << r.name;
    return out;
}

bool MayGiveFromPool() {
    // With -1 in both numbers the comparison alone would hold, so the DM's number must first be 0
    // or more.
    return g_nDMPlayerNumber >= 0 && g_nMyPlayerNumber == g_nDMPlayerNumber;
}

void SendItemGifts(const clsItem& item, const QString& giver, const QList<Recipient>& recipients) {
    const QString record = item.Serialize();
    for (const Recipient& r : recipients) {
        // Each recipient gets an item rebuilt from the record, so the new GUID goes to the copy
        // and not to the source.
        clsItem gift;
        gift.DeSerialize(record);
        gift.MakeNewGUID();
        SendGameMessage(codes::kGiveItem, {giver, r.guid, gift.Serialize()});
    }
}

void SendExpGifts(const QString& amount, const QList<Recipient>& recipients) {
    for (const Recipient& r : recipients)
        SendGameMessage(codes::kGiveExp, {r.guid, amount});
}

bool GiveItemAway(clsCharacter& giver, const QString& itemGUID, const QList<Recipient>& recipients,
                  const ConnectionPtr& db) {
    // The shared pointer keeps the item alive after Remove, so Delete can still use it. An unknown
    // GUID raises even when there are no recipients.
    const std::shared_ptr<clsItem> item = giver.m_oItems.FindItem(itemGUID);
    if (!item)
        RaiseError(QStringLiteral("No item is selected to distribute"),
                   QStringLiteral("GiveItemAway"));
    if (recipients.isEmpty())
        return false;
    // Sent first, taken after: an error on the way leaves the item with the giver.
    SendItemGifts(*item, giver.sName, recipients);
    for (const Recipient& r : recipients) {
        // The registered name wins; the list's text stands in when no character is found.
        const auto recipient = GlobalFunctions::GetCharacter(r.guid);
        const QString line = giver.sName + QStringLiteral(" just gave the item ") +
                             item->ItemName() + QStringLiteral(" to ") +
                             (recipient ? recipient->sName : r.name);
        for (ChatRoomConversation* room : OpenWindows<ChatRoomConversation>(kFrmChatRoom))
            room->AddChatLine(line, g_nSystemFontColor, g_oSystemFont);
    }
    giver.m_oItems.Remove(itemGUID);
    item->Delete(db);
    return true;
}

} // namespace veld::dm
