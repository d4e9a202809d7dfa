#pragma once
// Handing items and experience to characters: one message per recipient,
// applied by the recipient's owner on receipt. From the DM's item pool the
// item is copied (its row stays in the pool); from the character sheet it is
// given away: the giver keeps no copy.

#include "platform/database.h"
#include "platform/keyedlistcontrol.h"

#include <QList>
#include <QString>
#include <QStringList>

class clsCharacter;
class clsItem;

namespace veld::dm {

// The giver text of every gift from the item pool, whoever uses the window.
inline const QString kPoolGiver = QStringLiteral("The DM");

struct Recipient {
    QString name;
    QString guid;
};

// The highlighted entries of a recipient list, from the first entry on.
QList<Recipient> HighlightedRecipients(const KeyedCheckList& list);
QStringList RecipientNames(const QList<Recipient>& recipients);

// Only the DM's copy gives from the pool: every other copy refuses the gifts
// of another player (they would say "The DM" gave them).
bool MayGiveFromPool();

// "<GiveItemCode É>" to each recipient with the item's record, its GUID made
// new for that recipient. The item itself is not changed.
void SendItemGifts(const clsItem& item, const QString& giver, const QList<Recipient>& recipients);
// "<GiveExpCode ë>" to each recipient with the amount exactly as typed.
void SendExpGifts(const QString& amount, const QList<Recipient>& recipients);

// Gives the giver's item away: sends it to each recipient, tells every open
// chat room of this copy who got it, then takes the item out of the giver and
// deletes its row. Nothing is taken when there is no recipient. Answers
// whether the item was given.
bool GiveItemAway(clsCharacter& giver, const QString& itemGUID, const QList<Recipient>& recipients,
                  const ConnectionPtr& db);

} // namespace veld::dm
