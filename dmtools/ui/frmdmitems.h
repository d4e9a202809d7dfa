#pragma once
// "Manage Unasigned Items": the DM's item pool of the player's own database,
// listed on the left and edited through the add/edit controller, the
// distribution notes, and the tab from which pool items and experience are
// given to characters and minions.
//
// Sources: frmdmitems.cpp (window, layout, opening and closing),
// frmdmitems_editor.cpp (the pool list and the item editor) and
// frmdmitems_giving.cpp (the "Give Items" tab).

#include "core/windowinterfaces.h"

#include <QWidget>
#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TeskComboBox;
class TeskFormManager;
class TeskListControl;
class TeskRichTextBox;
class clsItem;

class frmDMItems_3_22_0 : public QWidget,
                          public veld::CharacterListWindow,
                          public veld::DMItemsWindow {
    Q_OBJECT
public:
    explicit frmDMItems_3_22_0(QWidget* parent = nullptr);
    ~frmDMItems_3_22_0() override;

    void PopulateWithAllUnclaimedItems() override;
    void PopulateWithCreatures();
    veld::KeyedList& lstCharacters() override;

    // Indexes of optItem_Type.
    enum { kWeapon = 0, kOther = 1, kArmor = 2 };

    QListWidget* lstItems;
    QPushButton* cmdDone;
    QTabWidget* SSTab1;
    QTabWidget* SSTab2;
    QPushButton* cmdAddNew;
    QPushButton* cmdEdit;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QPushButton* cmdDelete;
    // "Item"
    QLineEdit* txtIdentifiedName;
    QLineEdit* txtUnIdentifiedName;
    QPlainTextEdit* txtDesc;
    // "Details"
    QCheckBox* chkMagic;
    QLineEdit* txtMagicType;
    QCheckBox* chkIdentified;
    QLineEdit* txtValue;
    QLineEdit* txtCharges;
    QLineEdit* txtSaveBonus;
    QLineEdit* txtACBonus;
    QLineEdit* txtDamBonus;
    QLineEdit* txtToHitBonus;
    std::array<QRadioButton*, 3> optItem_Type;
    QLineEdit* txtItem_Weapon_NumDice;
    QLineEdit* txtItem_Weapon_DiceSides;
    QLineEdit* txtItem_Weapon_Damage;
    TeskComboBox* cboWeapProf;
    QLineEdit* txtItem_Weapon_Text;
    QLabel* imgItem;
    QLineEdit* txtItemPicture;
    QPushButton* cmdFindItemPic;
    QCheckBox* chkItem_Active;
    // "Macros"
    std::array<QLineEdit*, 2> txtItemMacroName;
    std::array<TeskRichTextBox*, 2> rtbItemMacro;
    // "Give Items"
    TeskListControl* lstCharacterList;
    QPushButton* cmdGiveItem;
    QPushButton* cmdGiveExp;
    QCheckBox* chkGiveTo_Chars;
    QCheckBox* chkGiveTo_Minions;
    QCheckBox* chkGiveTo_CMItems;
    TeskRichTextBox* rtbItemNotes;
    QCheckBox* chkAutomaticallyUpdate;

    TeskFormManager* m_oFormManager;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildItemTab();
    QWidget* BuildDetailsTab();
    QWidget* BuildMacrosTab();
    QWidget* BuildGiveTab();
    void ConnectHandlers();
    void Form_Load();
    void Form_Unload();

    // The pool list and the editor.
    std::int32_t SelectedItemID() const;
    void lstItems_Click();
    void m_oFormManager_SetState(bool bNewStateOfItem);
    void m_oFormManager_UpdateItem();
    void m_oFormManager_SaveNewItem();
    void m_oFormManager_SaveExistingItem();
    void m_oFormManager_DeleteItem();
    void cmdAddNew_Click();
    void optItem_Type_Click();
    void chkMagic_Click();
    void cmdFindItemPic_Click();
    void ObjectToScreen(const clsItem& oItem);
    void ScreenToObject(clsItem& oItem) const;
    void ShowPicture(const QString& fileName);
    void rtbItemNotes_LostFocus();

    // The "Give Items" tab.
    void lstCharacters_Click();
    void cmdGiveItem_Click();
    void cmdGiveExp_Click();
    void AppendNotesLine(const QString& line);

    bool m_bLoading = false;
    QObject* m_notesLeave = nullptr; // saves the notes when their box loses the focus
};
