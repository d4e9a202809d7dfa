// The pool list and the item editor of the DM's item pool: the add/edit
// controller's five events, the type and magic rules, the picture.
#include "charsheet/itemmacrolist.h"
#include "dmtools/itempool.h"
#include "dmtools/ui/frmdmitems.h"

#include "core/dialogutils.h"
#include "core/globals.h"
#include "platform/basic.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/widgets/leavewatcher.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/teskformmanager.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"
#include "refdata/clsitem.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

// Builds the label handed to Trap and RaiseError, for example "frmDMItems_3_22_0.SelectedItemID".
// The method name is typed by hand at each call, so renaming a method means changing its string
// too.
QString Trace(const char* procedure) {
    return QStringLiteral("frmDMItems_3_22_0.") + QString::fromLatin1(procedure);
}

} // namespace

// Needs the widgets and m_oFormManager to exist already, since their pointers are used at once.
// The controller decides when an item is shown, saved or deleted; the handlers connected here do
// the work.
void frmDMItems_3_22_0::ConnectHandlers() {
    // Add New's own handler runs before the controller's (connected first).
    connect(cmdAddNew, &QPushButton::clicked, this, &frmDMItems_3_22_0::cmdAddNew_Click);
    connect(cmdDone, &QPushButton::clicked, this, &QWidget::close);
    connect(m_oFormManager, &TeskFormManager::SetState, this,
            &frmDMItems_3_22_0::m_oFormManager_SetState);
    connect(m_oFormManager, &TeskFormManager::UpdateItem, this,
            &frmDMItems_3_22_0::m_oFormManager_UpdateItem);
    connect(m_oFormManager, &TeskFormManager::SaveNewItem, this,
            &frmDMItems_3_22_0::m_oFormManager_SaveNewItem);
    connect(m_oFormManager, &TeskFormManager::SaveExistingItem, this,
            &frmDMItems_3_22_0::m_oFormManager_SaveExistingItem);
    connect(m_oFormManager, &TeskFormManager::DeleteItem, this,
            &frmDMItems_3_22_0::m_oFormManager_DeleteItem);
    // lstItems_Click reads both the current entry and whether it is selected. Qt can change these
    // one after the other, so both signals are followed and the last one sees the final state.
    connect(lstItems, &QListWidget::itemSelectionChanged, this, &frmDMItems_3_22_0::lstItems_Click);
    connect(lstItems, &QListWidget::currentRowChanged, this, &frmDMItems_3_22_0::lstItems_Click);
    for (QRadioButton* option : optItem_Type)
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            // Changing the type toggles one button off and another on. Acting only on the "on"
            // signal runs the rule once per change, when the new choice is already set.
            if (on)
                optItem_Type_Click();
        });
    connect(chkMagic, &QCheckBox::toggled, this, &frmDMItems_3_22_0::chkMagic_Click);
    connect(cmdFindItemPic, &QPushButton::clicked, this, &frmDMItems_3_22_0::cmdFindItemPic_Click);
    // Text that AppendNotesLine adds by code moves no focus, so that method calls
    // rtbItemNotes_LostFocus itself instead of relying on this watcher.
    m_notesLeave = new veld::LeaveWatcher(rtbItemNotes, [this] { rtbItemNotes_LostFocus(); });

    connect(lstCharacterList, &TeskListControl::Click, this,
            &frmDMItems_3_22_0::lstCharacters_Click);
    connect(cmdGiveItem, &QPushButton::clicked, this, &frmDMItems_3_22_0::cmdGiveItem_Click);
    connect(cmdGiveExp, &QPushButton::clicked, this, &frmDMItems_3_22_0::cmdGiveExp_Click);
    // clicked, unlike toggled, is sent for the user's clicks and not for setChecked, so setting a
    // box from code does not refill the recipient list.
    for (QCheckBox* box : {chkGiveTo_Chars, chkGiveTo_Minions, chkGiveTo_CMItems})
        connect(box, &QCheckBox::clicked, this, &frmDMItems_3_22_0::PopulateWithCreatures);
}

void frmDMItems_3_22_0::PopulateWithAllUnclaimedItems() {
    veld::Trap(Trace("PopulateWithAllUnclaimedItems"), [&] {
        {
            // Keeps lstItems_Click from running for half-filled states of the list. The inner
            // braces end the block before the buttons are refreshed below.
            const QSignalBlocker quiet(lstItems);
            lstItems->clear();
            for (const veld::dm::PoolEntry& entry : veld::dm::ListPool(g_oDB)) {
                auto* item = new QListWidgetItem(entry.text, lstItems);
                // The item ID travels with the entry, so SelectedItemID does not depend on the row
                // number or on the shown text.
                item->setData(Qt::UserRole, entry.itemID);
            }
            lstItems->setCurrentRow(-1);
        }
        // The blocked signals told nobody that the selection is gone, so the controller's buttons
        // and the Give Item button are brought up to date by hand.
        m_oFormManager->RefreshButtons();
        lstItems_Click();
    });
}

