// The item list of the shown character and the two weapon slots: listing,
// adding, deleting and giving away items, the identified and active checks,
// the item's picture, and which weapon items serve as weapon 1 and weapon 2.
#include "charsheet/itemrow.h"
#include "charsheet/ui/frmcharacter.h"

#include "characters/clscharacter.h"
#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/windowinterfaces.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/windowregistry.h"
#include "refdata/clsitem.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// Entry 0 of both choosers, added with an empty key. Other code relies on both facts: index 0 is
// selected to show an empty slot, and an empty key is stored as -1.
const QString kNoWeapon = QStringLiteral("<None>");

// The item's GUID sits in the user data of column 0, put there by AddItemToList. A null row gives
// an empty key, which callers treat as no item.
QString RowKey(const QTreeWidgetItem* row) {
    return row ? row->data(0, Qt::UserRole).toString() : QString();
}

} // namespace

TeskComboBox* frmCharacter_3_37_0::WeaponCombo(int nWeapon) const {
    return nWeapon == 1 ? cboItemWeapon1 : cboItemWeapon2;
}

// An empty result means that no row is selected; callers test for it before acting on an item.
QString frmCharacter_3_37_0::SelectedItemKey() const {
    const QList<QTreeWidgetItem*> selected = lvwItems->selectedItems();
    return selected.isEmpty() ? QString() : RowKey(selected.first());
}

// Returns nullptr when no row carries the key, as happens for an item that is not listed.
QTreeWidgetItem* frmCharacter_3_37_0::ItemRow(const QString& sGUID) const {
    for (int i = 0; i < lvwItems->topLevelItemCount(); ++i)
        if (RowKey(lvwItems->topLevelItem(i)) == sGUID)
            return lvwItems->topLevelItem(i);
    return nullptr;
}

// Selecting from code shows nothing by itself; the caller shows the item.
void frmCharacter_3_37_0::SelectItemRow(const QString& sGUID) {
    QTreeWidgetItem* row = ItemRow(sGUID);
    // Silences itemSelectionChanged, which would otherwise open the item through
    // lvwItems_ItemClick.
    const QSignalBlocker quiet(lvwItems);
    // Done before the row is tested, so an unknown key leaves nothing selected rather than the
    // former row.
    lvwItems->clearSelection();
    if (!row)
        return;
    lvwItems->setCurrentItem(row);
    row->setSelected(true);
}

// ItemRowTexts must supply at least kItemColumns texts in column order, because the loop indexes
// the list without checking its length.
void frmCharacter_3_37_0::WriteItemRow(QTreeWidgetItem* row, const clsItem& oItem) {
    const QStringList texts = charsheet::ItemRowTexts(oItem);
    for (int c = 0; c < charsheet::kItemColumns; ++c)
        row->setText(c, texts[c]);
}

// Rebuilds the list and both choosers from the character's items. Afterwards no row is selected
// and the editor is locked, so a caller that wants an item open has to select its row and show it,
// as cmdAddItem_Click does.
void frmCharacter_3_37_0::LoadItemsForCharacter() {
    veld::Trap(Trace("LoadItemsForCharacter"), [&] {
        ItemFieldsStatus(false);
        {
            // Clearing the tree drops the selection, and the handler must not react to rows that
            // are going away.
            const QSignalBlocker quiet(lvwItems);
            lvwItems->clear();
        }
        // Refilling the weapon choosers changes no weapon slot.
        const LoadingGuard loading(m_bLoading);
        for (int n = 1; n <= 2; ++n) {
            WeaponCombo(n)->Clear();
            WeaponCombo(n)->AddItemWithKey(kNoWeapon, QString());
        }
        // Without a character, the choosers keep "<None>" as their single entry.
        if (!m_oCharPtr)
            return;
        for (const auto& entry : m_oCharPtr->m_oItems.Col())
            AddItemToList(*entry.second);
        // The choices can be shown only once the items are listed, because they are picked by key
        // from the filled choosers.
        ShowWeaponChoice(1);
        ShowWeaponChoice(2);
    });
}

