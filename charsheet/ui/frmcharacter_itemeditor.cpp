// The item editor beside the item list: the selected item shown in its
// identified or unidentified view, and each committed edit stored into that
// item and saved at once, with the list row, the weapon choosers and slots, the
// derived statistics and the chat rooms' item-macro buttons following.
//
// A text box commits when it is left or Enter is pressed in it and its text was
// changed by the user; check boxes, options and the proficiency chooser commit
// on each change. So one edit is one save, never one save per keystroke.
#include "charsheet/itemmacrolist.h"
#include "charsheet/itemrow.h"
#include "charsheet/ui/frmcharacter.h"

#include "characters/clscharacter.h"
#include "characters/playbounds.h"
#include "core/openwindows.h"
#include "core/windowinterfaces.h"
#include "platform/basic.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/typednumber.h"
#include "platform/widgets/leavewatcher.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/teskrichtextbox.h"
#include "refdata/clsitem.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <functional>

namespace {

// Filled in by chkMagic_Click when the user checks the magic box. The text has to be non-empty,
// because ItemToScreen sets that check from whether the stored type of magic has any text.
const QString kAlteration = QStringLiteral("Alteration");

// The number a text holds, or 0 when it holds none (or one beyond the range).
std::int32_t NumberOrZero(const QString& text) {
    // Used for the bonuses and charges, where an empty or unreadable box is stored as 0 without a
    // message. The weapon numbers go through WeaponNumbersValid instead.
    return veld::ReadTypedWholeNumber(text).value_or(0);
}

// Tells a typed 0 apart from text that holds no number, which NumberOrZero would merge into the
// same result.
bool IsWholeNumber(const QString& text) {
    return veld::ReadTypedWholeNumber(text).has_value();
}

// Clearing the modified mark makes the loaded text count as unedited, so merely leaving the box
// afterwards saves nothing.
void SetPlain(QPlainTextEdit* box, const QString& text) {
    box->setPlainText(text);
    box->document()->setModified(false);
}

void SetCode(TeskRichTextBox* box, const QString& text) {
    box->SetText(text);
    box->document()->setModified(false);
}

} // namespace

// The check boxes are wired to clicked, which Qt emits for user actions but not for setChecked, so
// filling the editor from code does not run their handlers. The options use toggled, which does
// fire from code, and therefore rely on the m_bLoadingItem test in ScreenToItem.
void frmCharacter_3_37_0::connectItemHandlers() {
    connect(lvwItems, &QTreeWidget::itemSelectionChanged, this, [this] {
        // An emptied selection is ignored, so the editor keeps showing what it had until code or
        // the user picks another row.
        if (const auto selected = lvwItems->selectedItems(); !selected.isEmpty())
            lvwItems_ItemClick(selected.first());
    });
    connect(cboItemWeapon1, &TeskComboBox::Click, this, [this] { cboItemWeapon1_Click(); });
    connect(cboItemWeapon2, &TeskComboBox::Click, this, [this] { cboItemWeapon2_Click(); });
    connect(cmdAddItem, &QPushButton::clicked, this, [this] { cmdAddItem_Click(); });
    connect(cmdDeleteItem, &QPushButton::clicked, this, [this] { cmdDeleteItem_Click(); });
    connect(cmdItem_GiveItem, &QPushButton::clicked, this, [this] { cmdItem_GiveItem_Click(); });
    connect(cmdFindItemPic, &QPushButton::clicked, this, [this] { cmdFindItemPic_Click(); });
    connect(chkIdentified, &QCheckBox::clicked, this, [this] { chkIdentified_Click(); });
    connect(chkItem_Active, &QCheckBox::clicked, this, [this] { chkItem_Active_Click(); });
    connect(chkMagic, &QCheckBox::clicked, this, [this] { chkMagic_Click(); });
    for (size_t i = 0; i < optItem_Type.size(); ++i)
        connect(optItem_Type[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Moving from one option to another toggles two buttons, one off and one on. Acting on
            // the one turned on gives a single commit for the change.
            if (on)
                optItem_Type_Click(static_cast<int>(i));
        });
    connect(cboItem_WeapProf, &TeskComboBox::Click, this, [this] {
        if (m_bLoadingItem || !m_oCharPtr)
            return;
        // The chosen key is compared with the stored one, so picking the entry that is already in
        // force causes no save.
        const auto item = m_oCharPtr->m_oItems.FindItem(SelectedItemKey());
        if (item && item->m_sWeapProfType != cboItem_WeapProf->GetCurrentSelectedItemsKey())
            ScreenToItem();
    });
    for (QLineEdit* box :
         {txtName, txtValue, txtCharges, txtMagicType, txtSaveBonus, txtACBonus, txtInitBonus,
          txtToHitBonus, txtItem_Weapon_NumDice, txtItem_Weapon_DiceSides, txtItem_Weapon_Damage,
          txtItem_Weapon_Text, txtItemMacroName[0], txtItemMacroName[1]})
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            if (!box->isModified())
                return; // left unchanged, or Enter already committed it
            // Cleared before the commit because ScreenToItem can open a message box, which takes
            // the focus and makes the line edit report editingFinished a second time. That second
            // report then finds nothing modified.
            box->setModified(false);
            ScreenToItem();
        });
    // The multi-line boxes have no editingFinished signal, so a watcher calls this when they are
    // left. The document's modified flag plays the part that isModified plays for the line edits.
    const auto commitDocument = [this](QTextDocument* document) {
        if (!document->isModified())
            return;
        document->setModified(false);
        ScreenToItem();
    };
    // The lambda is copied into the watcher's callback, since the local commitDocument is gone
    // once this method returns.
    new veld::LeaveWatcher(txtDesc, [=, this] { commitDocument(txtDesc->document()); });
    for (TeskRichTextBox* code : rtbItemMacro)
        new veld::LeaveWatcher(code, [=] { commitDocument(code->document()); });
}

