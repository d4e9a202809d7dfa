// The "Give Items" tab of the DM's item pool: the recipient list filled from
// the three boxes, Give Item (a copy of the pool item to each highlighted
// recipient) and Give Exp, each gift noted in the distribution notes.
#include "dmtools/giving.h"
#include "dmtools/itempool.h"
#include "dmtools/ui/frmdmitems.h"

#include "core/pickers.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/trap.h"
#include "platform/typednumber.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"
#include "refdata/clsitem.h"

#include <QCheckBox>
#include <QDateTime>
#include <QListWidget>
#include <QPushButton>

namespace {

QString Trace(const char* procedure) {
    return QStringLiteral("frmDMItems_3_22_0.") + QString::fromLatin1(procedure);
}

// A copy that is not the DM's is told so, and gives nothing.
bool RefusedForNonDM() {
    if (veld::dm::MayGiveFromPool())
        return false;
    veld::Dialogs().MsgBox(
        QStringLiteral("Only the DM can give items and experience from the item pool."),
        veld::vbExclamation, QStringLiteral("Error"));
    return true;
}

void Finished(const QString& text) {
    veld::Dialogs().MsgBox(text, veld::vbInformation, QStringLiteral("Finished"));
}

} // namespace

void frmDMItems_3_22_0::PopulateWithCreatures() {
    veld::Trap(Trace("PopulateWithCreatures"), [&] {
        lstCharacterList->Clear();
        if (chkGiveTo_Chars->isChecked())
            GlobalFunctions::LoadWithAllChars(*lstCharacterList, true, true, true, false, false);
        if (chkGiveTo_Minions->isChecked())
            GlobalFunctions::LoadWithAllChars(*lstCharacterList, true, true, false, true, false);
        if (chkGiveTo_CMItems->isChecked())
            GlobalFunctions::LoadWithAllChars(*lstCharacterList, true, true, false, false, true);
    });
}

void frmDMItems_3_22_0::lstCharacters_Click() {
    const bool highlighted = lstCharacterList->SelCount() > 0;
    const QListWidgetItem* pool = lstItems->currentItem();
    cmdGiveItem->setEnabled(highlighted && pool && pool->isSelected());
    cmdGiveExp->setEnabled(highlighted);
}

void frmDMItems_3_22_0::cmdGiveItem_Click() {
    veld::Trap(Trace("cmdGiveItem_Click"), [&] {
        if (RefusedForNonDM())
            return;
        // The stored row is given, not what the editor shows.
        clsItem item;
        item.Load(g_oDB, SelectedItemID());
        const QList<veld::dm::Recipient> recipients =
            veld::dm::HighlightedRecipients(*lstCharacterList);
        veld::dm::SendItemGifts(item, veld::dm::kPoolGiver, recipients);
        if (chkAutomaticallyUpdate->isChecked())
            AppendNotesLine(veld::dm::ItemNotesLine(QDateTime::currentDateTime(),
                                                    item.m_sIdentifiedName,
                                                    veld::dm::RecipientNames(recipients)));
        Finished(QStringLiteral("Item has been distributed."));
    });
}

void frmDMItems_3_22_0::cmdGiveExp_Click() {
    veld::Trap(Trace("cmdGiveExp_Click"), [&] {
        if (RefusedForNonDM())
            return;
        const std::optional<QString> answer = veld::Dialogs().InputBox(
            QStringLiteral("How much experiance do you wish to distribute?"),
            QStringLiteral("Distribute Exp"), QStringLiteral("5,000"));
        if (!answer || answer->trimmed().isEmpty())
            return; // cancelled
        // Read as the DM writes numbers ("1.000" in German), sent plain, so
        // that every copy reads the same amount whatever its locale.
        const std::optional<QString> amount = veld::TypedNumberAsStored(*answer);
        if (!amount) {
            veld::SayNotANumber(*answer, QStringLiteral("Distribute Exp"));
            return;
        }
        const QList<veld::dm::Recipient> recipients =
            veld::dm::HighlightedRecipients(*lstCharacterList);
        veld::dm::SendExpGifts(*amount, recipients);
        if (chkAutomaticallyUpdate->isChecked())
            AppendNotesLine(veld::dm::ExpNotesLine(QDateTime::currentDateTime(), *answer,
                                                   veld::dm::RecipientNames(recipients)));
        Finished(*answer + QStringLiteral(" Exp has been distributed."));
    });
}

// Appending works on the plain text: earlier formatting of the notes is not kept.
void frmDMItems_3_22_0::AppendNotesLine(const QString& line) {
    rtbItemNotes->SetText(veld::dm::AppendNotesLine(rtbItemNotes->Text(), line));
    rtbItemNotes_LostFocus();
}