// Raises an error unless the current entry is also selected, because Qt can keep a current row
// that is no longer highlighted. Call it inside veld::Trap, as the load, save, delete and give
// handlers do.
std::int32_t frmDMItems_3_22_0::SelectedItemID() const {
    const QListWidgetItem* current = lstItems->currentItem();
    if (!current || lstItems->currentRow() < 0 || !current->isSelected())
        veld::RaiseError(QStringLiteral("No pool item is selected."), Trace("SelectedItemID"));
    return current->data(Qt::UserRole).toInt();
}

void frmDMItems_3_22_0::lstItems_Click() {
    const QListWidgetItem* current = lstItems->currentItem();
    const bool selected = current && current->isSelected();
    // Give Item needs a pool entry and at least one recipient. lstCharacters_Click applies the
    // same rule from the recipient side, so change both together. Give Exp needs no pool entry and
    // is left alone here.
    cmdGiveItem->setEnabled(selected && lstCharacterList->SelCount() > 0);
}

// Reads the selected item afresh from the database and shows it. With nothing selected it returns
// quietly, where SelectedItemID would raise an error.
void frmDMItems_3_22_0::m_oFormManager_UpdateItem() {
    veld::Trap(Trace("m_oFormManager_UpdateItem"), [&] {
        const QListWidgetItem* current = lstItems->currentItem();
        if (!current || !current->isSelected())
            return;
        clsItem item;
        item.Load(g_oDB, SelectedItemID());
        // Filling the screen toggles chkMagic by code. The flag makes chkMagic_Click ignore that,
        // so loading an item does not change whether the magic type can be edited.
        m_bLoading = true;
        ObjectToScreen(item);
        m_bLoading = false;
    });
    // An error in ObjectToScreen skips the reset inside the trap. This second reset keeps the flag
    // from staying set, which would leave chkMagic_Click without effect from then on.
    m_bLoading = false;
}

void frmDMItems_3_22_0::ObjectToScreen(const clsItem& oItem) {
    txtIdentifiedName->setText(oItem.m_sIdentifiedName);
    txtUnIdentifiedName->setText(oItem.m_sUnIdentifiedName);
    txtDesc->setPlainText(oItem.m_sDescription);
    chkMagic->setChecked(oItem.m_bDetectsAsMagic);
    txtMagicType->setText(oItem.m_sTypeOfMagic);
    chkIdentified->setChecked(oItem.m_bIdentified);
    txtValue->setText(oItem.m_sValue);
    txtCharges->setText(QString::number(oItem.m_nCharges));
    txtSaveBonus->setText(QString::number(oItem.m_nSavingThrowBonus));
    txtACBonus->setText(QString::number(oItem.m_nACBonus));
    txtDamBonus->setText(QString::number(oItem.m_nInitBonus));
    txtToHitBonus->setText(QString::number(oItem.m_nTHACOBonus));
    txtItemPicture->setText(oItem.m_sPicture);
    ShowPicture(oItem.m_sPicture);
    chkItem_Active->setChecked(oItem.m_bActive);
    // In an exclusive group, setChecked(false) on the checked button does nothing. The change
    // therefore comes from the call that passes true, whichever of the three it is.
    optItem_Type[kWeapon]->setChecked(oItem.IsWeapon());
    optItem_Type[kOther]->setChecked(oItem.IsOther());
    optItem_Type[kArmor]->setChecked(oItem.IsArmor());
    // When the new item has the same type as the last one, no button toggles and no signal comes,
    // so the weapon fields are set by a direct call.
    optItem_Type_Click();
    txtItem_Weapon_NumDice->setText(QString::number(oItem.m_nWeapon_NumDice));
    txtItem_Weapon_DiceSides->setText(QString::number(oItem.m_nWeapon_DiceSides));
    txtItem_Weapon_Damage->setText(QString::number(oItem.m_nWeapon_Damage));
    cboWeapProf->SelItemByKey(oItem.m_sWeapProfType);
    txtItem_Weapon_Text->setText(oItem.m_sWeapon_Text);
    for (int i = 0; i < 2; ++i) {
        // Macro fields count from 1 as name, text, name, text: i = 0 reads fields 1 and 2, i = 1
        // reads fields 3 and 4. ScreenToObject joins them in the same order.
        txtItemMacroName[i]->setText(charsheet::ItemMacroField(oItem.m_sMacros, 2 * i + 1));
        rtbItemMacro[i]->SetText(charsheet::ItemMacroField(oItem.m_sMacros, 2 * i + 2));
    }
}