// Fills the editor from the item, in the reverse direction of ScreenToItem. The order matters: the
// broad locking by ItemFieldsStatus comes first, then the texts and the type option, and last the
// finer locks that depend on the type and the magic check.
void frmCharacter_3_37_0::ItemToScreen(clsItem& oItem) {
    veld::Trap(Trace("ItemToScreen"), [&] {
        // While this flag is set, ScreenToItem returns at once. Without it, checking a type option
        // below would store a half-filled editor, still holding parts of the previous item, into
        // the selected item.
        const LoadingGuard showing(m_bLoadingItem);
        cmdDeleteItem->setEnabled(!SelectedItemKey().isEmpty());
        txtName->setText(oItem.ItemName());
        txtItemPicture->setText(oItem.m_sPicture);
        ShowItemPicture();
        chkIdentified->setChecked(oItem.m_bIdentified);
        const bool identified = chkIdentified->isChecked();
        if (identified) {
            ItemFieldsStatus(true);
            SetPlain(txtDesc, vb::Trim(oItem.m_sDescription));
            txtSaveBonus->setText(QString::number(oItem.m_nSavingThrowBonus));
            txtACBonus->setText(QString::number(oItem.m_nACBonus));
            txtInitBonus->setText(QString::number(oItem.m_nInitBonus));
            txtToHitBonus->setText(QString::number(oItem.m_nTHACOBonus));
            txtValue->setText(vb::Trim(oItem.m_sValue));
            chkItem_Active->setChecked(oItem.m_bActive);
            txtItem_Weapon_Damage->setText(QString::number(oItem.m_nWeapon_Damage));
            txtItem_Weapon_DiceSides->setText(QString::number(oItem.m_nWeapon_DiceSides));
            txtItem_Weapon_NumDice->setText(QString::number(oItem.m_nWeapon_NumDice));
            txtItem_Weapon_Text->setText(oItem.m_sWeapon_Text);
            txtCharges->setText(QString::number(oItem.m_nCharges));
            // The macro text holds name, code, name, code, counted from 1. Pass 0 reads fields 1
            // and 2, pass 1 reads fields 3 and 4, which is the order in which ScreenToItem joins
            // them again.
            for (int i = 0; i < 2; ++i) {
                txtItemMacroName[static_cast<size_t>(i)]->setText(
                    charsheet::ItemMacroField(oItem.m_sMacros, 2 * i + 1));
                SetCode(rtbItemMacro[static_cast<size_t>(i)],
                        charsheet::ItemMacroField(oItem.m_sMacros, 2 * i + 2));
            }
        } else {
            // This locks the name and the identified check as well. Both are opened again below,
            // because an unidentified item can still be renamed and must be able to become
            // identified.
            ItemFieldsStatus(false);
            // The details are blanked on screen while the item keeps them. ScreenToItem in turn
            // leaves the stored details alone as long as the item is unidentified, so these blanks
            // do not reach it.
            SetPlain(txtDesc, QString());
            for (QLineEdit* box : {txtSaveBonus, txtACBonus, txtInitBonus, txtToHitBonus, txtValue})
                box->clear();
            chkMagic->setEnabled(true);
            EnableControl(chkIdentified, true);
            EnableControl(txtName, true);
            // An unidentified item counts as active, and the (locked) box says
            // so, rather than keeping the previous item's state.
            oItem.m_bActive = true;
            chkItem_Active->setChecked(true);
            // Neutral display values, one six-sided die plus 0. They are not stored, because
            // ScreenToItem writes the weapon numbers for identified items alone.
            txtItem_Weapon_Damage->setText(QStringLiteral("0"));
            txtItem_Weapon_DiceSides->setText(QStringLiteral("6"));
            txtItem_Weapon_NumDice->setText(QStringLiteral("1"));
            txtItem_Weapon_Text->clear();
            txtCharges->clear();
            for (size_t i = 0; i < 2; ++i) {
                txtItemMacroName[i]->clear();
                SetCode(rtbItemMacro[i], QString());
            }
        }
        if (oItem.IsArmor())
            optItem_Type[2]->setChecked(true);
        else if (oItem.IsOther())
            optItem_Type[1]->setChecked(true);
        else if (oItem.IsWeapon())
            optItem_Type[0]->setChecked(true);
        // Decided after the type option is set, because checking an option can run
        // optItem_Type_Click, which unlocks the weapon boxes for a weapon even if it is
        // unidentified. An identified suit of armor gives false here, as does an unidentified
        // sword.
        const bool weaponEditable = identified && optItem_Type[0]->isChecked();
        for (QWidget* control : std::initializer_list<QWidget*>{
                 txtItem_Weapon_Text, txtItem_Weapon_Damage, txtItem_Weapon_DiceSides,
                 txtItem_Weapon_NumDice, cboItem_WeapProf})
            EnableControl(control, weaponEditable);
        // A type the chooser does not offer shows no entry, never the previous
        // item's.
        const QString profType = vb::Trim(oItem.m_sWeapProfType);
        cboItem_WeapProf->SetListIndex(profType.isEmpty() ? -1
                                                          : cboItem_WeapProf->IndexOfKey(profType));
        txtMagicType->setText(oItem.m_sTypeOfMagic);
        // The check follows the stored text, not m_bDetectsAsMagic, so the text and the check
        // agree whenever an item is shown.
        chkMagic->setChecked(!oItem.m_sTypeOfMagic.isEmpty());
        EnableControl(txtMagicType, identified && chkMagic->isChecked());
        EnableControl(chkMagic, identified);
    });
}