// The slot's item, "<None>" for an empty slot, and nothing at all for a slot
// naming an item the character does not hold (the slot keeps its value).
void frmCharacter_3_37_0::ShowWeaponChoice(int nWeapon) {
    const clsCharacter& c = Shown();
    const std::int32_t id = nWeapon == 1 ? c.nWeaponID1 : c.nWeaponID2;
    // Slots hold numeric item IDs, with values below 1 for an empty slot, while the choosers are
    // keyed by GUID. Callers set m_bLoading first, so that showing a choice is not taken for
    // making one.
    if (id < 1) {
        WeaponCombo(nWeapon)->SetListIndex(0);
        return;
    }
    if (const auto item = c.m_oItems.GetItemByID(id))
        WeaponCombo(nWeapon)->SelItemByKey(item->m_sGUID);
}

void frmCharacter_3_37_0::AddItemToList(clsItem& oItem) {
    veld::Trap(Trace("AddItemToList"), [&] {
        auto* row = new QTreeWidgetItem;
        // The key has to be in place for ItemRow and SelectedItemKey to find this row. Once added,
        // the row belongs to the tree.
        row->setData(0, Qt::UserRole, oItem.m_sGUID);
        WriteItemRow(row, oItem);
        {
            const QSignalBlocker quiet(lvwItems);
            lvwItems->addTopLevelItem(row);
        }
        if (oItem.IsWeapon())
            for (int n = 1; n <= 2; ++n)
                WeaponCombo(n)->AddItemWithKey(oItem.ItemName(), oItem.m_sGUID);
    });
}

// For changes made to an item outside the editor: it is shown again only if it belongs to the
// shown character and is the selected one. The test for an empty GUID matters because
// SelectedItemKey is also empty when nothing is selected, and the two would match.
void frmCharacter_3_37_0::RefreshItemGUIIfSelected(clsItem& oItem) {
    veld::Trap(Trace("RefreshItemGUIIfSelected"), [&] {
        if (m_oCharPtr && oItem.m_nCharID == m_oCharPtr->nCharID &&
            SelectedItemKey() == oItem.m_sGUID && !oItem.m_sGUID.isEmpty())
            ItemToScreen(oItem);
    });
}

void frmCharacter_3_37_0::lvwItems_ItemClick(QTreeWidgetItem* row) {
    veld::Trap(Trace("lvwItems_ItemClick"), [&] {
        const auto item = Shown().m_oItems.FindItem(RowKey(row));
        // A null row ends here too, since its key is empty and names no item.
        if (!item)
            veld::RaiseError(QStringLiteral("The row names no item of the character."),
                             Trace("lvwItems_ItemClick"));
        ItemToScreen(*item);
        cmdItem_GiveItem->setEnabled(!SelectedItemKey().isEmpty());
    });
}

void frmCharacter_3_37_0::cmdAddItem_Click() {
    veld::Trap(Trace("cmdAddItem_Click"), [&] {
        clsCharacter& c = Shown();
        auto item = std::make_shared<clsItem>();
        item->m_nCharID = c.nCharID;
        // Added to the collection before the reload below, which lists what the collection holds.
        c.m_oItems.Add(item);
        item->Save(g_oDB);
        LoadItemsForCharacter();
        SelectItemRow(item->m_sGUID);
        // SelectItemRow is silent, so the new item has to be shown explicitly.
        ItemToScreen(*item);
    });
}