// Every field the editor shows; weight, bulk and the rest stay as the item has them.
void frmDMItems_3_22_0::ScreenToObject(clsItem& oItem) const {
    oItem.m_sIdentifiedName = txtIdentifiedName->text();
    oItem.m_sUnIdentifiedName = txtUnIdentifiedName->text();
    oItem.m_sDescription = txtDesc->toPlainText();
    oItem.m_bDetectsAsMagic = chkMagic->isChecked();
    oItem.m_sTypeOfMagic = txtMagicType->text();
    oItem.m_bIdentified = chkIdentified->isChecked();
    oItem.m_sValue = txtValue->text();
    // The numeric boxes hold free text, so each is converted with 0 as the default. txtValue is
    // kept as text because it carries a unit, as in "0 GP".
    oItem.m_nCharges = TeskUtility::ValOrDefault(txtCharges->text(), 0);
    oItem.m_nSavingThrowBonus = TeskUtility::ValOrDefault(txtSaveBonus->text(), 0);
    oItem.m_nACBonus = TeskUtility::ValOrDefault(txtACBonus->text(), 0);
    oItem.m_nInitBonus = TeskUtility::ValOrDefault(txtDamBonus->text(), 0);
    oItem.m_nTHACOBonus = TeskUtility::ValOrDefault(txtToHitBonus->text(), 0);
    oItem.m_sPicture = txtItemPicture->text();
    oItem.m_bActive = chkItem_Active->isChecked();
    oItem.IsArmor(optItem_Type[kArmor]->isChecked());
    oItem.IsOther(optItem_Type[kOther]->isChecked());
    oItem.IsWeapon(optItem_Type[kWeapon]->isChecked());
    oItem.m_nWeapon_NumDice = TeskUtility::ValOrDefault(txtItem_Weapon_NumDice->text(), 0);
    oItem.m_nWeapon_DiceSides = TeskUtility::ValOrDefault(txtItem_Weapon_DiceSides->text(), 0);
    oItem.m_nWeapon_Damage = TeskUtility::ValOrDefault(txtItem_Weapon_Damage->text(), 0);
    oItem.m_sWeapProfType = cboWeapProf->Text();
    oItem.m_sWeapon_Text = txtItem_Weapon_Text->text();
    oItem.m_sMacros =
        charsheet::JoinItemMacros({txtItemMacroName[0]->text(), rtbItemMacro[0]->Text(),
                                   txtItemMacroName[1]->text(), rtbItemMacro[1]->Text()});
    // Whatever is saved from this editor is filed under the pool's character ID, for new and
    // existing items alike.
    oItem.m_nCharID = veld::dm::kPoolCharacterID;
}

void frmDMItems_3_22_0::ShowPicture(const QString& fileName) {
    const QImage picture = GlobalFunctions::LoadAPicture(g_sOnlineRefPath, fileName, true);
    // A picture that could not be loaded gives an empty pixmap, which clears the one shown for the
    // previous item.
    imgItem->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

void frmDMItems_3_22_0::m_oFormManager_SetState(bool bNewStateOfItem) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             txtCharges, chkIdentified, txtIdentifiedName, txtUnIdentifiedName, txtDesc, chkMagic})
        control->setEnabled(bNewStateOfItem);
    // The magic type follows two conditions: editing is on and the item is marked magic.
    // chkMagic_Click keeps to the same rule while the user edits.
    txtMagicType->setEnabled(bNewStateOfItem && chkMagic->isChecked());
    for (QWidget* control : std::initializer_list<QWidget*>{
             txtSaveBonus, txtACBonus, txtDamBonus, txtToHitBonus, txtValue, cmdFindItemPic,
             chkItem_Active, optItem_Type[0], optItem_Type[1], optItem_Type[2]})
        control->setEnabled(bNewStateOfItem);
    // Must come after the type buttons were switched, because the rule reads whether the weapon
    // button is enabled. With bNewStateOfItem false the five weapon fields are disabled even for a
    // weapon.
    optItem_Type_Click();
    for (int i = 0; i < 2; ++i) {
        txtItemMacroName[i]->setEnabled(bNewStateOfItem);
        rtbItemMacro[i]->setEnabled(bNewStateOfItem);
    }
}

void frmDMItems_3_22_0::optItem_Type_Click() {
    // The enabled state of the button stands for "editing is on", so the method needs no flag of
    // its own and can be called at any time.
    const bool weapon = optItem_Type[kWeapon]->isChecked() && optItem_Type[kWeapon]->isEnabled();
    for (QWidget* control : std::initializer_list<QWidget*>{
             txtItem_Weapon_Text, txtItem_Weapon_Damage, txtItem_Weapon_DiceSides,
             txtItem_Weapon_NumDice, cboWeapProf})
        control->setEnabled(weapon);
}