// Sets one common state for the editor's fields. It is the coarse first step: ItemToScreen refines
// the result by type and identification, while an empty list or a fresh load leaves it at locked.
void frmCharacter_3_37_0::ItemFieldsStatus(bool bEnabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             txtName, txtDesc, txtMagicType, txtSaveBonus, txtACBonus, txtInitBonus, txtToHitBonus,
             txtValue, chkMagic, chkIdentified, chkItem_Active})
        EnableControl(control, bEnabled);
    for (QRadioButton* option : optItem_Type)
        option->setEnabled(bEnabled);
    for (QWidget* control : std::initializer_list<QWidget*>{
             cboItem_WeapProf, txtItem_Weapon_Damage, txtItem_Weapon_DiceSides,
             txtItem_Weapon_NumDice, txtCharges, txtItemMacroName[0], rtbItemMacro[0],
             txtItemMacroName[1], rtbItemMacro[1]})
        EnableControl(control, bEnabled);
}

// Reads the options themselves, so the index is not needed. It also runs when ItemToScreen checks
// an option; the locks are then set once more by that method and the commit below returns because
// of the loading flag.
void frmCharacter_3_37_0::optItem_Type_Click(int /*index*/) {
    const bool weapon = optItem_Type[0]->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             txtItem_Weapon_Text, txtItem_Weapon_Damage, txtItem_Weapon_DiceSides,
             txtItem_Weapon_NumDice, cboItem_WeapProf})
        EnableControl(control, weapon);
    ScreenToItem();
}

// Checking the box supplies a default type of magic and unchecking it empties the text.
// ScreenToItem then stores both the check and the text, and locks or unlocks the text box to
// match.
void frmCharacter_3_37_0::chkMagic_Click() {
    if (m_bLoadingItem)
        return;
    txtMagicType->setText(chkMagic->isChecked() ? kAlteration : QString());
    ScreenToItem();
}