// Deletes the selected item in steps that depend on each other: blank the editor, take the item
// out of the choosers and slots, remove it from the collection and the database, drop its row,
// then show the first remaining item.
void frmCharacter_3_37_0::cmdDeleteItem_Click() {
    veld::Trap(Trace("cmdDeleteItem_Click"), [&] {
        clsCharacter& c = Shown();
        const QString key = SelectedItemKey();
        bool saved = false;
        if (!key.isEmpty()) {
            const auto item = c.m_oItems.FindItem(key);
            if (!item)
                veld::RaiseError(QStringLiteral("The row names no item of the character."),
                                 Trace("cmdDeleteItem_Click"));
            {
                // The doomed row is still selected during the blanking. The flag keeps a handler
                // from storing the blanks into that item.
                const LoadingGuard blanking(m_bLoadingItem);
                cmdDeleteItem->setEnabled(false);
                for (QLineEdit* box : {txtSaveBonus, txtACBonus, txtInitBonus, txtToHitBonus,
                                       txtValue, txtItemPicture, txtItem_Weapon_Text})
                    box->clear();
                txtDesc->clear();
                chkIdentified->setChecked(false);
                chkMagic->setChecked(false);
                ShowItemPicture();
                txtItem_Weapon_Damage->setText(QStringLiteral("0"));
                txtItem_Weapon_DiceSides->setText(QStringLiteral("6"));
                txtItem_Weapon_NumDice->setText(QStringLiteral("1"));
            }
            if (item->IsWeapon())
                for (int n = 1; n <= 2; ++n)
                    WeaponCombo(n)->RemoveItemByKeyIfFound(key);
            if (c.nWeaponID1 == item->m_nItemID) {
                // Emptied before SetWeaponStatus, which reads the slot and then opens the
                // hand-entered values of weapon 1.
                c.nWeaponID1 = -1;
                SetWeaponStatus(1);
            }
            if (c.nWeaponID2 == item->m_nItemID) {
                c.nWeaponID2 = -1;
                c.nCombatNumOfAttacks2 = 0;
                // Clearing "Weapon 2" runs its handler, which saves and sends the
                // character (with both slots as they now are).
                saved = ChkWeapon2->isChecked();
                ChkWeapon2->setChecked(false);
                SetWeaponStatus(2);
            }
            if (item->IsWeapon()) {
                // A chooser whose entry went shows its slot again: "<None>" once emptied.
                const LoadingGuard showing(m_bLoading);
                ShowWeaponChoice(1);
                ShowWeaponChoice(2);
            }
            c.m_oItems.Remove(key);
            // Comes after the save that unchecking "Weapon 2" may have made. At that point the
            // item was still in the collection, so its record could have been written again.
            item->Delete(g_oDB);
            {
                const QSignalBlocker quiet(lvwItems);
                // Deleting the row also takes it out of the tree. With signals on, the change of
                // selection could open another item halfway through.
                delete ItemRow(key);
            }
            if (lvwItems->topLevelItemCount() == 0) {
                ItemFieldsStatus(false);
            } else {
                const QString first = RowKey(lvwItems->topLevelItem(0));
                SelectItemRow(first);
                if (const auto shown = c.m_oItems.FindItem(first))
                    ItemToScreen(*shown);
            }
        }
        cmdItem_GiveItem->setEnabled(!SelectedItemKey().isEmpty());
        // When "Weapon 2" was checked, its handler has already saved the character. If it was
        // unchecked, setChecked(false) changed nothing and ran no handler, so the save is still
        // due here.
        if (!saved)
            c.Save(g_oDB);
        LoadDerivedStats();
    });
}

void frmCharacter_3_37_0::cmdItem_GiveItem_Click() {
    veld::Trap(Trace("cmdItem_GiveItem_Click"), [&] {
        // The give-away window comes with the DM tools; until it is there the
        // button opens nothing.
        auto* window = qobject_cast<QWidget*>(
            veld::WindowRegistry::Instance().FindOrCreate(veld::kFrmGiveItemToPlayer));
        // A missing window and an object that is not a widget both give null from the cast, so one
        // test covers them.
        if (!window)
            return;
        window->show();
        window->raise();
    });
}

void frmCharacter_3_37_0::chkIdentified_Click() {
    if (m_bLoadingItem)
        return;
    veld::Trap(Trace("chkIdentified_Click"), [&] {
        const QString key = SelectedItemKey();
        const auto item = Shown().m_oItems.FindItem(key);
        if (key.isEmpty() || !item)
            veld::RaiseError(QStringLiteral("No item is selected."), Trace("chkIdentified_Click"));
        // The new state goes into the item first, so that the reload fills the editor in the
        // matching view before ScreenToItem reads it back. Committing straight away would go wrong
        // when an item becomes identified: its boxes are still blank from the unidentified view,
        // and those blanks would replace its stored details.
        item->m_bIdentified = chkIdentified->isChecked();
        LoadItemsForCharacter();
        SelectItemRow(key);
        lvwItems_ItemClick(ItemRow(key));
        ScreenToItem();
    });
}