void frmDMItems_3_22_0::chkMagic_Click() {
    if (m_bLoading)
        return;
    txtMagicType->setEnabled(chkMagic->isChecked() && chkMagic->isEnabled());
}

void frmDMItems_3_22_0::cmdAddNew_Click() {
    veld::Trap(Trace("cmdAddNew_Click"), [&] {
        for (QLineEdit* box : {txtIdentifiedName, txtUnIdentifiedName, txtMagicType, txtItemPicture,
                               txtItem_Weapon_Text, txtItemMacroName[0], txtItemMacroName[1]})
            box->clear();
        txtDesc->clear();
        rtbItemMacro[0]->SetText(QString());
        rtbItemMacro[1]->SetText(QString());
        // The boxes and type buttons send toggled only when their state really changes. A second
        // Add New in a row may send nothing, so the dependent fields are disabled explicitly at
        // the end.
        chkMagic->setChecked(false);
        chkIdentified->setChecked(true);
        chkItem_Active->setChecked(true);
        txtValue->setText(QStringLiteral("0 GP"));
        for (QLineEdit* box :
             {txtCharges, txtSaveBonus, txtACBonus, txtDamBonus, txtToHitBonus,
              txtItem_Weapon_NumDice, txtItem_Weapon_DiceSides, txtItem_Weapon_Damage})
            box->setText(QStringLiteral("0"));
        imgItem->setPixmap(QPixmap());
        // A new item starts without a weapon proficiency, not with the one
        // last shown for another item.
        cboWeapProf->SetListIndex(-1);
        optItem_Type[kOther]->setChecked(true);
        txtMagicType->setEnabled(false);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 txtItem_Weapon_Text, txtItem_Weapon_Damage, txtItem_Weapon_DiceSides,
                 txtItem_Weapon_NumDice, cboWeapProf})
            control->setEnabled(false);
    });
}

// The list entry is made only after Save, so a failed save adds nothing to the list, and the entry
// can take the item's ID from the saved object.
void frmDMItems_3_22_0::m_oFormManager_SaveNewItem() {
    veld::Trap(Trace("m_oFormManager_SaveNewItem"), [&] {
        clsItem item;
        ScreenToObject(item);
        item.m_nWeight = 0;
        item.m_nBulk = 0;
        item.Save(g_oDB);
        auto* entry = new QListWidgetItem(
            veld::dm::NewEntryText(txtIdentifiedName->text(), txtUnIdentifiedName->text()));
        entry->setData(Qt::UserRole, item.m_nItemID);
        // Holds back the list's own signals while the entry is added. The view still updates,
        // since its model is a separate object.
        const QSignalBlocker quiet(lstItems);
        lstItems->addItem(entry);
    });
}

void frmDMItems_3_22_0::m_oFormManager_SaveExistingItem() {
    veld::Trap(Trace("m_oFormManager_SaveExistingItem"), [&] {
        clsItem item;
        // The stored item is loaded first and the screen laid over it. Starting from an empty
        // clsItem would lose weight, bulk and the other values the editor does not show.
        item.Load(g_oDB, SelectedItemID());
        ScreenToObject(item);
        item.Save(g_oDB);
        // currentItem cannot be null here: SelectedItemID has already raised an error if nothing
        // was selected.
        lstItems->currentItem()->setText(
            veld::dm::EditedEntryText(txtIdentifiedName->text(), txtUnIdentifiedName->text()));
    });
}

void frmDMItems_3_22_0::m_oFormManager_DeleteItem() {
    veld::Trap(Trace("m_oFormManager_DeleteItem"), [&] {
        clsItem item;
        item.Load(g_oDB, SelectedItemID());
        // The row goes from the database first. If that raises an error, the entry stays in the
        // list.
        item.Delete(g_oDB);
        {
            const QSignalBlocker quiet(lstItems);
            // takeItem only detaches the entry and passes its ownership to the caller, hence the
            // delete.
            delete lstItems->takeItem(lstItems->currentRow());
            // After a removal Qt makes a neighbouring entry current. Clearing it means a further
            // Delete cannot hit an item the user did not choose.
            lstItems->setCurrentRow(-1);
        }
        m_oFormManager->RefreshButtons();
        lstItems_Click();
    });
}

void frmDMItems_3_22_0::cmdFindItemPic_Click() {
    veld::Trap(Trace("cmdFindItemPic_Click"), [&] {
        const QString name = GlobalFunctions::ChooseItemPicture(txtItemPicture->text());
        // A blank answer keeps the present picture. A chosen name changes only the screen and
        // reaches the database with the next save, through ScreenToObject.
        if (name.trimmed().isEmpty())
            return;
        txtItemPicture->setText(name);
        ShowPicture(name);
    });
}
