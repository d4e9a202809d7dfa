#pragma once
// The character sheet: the one window in which the local player looks at and
// edits the characters he brought into the game, on seven tabs. Choosing a
// character in the chooser writes every field into the tagged controls and has
// the sheet's lists refill; every edit goes to the shown character m_oChar and
// the player's database, and statistics also to every other copy.
//
// Sources: frmcharacter.cpp (window, loading, hiding), frmcharacter_layout.cpp
// (the tabs), frmcharacter_stats.cpp (editing), frmcharacter_derived.cpp,
// frmcharacter_profs.cpp (classes, proficiencies, languages),
// frmcharacter_spells.cpp (the spell book), frmcharacter_items.cpp (the item
// list and weapon slots), frmcharacter_itemeditor.cpp (the item editor) and
// frmcharacter_itemslayout.cpp (the Items tab).

#include "core/windowinterfaces.h"

#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TeskComboBox;
class TeskListControl;
class TeskRichTextBox;
class clsCharacter;
class clsPlayer;
class clsSpell;
class clsTable;

class frmCharacter_3_37_0 : public QWidget,
                            public veld::CharacterSheetWindow,
                            public veld::CharacterSheetDisplay,
                            public veld::CharacterSheetRefresh,
                            public veld::CharacterSheetSelect {
    Q_OBJECT

public:
    explicit frmCharacter_3_37_0(QWidget* parent = nullptr);
    ~frmCharacter_3_37_0() override;

    // ---- public members other windows call -----------------------------------
    void DisplayMe(const std::shared_ptr<clsPlayer>& oPlayer) override;
    void SelectCharacter(const QString& sGUID) override;
    void StatsChanged(const QString& sTag, const QString& sVal);
    void StatChangedOnDifferentForm(const clsCharacter& oCharChanged, const QString& sTag,
                                    const QString& sVal);
    void LoadItemsForCharacter() override;
    void AddItemToList(clsItem& oItem) override;
    void RefreshItemGUIIfSelected(clsItem& oItem) override;
    void RefillFrom(clsCharacter& oChar) override;
    QTreeWidgetItem* FindChild(QTreeWidgetItem* oParentNode, const QString& sFindKey) const;

    // veld::CharacterSheetWindow
    clsCharacter* m_oChar() const override { return m_oCharPtr.get(); }
    void SetPicCharPicture(const QImage& picture) override;
    veld::KeyedComboList& cboCharacter() override;

    std::shared_ptr<clsPlayer> m_oPlayer;
    bool IsLoading() const { return m_bLoading; }

    // ---- controls (named as the sheet's code knows them) -----------------------
    QTabWidget* SSTab1 = nullptr;
    QPushButton* cmdHideMe = nullptr;
    QLabel* Label16 = nullptr;
    TeskComboBox* cboCharacterBox = nullptr;
    QPushButton* cmdChangeName = nullptr;
    std::array<QLineEdit*, 49> txtStats{};
    std::array<QComboBox*, 11> cboStats{};
    TeskComboBox* cboExceptStr = nullptr;
    QPushButton* cmdFindPic = nullptr;
    QLabel* picCharPicture = nullptr;
    TeskComboBox* cboClass1 = nullptr;
    TeskComboBox* cboClass2 = nullptr;
    QPushButton* cmdLevel = nullptr;
    QPushButton* cmdCharFont = nullptr;
    QPushButton* cmdColor = nullptr;
    QGroupBox* framWeapon1 = nullptr;
    QGroupBox* framWeapon2 = nullptr;
    QCheckBox* ChkWeapon2 = nullptr;
    TeskComboBox* cboItemWeapon1 = nullptr;
    TeskComboBox* cboItemWeapon2 = nullptr;
    QPlainTextEdit* rtbItems = nullptr;
    QTreeWidget* treSpells = nullptr;
    QLabel* lblSpellView = nullptr;
    QWidget* tabItems = nullptr;
    QRadioButton* optProf_NonWeap = nullptr;
    QRadioButton* optProf_Weapon = nullptr;
    QGroupBox* framProf_NonWeapon = nullptr;
    QGroupBox* framProf_Weapon = nullptr;
    TeskListControl* lstProficiencies_Types = nullptr;
    TeskListControl* lstProficiencies_Available = nullptr;
    QLabel* lblProficiencies_Used = nullptr;
    TeskListControl* lstWeapProficiencies = nullptr;
    QPushButton* cmdProf_DeSpecialize = nullptr;
    QPushButton* cmdProf_Specialize = nullptr;
    QLabel* lblProf_Weapon = nullptr;
    TeskListControl* lstLanguages = nullptr;
    QLabel* lblLanguages_TotalVsUsed = nullptr;
    // The Items tab: the list, its buttons and the item editor's three pages.
    QTreeWidget* lvwItems = nullptr;
    QPushButton* cmdAddItem = nullptr;
    QPushButton* cmdDeleteItem = nullptr;
    QPushButton* cmdItem_GiveItem = nullptr;
    QCheckBox* chkItem_Active = nullptr;
    QTabWidget* SSTab2 = nullptr;
    QLineEdit* txtName = nullptr;
    QCheckBox* chkIdentified = nullptr;
    QPlainTextEdit* txtDesc = nullptr;
    QLabel* imgItem = nullptr;
    QPushButton* cmdFindItemPic = nullptr;
    QLineEdit* txtValue = nullptr;
    QLineEdit* txtCharges = nullptr;
    QCheckBox* chkMagic = nullptr;
    QLineEdit* txtMagicType = nullptr;
    QLineEdit* txtSaveBonus = nullptr;
    QLineEdit* txtACBonus = nullptr;
    QLineEdit* txtInitBonus = nullptr;
    QLineEdit* txtToHitBonus = nullptr;
    std::array<QRadioButton*, 3> optItem_Type{}; // "Weapon", "Other", "Armor"
    QLineEdit* txtItem_Weapon_NumDice = nullptr;
    QLineEdit* txtItem_Weapon_DiceSides = nullptr;
    QLineEdit* txtItem_Weapon_Damage = nullptr;
    QLineEdit* txtItem_Weapon_Text = nullptr;
    std::array<QLineEdit*, 2> txtItemMacroName{};
    std::array<TeskRichTextBox*, 2> rtbItemMacro{};
    TeskComboBox* cboItem_WeapProf = nullptr; // filled when the sheet is set up
    QLineEdit* txtItemPicture = nullptr;      // hidden; bound to sPicture too
    QTimer* tmrAutoSave = nullptr;

    // Derived statistics: the row labels and the value labels of each row.
    struct DerivedLabels {
        QLabel* title = nullptr;
        QLabel* total = nullptr;
        QLabel* base = nullptr;
        QLabel* stat = nullptr;
        QLabel* item = nullptr;
        QLabel* mod = nullptr;
    };
    DerivedLabels lblAC, lblInit, lblTHACO[2], lblDamage[2];

    // ---- event handlers (run by the controls; public for the window's tests) ----
    void cboCharacter_Click();
    void cmdHideMe_Click();
    void txtStats_LostFocus(int index);
    void cboStats_Click(int index);
    void cboStats_Commit(int index);
    void cboExceptStr_Click();
    void ChkWeapon2_click();
    void rtbItems_LostFocus();
    void cmdChangeName_Click();
    void cmdFindPic_Click();
    void cmdLevel_Click();
    void cmdCharFont_Click();
    void cmdColor_Click();
    void cboClass1_Click();
    void cboClass2_Click();
    void optProf_NonWeap_Click();
    void optProf_Weapon_Click();
    void lstWeapProficiencies_Click();
    void lstWeapProficiencies_ItemCheck(int index);
    void cmdProf_Specialize_Click();
    void cmdProf_DeSpecialize_Click();
    void lstProficiencies_Types_Click();
    void lstProficiencies_Available_ItemCheck(int index);
    void lstLanguages_ItemCheck(int index);
    void treSpells_Expand(QTreeWidgetItem* node);
    void treSpells_NodeClick(QTreeWidgetItem* node);
    void treSpells_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void lvwItems_ItemClick(QTreeWidgetItem* row);
    void cmdAddItem_Click();
    void cmdDeleteItem_Click();
    void cmdItem_GiveItem_Click();
    void chkIdentified_Click();
    void chkItem_Active_Click();
    void cmdFindItemPic_Click();
    void chkMagic_Click();
    void optItem_Type_Click(int index);
    void cboItemWeapon1_Click();
    void cboItemWeapon2_Click();
    void cboItemWeapon_Change(int nWeapon);
    // Stores the editor's fields into the selected row's item and saves it.
    void ScreenToItem();
    // The list row of an item, or none.
    QTreeWidgetItem* ItemRow(const QString& sGUID) const;

    void LoadDerivedStats();
    void LoadSpellTree();
    // The sheet's procedure name for traces and the error log.
    static QString Trace(const char* procedure);
    // The key and the picture number of a tree node.
    static QString NodeKey(const QTreeWidgetItem* node);
    static int NodeImage(const QTreeWidgetItem* node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Sets the loading flag for one load and puts it back on every way out, an
    // error included, so a failed load never leaves the sheet ignoring edits.
    class LoadingGuard {
    public:
        explicit LoadingGuard(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
        ~LoadingGuard() { m_flag = m_before; }
        LoadingGuard(const LoadingGuard&) = delete;
        LoadingGuard& operator=(const LoadingGuard&) = delete;

    private:
        bool& m_flag;
        bool m_before;
    };

    void buildLayout();
    QWidget* buildStatsTab();
    QWidget* buildVitalsTab();
    QWidget* buildNotesTab();
    QWidget* buildSpellsTab();
    QWidget* buildProficienciesTab();
    QWidget* buildLanguagesTab();
    QWidget* buildItemsTab();
    QWidget* buildItemPage();
    QWidget* buildItemDetailsPage();
    QWidget* buildItemMacrosPage();
    void connectItemHandlers();
    QGroupBox* buildDerivedFrame();
    QLineEdit* makeStatBox(int index, const QString& tag, const QString& before = {});
    QComboBox* makeStatCombo(int index, const QString& tag, const QStringList& entries,
                             const QString& before = {});
    void connectHandlers();
    void connectProficiencyHandlers();
    void connectSpellHandlers();
    void spellTreeMouseEvent(QEvent* event);
    void commitField(const QObject* field);
    void commitFocusedField();
    // The shown character; raises an error when none is shown.
    clsCharacter& Shown() const;

    static void EnableControl(QWidget* control, bool editable);
    void ExceptStrStatus();
    void ClassTwoFieldsStatus();
    void SetWeaponStatus(int nWeapon);
    // Item editor.
    void ItemToScreen(clsItem& oItem);
    void ItemFieldsStatus(bool bEnabled);
    void ShowItemPicture();
    void WriteItemRow(QTreeWidgetItem* row, const clsItem& oItem);
    // The selected row's key ("" when no row is selected).
    QString SelectedItemKey() const;
    void SelectItemRow(const QString& sGUID);
    // The weapon number boxes hold whole numbers; otherwise the user is told,
    // the boxes show the item's values again and false is answered.
    bool WeaponNumbersValid(clsItem& oItem);
    bool OutsidePlay(const QString& tag, const QString& text);
    // Frees every weapon slot holding the item; true when one was freed.
    bool FreeWeaponSlots(const clsItem& oItem);
    void ShowWeaponChoice(int nWeapon);
    TeskComboBox* WeaponCombo(int nWeapon) const;
    void ShowPortrait();
    void LoadNonWeapProficiencies();
    void LoadWeapProficiencies();
    void UpdateProficienciesListBasedUponTypesSelected();
    void ShowSlots(QLabel* label, const QString& prefix, int used, int allowed);
    void WeapProfButtonsFor(int level);
    void ChangeWeapProfLevel(bool up);
    void SaveCharacter();

    // Spell tree helpers.
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& key, const QString& text,
                             int image);
    QTreeWidgetItem* FindNode(const QString& key) const;
    void SetNodeName(QTreeWidgetItem* node, const clsSpell& spell, bool showLevel);
    void AddSpellDetailsToTree(QTreeWidgetItem* node, const clsTable& table, int row);
    void SortInBook();

    std::shared_ptr<clsCharacter> m_oCharPtr;
    bool m_bLoading = false;
    bool m_bLoadingItem = false;
    bool m_bUpdatingWeapProf = false;
    QTreeWidgetItem* m_oSelectedSpellNode = nullptr;
    QTreeWidgetItem* m_inBookRoot = nullptr;
    bool m_displayed = false;
};

namespace veld {
// Lets the program create the one character sheet, hidden, when it is first
// referred to (and the player-to-character chart when it is asked for).
void InstallCharacterSheetCreator();
} // namespace veld