void frmCharacter_3_37_0::chkItem_Active_Click() {
    // ScreenToItem also handles the weapon side: a weapon made inactive leaves the choosers and
    // any slot that held it.
    ScreenToItem();
}

void frmCharacter_3_37_0::cmdFindItemPic_Click() {
    veld::Trap(Trace("cmdFindItemPic_Click"), [&] {
        const QString name = GlobalFunctions::ChooseItemPicture(txtItemPicture->text());
        // An empty name means that no picture was chosen, and the present one stays.
        if (name.trimmed().isEmpty())
            return;
        txtItemPicture->setText(name);
        ShowItemPicture();
        // The picture box has no commit handler of its own, so the new name is stored from here.
        ScreenToItem();
    });
}

// Loads the picture named in the text box, not the one in the item, so callers set or clear that
// box first.
void frmCharacter_3_37_0::ShowItemPicture() {
    imgItem->setPixmap(QPixmap::fromImage(
        GlobalFunctions::LoadAPicture(g_sOnlineRefPath, txtItemPicture->text(), true)));
}

// Both choosers are refilled under the loading flag, so neither stores a slot
// while a character or its items are loaded.
void frmCharacter_3_37_0::cboItemWeapon1_Click() {
    if (!m_bLoading)
        cboItemWeapon_Change(1);
}

void frmCharacter_3_37_0::cboItemWeapon2_Click() {
    if (!m_bLoading)
        cboItemWeapon_Change(2);
}

void frmCharacter_3_37_0::cboItemWeapon_Change(int nWeapon) {
    veld::Trap(Trace(nWeapon == 1 ? "cboItemWeapon1_Change" : "cboItemWeapon2_Change"), [&] {
        clsCharacter& c = Shown();
        const QString key = WeaponCombo(nWeapon)->GetCurrentSelectedItemsKey();
        // Stays -1 for "<None>", whose key is empty. For a weapon, the GUID from the chooser is
        // turned into the item's numeric ID, the form in which the slots are stored.
        std::int32_t value = -1;
        if (!key.isEmpty()) {
            const auto item = c.m_oItems.FindItem(key);
            if (!item)
                veld::RaiseError(QStringLiteral("The chosen weapon is not one of the items."),
                                 Trace("cboItemWeapon_Change"));
            value = item->m_nItemID;
        }
        (nWeapon == 1 ? c.nWeaponID1 : c.nWeaponID2) = value;
        // Needs the slot's new value, so it follows the assignment: choosing a weapon locks the
        // hand-entered values and choosing "<None>" frees them.
        SetWeaponStatus(nWeapon);
        c.Save(g_oDB);
        LoadDerivedStats();
    });
}

// The hand-entered values of a weapon are editable only while no item serves as
// that weapon; those of weapon 2 and its chooser only while "Weapon 2" is checked.
void frmCharacter_3_37_0::SetWeaponStatus(int nWeapon) {
    if (!m_oCharPtr)
        return;
    if (nWeapon == 1) {
        const bool usable = m_oCharPtr->nWeaponID1 < 1;
        for (int index : {29, 30, 31, 33, 35, 36, 48})
            EnableControl(txtStats[static_cast<size_t>(index)], usable);
        return;
    }
    // With "Weapon 2" checked and slot 2 holding item 12, the chooser is open and the boxes are
    // locked; with the slot at -1 both are open. Unchecked, both are locked whatever the slot
    // holds.
    const bool dual = ChkWeapon2->isChecked();
    const bool usable = dual && m_oCharPtr->nWeaponID2 < 1;
    EnableControl(cboItemWeapon2, dual);
    // The frame holds the "Weapon 2" check itself, so its boxes are locked
    // one by one and the check stays usable.
    for (int index : {41, 42, 43, 44, 45, 46, 32})
        EnableControl(txtStats[static_cast<size_t>(index)], usable);
}