// Returns true when the three weapon boxes can be stored. Otherwise it tells the user why, puts
// the item's own numbers back and returns false, and ScreenToItem then drops the whole commit.
bool frmCharacter_3_37_0::WeaponNumbersValid(clsItem& oItem) {
    // Tested before the range check so that CLng is given text that really holds a number. A box
    // with "x" or nothing in it ends in the second message below.
    const bool whole = IsWholeNumber(txtItem_Weapon_NumDice->text()) &&
                       IsWholeNumber(txtItem_Weapon_DiceSides->text()) &&
                       IsWholeNumber(txtItem_Weapon_Damage->text());
    // Every peer refuses an item beyond the game (and the record carrying it).
    const std::optional<QString> beyond =
        whole ? rules::BeyondPlay(rules::WeaponNumbers{vb::CLng(txtItem_Weapon_NumDice->text()),
                                                       vb::CLng(txtItem_Weapon_DiceSides->text()),
                                                       0, vb::CLng(txtItem_Weapon_Damage->text())},
                                  QStringLiteral("the weapon"))
              : std::nullopt;
    if (whole && !beyond)
        return true;
    // Here either a box holds no whole number or a limit is exceeded. Reading beyond is therefore
    // valid whenever whole is true, because whole without a limit exceeded has already returned.
    veld::Dialogs().MsgBox(
        whole ? QStringLiteral("The other players' copies take no ") + *beyond +
                    QStringLiteral(". The item keeps its stored damage.")
              : QStringLiteral("The weapon's damage needs a whole number in each box: "
                               "the number of dice, the sides of a die and the damage "
                               "added. The item keeps its stored damage."),
        veld::vbExclamation, QStringLiteral("Item Not Saved"));
    // Putting numbers back is no edit. With stored damage of 2 dice, 6 sides and 1 added, typing
    // "x" for the dice brings back 2, and setText also resets the box's modified flag, so leaving
    // it later commits nothing.
    const LoadingGuard showing(m_bLoadingItem);
    txtItem_Weapon_NumDice->setText(QString::number(oItem.m_nWeapon_NumDice));
    txtItem_Weapon_DiceSides->setText(QString::number(oItem.m_nWeapon_DiceSides));
    txtItem_Weapon_Damage->setText(QString::number(oItem.m_nWeapon_Damage));
    return false;
}

// Empties whichever of the two slots holds the item and reports whether one did. It does not save;
// the caller uses the result to save the character, which owns the slots, instead of the item
// alone.
bool frmCharacter_3_37_0::FreeWeaponSlots(const clsItem& oItem) {
    clsCharacter& c = Shown();
    bool freed = false;
    for (int n = 1; n <= 2; ++n) {
        std::int32_t& slot = n == 1 ? c.nWeaponID1 : c.nWeaponID2;
        // A value below 1 means an empty slot. Testing that first keeps an item whose own ID is
        // below 1 from matching an empty slot.
        if (slot < 1 || slot != oItem.m_nItemID)
            continue;
        slot = -1;
        freed = true;
        {
            // Choosing the entry from code may run the chooser's handler. Under m_bLoading that
            // handler returns, which leaves the single save to ScreenToItem.
            const LoadingGuard refilling(m_bLoading);
            WeaponCombo(n)->SetListIndex(0); // "<None>"
        }
        // The slot must already be -1 here, because SetWeaponStatus reads it to decide whether the
        // hand-entered values open up again.
        SetWeaponStatus(n);
    }
    return freed;
}

// Stores the editor into the selected item. It checks first, then updates the row, the item, the
// choosers and the slots, saves once, and refreshes what depends on the item. Most edit handlers
// end here, so the early returns cover calls made while loading or without a selection.
void frmCharacter_3_37_0::ScreenToItem() {
    veld::Trap(Trace("ScreenToItem"), [&] {
        const QString key = SelectedItemKey();
        if (m_bLoadingItem || key.isEmpty() || !m_oCharPtr)
            return;
        clsCharacter& c = *m_oCharPtr;
        const auto item = c.m_oItems.FindItem(key);
        if (!item)
            veld::RaiseError(QStringLiteral("The selected row names no item of the character."),
                             Trace("ScreenToItem"));
        clsItem& it = *item;
        const bool identified = chkIdentified->isChecked();
        // Comes before the row or the item is touched, so a refused number leaves both as they
        // were, including other edits still waiting in the boxes.
        if (identified && !WeaponNumbersValid(it))
            return;

        if (QTreeWidgetItem* row = ItemRow(key)) {
            using namespace charsheet;
            row->setText(kColName, txtName->text());
            row->setText(kColMagic, txtMagicType->text());
            row->setText(kColIdentified, TrueFalse(identified));
            row->setText(kColPicture, txtItemPicture->text());
            // For an unidentified item the boxes were blanked by ItemToScreen, so these columns
            // are left as WriteItemRow wrote them.
            if (identified) {
                row->setText(kColDescription, txtDesc->toPlainText());
                row->setText(kColSaveBonus, txtSaveBonus->text());
                row->setText(kColACBonus, txtACBonus->text());
                row->setText(kColInitBonus, txtInitBonus->text());
                row->setText(kColTHACOBonus, txtToHitBonus->text());
                row->setText(kColValue, txtValue->text());
            }
        }
        (identified ? it.m_sIdentifiedName : it.m_sUnIdentifiedName) = txtName->text();
        it.m_bDetectsAsMagic = chkMagic->isChecked();
        it.m_sTypeOfMagic = txtMagicType->text();
        it.m_bIdentified = identified;
        it.m_sPicture = txtItemPicture->text();
        // The same boxes are blank for an unidentified item, and storing them would wipe its
        // description, bonuses, value, charges and macros.
        if (identified) {
            it.m_sDescription = txtDesc->toPlainText();
            it.m_nSavingThrowBonus = NumberOrZero(txtSaveBonus->text());
            it.m_nACBonus = NumberOrZero(txtACBonus->text());
            it.m_nInitBonus = NumberOrZero(txtInitBonus->text());
            it.m_nTHACOBonus = NumberOrZero(txtToHitBonus->text());
            it.m_sValue = txtValue->text();
            it.m_nCharges = NumberOrZero(txtCharges->text());
            it.m_sMacros =
                charsheet::JoinItemMacros({txtItemMacroName[0]->text(), rtbItemMacro[0]->Text(),
                                           txtItemMacroName[1]->text(), rtbItemMacro[1]->Text()});
        }
        it.m_bActive = chkItem_Active->isChecked();

        // The weapon choosers offer the item while it is an identified, active
        // weapon; a weapon that stops being one (another type, unidentified or
        // inactive) leaves them and every slot that held it.
        const bool weaponChosen = optItem_Type[0]->isChecked();
        const bool usable = identified && it.m_bActive;
        bool slotsFreed = false;
        if (usable && weaponChosen) {
            // Entry 0 is "<None>", so a listed weapon has index 1 or higher and a result below 1
            // means it still has to be added. Asking the first chooser is enough because weapons
            // are added to and removed from both together.
            if (cboItemWeapon1->IndexOfKey(it.m_sGUID) < 1)
                for (int n = 1; n <= 2; ++n)
                    WeaponCombo(n)->AddItemWithKey(it.ItemName(), it.m_sGUID);
        } else if (!usable || it.IsWeapon()) {
            for (int n = 1; n <= 2; ++n)
                WeaponCombo(n)->RemoveItemByKeyIfFound(it.m_sGUID);
            slotsFreed = FreeWeaponSlots(it);
        }
        // An entry that was already listed still shows the old name, so its text is renewed by
        // key, which leaves the key itself unchanged.
        for (int n = 1; n <= 2; ++n)
            if (WeaponCombo(n)->ContainsKey(it.m_sGUID))
                WeaponCombo(n)->SetTextByKey(it.m_sGUID, txtName->text());

        // Must stay below the chooser update, which depends on the old type.
        if (weaponChosen)
            it.IsWeapon(true);
        if (optItem_Type[1]->isChecked())
            it.IsOther(true);
        if (optItem_Type[2]->isChecked())
            it.IsArmor(true);
        // These conversions rely on WeaponNumbersValid having accepted the same three texts above.
        if (identified) {
            it.m_nWeapon_Damage = vb::CLng(txtItem_Weapon_Damage->text());
            it.m_nWeapon_DiceSides = vb::CLng(txtItem_Weapon_DiceSides->text());
            it.m_nWeapon_NumDice = vb::CLng(txtItem_Weapon_NumDice->text());
        }
        it.m_sWeapProfType = cboItem_WeapProf->GetCurrentSelectedItemsKey();
        if (identified)
            it.m_sWeapon_Text = txtItem_Weapon_Text->text();

        // One save: the character's (which stores its items too) when a weapon
        // slot changed, otherwise the item's own row.
        if (slotsFreed)
            c.Save(g_oDB);
        else
            it.Save(g_oDB);
        // After the user checks the magic box, this opens the type box so that the default text
        // can be replaced.
        EnableControl(txtMagicType, chkMagic->isChecked());

        // Runs after the item holds its new values, so that the refreshed figures and macro
        // buttons reflect this edit.
        LoadDerivedStats();
        for (auto* room : veld::OpenWindows<veld::ChatRoomConversation>(veld::kFrmChatRoom))
            room->UpdateItemMacros();
    });
}
