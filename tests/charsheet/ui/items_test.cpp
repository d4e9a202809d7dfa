// The sheet's Items tab with the fixture character: the item list, the item
// editor and the weapon slots, driven by clicks and typed keys.
#include "charsheet/itemmacrolist.h"
#include "charsheet/itemrow.h"
#include "mainwindow/ui/frmmain.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/teskrichtextbox.h"
#include "refdata/clsitem.h"
#include "sheetfixture.h"
#include "tests/support/clippedtext.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace charsheet;

// Works the Items tab with clicks and typed keys and checks the item list, the editor, the weapon
// choosers and the database after it. Shown() gives the live item behind the selected row, while
// StoredItem() reads a fresh copy from the database, so a change that was displayed but not saved
// shows up as a difference. A trigger counts the updates of item rows, which lets a test prove
// that an action saved once or not at all. AddWeapon() relies on a new item being selected
// straight away, and Choose() then puts it into a weapon slot by its GUID. The slots live on the
// character, so those tests also read Stored() and count Sent().
class ItemsTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // Every row write to the item table is counted by the database itself.
        g_oDB->Execute(QStringLiteral("CREATE TABLE ItemWrites (n INTEGER)"));
        // The trigger fires on updates and not on inserts, so adding an item leaves the count at 0
        // and the first committed edit makes it 1.
        g_oDB->Execute(QStringLiteral("CREATE TRIGGER CountItemUpdates AFTER UPDATE ON "
                                      "CharacterItems BEGIN INSERT INTO ItemWrites VALUES (1); "
                                      "END"));
        sheet->SSTab1->setCurrentWidget(sheet->tabItems);
    }

    // The count grows over the whole test. To show that an action saves nothing, take the number
    // before it and compare afterwards.
    int ItemWrites() const {
        return g_oDB->Select(QStringLiteral("SELECT COUNT(*) AS n FROM ItemWrites"))[0]
            .value(0)
            .toInt();
    }

    QTreeWidgetItem* SelectedRow() const {
        // Gives null while no row is selected, as after the last item has been deleted.
        const auto rows = sheet->lvwItems->selectedItems();
        return rows.isEmpty() ? nullptr : rows.first();
    }

    // Column 0 of a row carries the item's GUID as user data. The item returned is the one in the
    // character's collection, not a copy, so later edits show through the pointer.
    std::shared_ptr<clsItem> Shown() const {
        return character->m_oItems.FindItem(
            SelectedRow() ? SelectedRow()->data(0, Qt::UserRole).toString() : QString());
    }

    std::shared_ptr<clsItem> StoredItem(std::int32_t id) const {
        // Loads into a new object, so nothing held in memory by the sheet can hide a missing save.
        auto item = std::make_shared<clsItem>();
        item->Load(g_oDB, id);
        return item;
    }

    // Types into a box as the user does and presses Enter.
    static void Type(QLineEdit* box, const QString& text) {
        // The old text is selected and erased first, so the keys replace it. With an empty text
        // the box is simply left blank before Enter, which is how the tests commit an empty value.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    static void Leave(QWidget* box) {
        // Only the event is sent and the real focus does not move. That is enough to start what a
        // box does when it is left.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }

    // A new item made an identified, active weapon by the user.
    std::shared_ptr<clsItem> AddWeapon(const QString& name) {
        sheet->cmdAddItem->click();
        Type(sheet->txtName, name);
        // A new item begins as the other kind, type 1. Type 0 makes it a weapon, and only then is
        // it offered in the weapon choosers.
        sheet->optItem_Type[0]->click();
        return Shown();
    }

    void Choose(TeskComboBox* combo, const QString& key) {
        // An empty key finds the "<None>" entry, which is how the tests free a slot.
        combo->SetListIndex(combo->IndexOfKey(key));
    }

    void SelectRow(const QString& sGUID) {
        QTreeWidgetItem* row = sheet->ItemRow(sGUID);
        ASSERT_NE(row, nullptr);
        const QRect place = sheet->lvwItems->visualItemRect(row);
        // The row's rectangle is measured in the viewport, so the click has to go there and not to
        // the tree widget around it. The assertions here leave this helper, not the test that
        // called it.
        QTest::mouseClick(sheet->lvwItems->viewport(), Qt::LeftButton, {}, place.center());
        ASSERT_EQ(SelectedRow(), row);
    }

    const QString kNoWeaponText = QStringLiteral("<None>");
};

TEST_F(ItemsTest, AddItemListsASelectedNewItemNotOfferedAsAWeapon) {
    sheet->cmdAddItem->click();
    ASSERT_EQ(sheet->lvwItems->topLevelItemCount(), 1);
    QTreeWidgetItem* row = SelectedRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(kColName), QStringLiteral("New Item"));
    EXPECT_EQ(row->text(kColIdentified), QStringLiteral("True"));
    EXPECT_EQ(row->text(kColValue), QStringLiteral("0 gp"));
    for (int column : {kColSaveBonus, kColACBonus, kColInitBonus, kColTHACOBonus})
        EXPECT_EQ(row->text(column), QStringLiteral("0")) << column;
    // "<None>" is the single entry, because the new item is not a weapon yet.
    EXPECT_EQ(sheet->cboItemWeapon1->ListCount(), 1);
    EXPECT_EQ(sheet->cboItemWeapon2->ListCount(), 1);
    EXPECT_TRUE(sheet->cmdDeleteItem->isEnabled());
    EXPECT_EQ(sheet->txtName->text(), QStringLiteral("New Item"));
    EXPECT_TRUE(sheet->optItem_Type[1]->isChecked());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(sheet->txtItemMacroName[static_cast<size_t>(i)]->text().isEmpty());
        EXPECT_TRUE(sheet->rtbItemMacro[static_cast<size_t>(i)]->Text().isEmpty());
    }
    ASSERT_NE(Shown(), nullptr);
    // A number above 0 shows that the item has been written to the database already, before the
    // user edits anything.
    EXPECT_GT(Shown()->m_nItemID, 0);
    EXPECT_EQ(StoredItem(Shown()->m_nItemID)->m_nCharID, character->nCharID);
    EXPECT_TRUE(Sent().isEmpty()); // items stay in the player's own database
}

TEST_F(ItemsTest, DetectsAsMagicStoresAlterationAndUncheckingClearsIt) {
    sheet->cmdAddItem->click();
    sheet->SSTab2->setCurrentIndex(1);
    sheet->chkMagic->click();
    // Checking the box fills in a type at once, so an item that detects as magic has one from the
    // start. Unchecking clears the type and the mark together.
    EXPECT_EQ(sheet->txtMagicType->text(), QStringLiteral("Alteration"));
    auto stored = StoredItem(Shown()->m_nItemID);
    EXPECT_EQ(stored->m_sTypeOfMagic, QStringLiteral("Alteration"));
    EXPECT_TRUE(stored->m_bDetectsAsMagic);
    EXPECT_EQ(SelectedRow()->text(kColMagic), QStringLiteral("Alteration"));
    sheet->chkMagic->click();
    stored = StoredItem(Shown()->m_nItemID);
    EXPECT_TRUE(stored->m_sTypeOfMagic.isEmpty());
    EXPECT_FALSE(stored->m_bDetectsAsMagic);
}

TEST_F(ItemsTest, ShowingAnItemShowsItsOwnTypeOfMagicAndSavesNothing) {
    sheet->cmdAddItem->click(); // no magic
    sheet->cmdAddItem->click();
    // The second item is not magical yet, so its type box is locked. The check box has to be
    // clicked before the type can be entered.
    EXPECT_FALSE(sheet->txtMagicType->isEnabled()); // until "Detects As Magic" is checked
    sheet->chkMagic->click();
    Type(sheet->txtMagicType, QStringLiteral("Abjuration"));
    const QString magical = SelectedRow()->data(0, Qt::UserRole).toString();
    const int writes = ItemWrites();
    // The first row is the item without magic. Showing it fills the boxes from the program's side,
    // and taking that for an edit would save one item's values into another, which the unchanged
    // count rules out.
    sheet->lvwItems->setCurrentItem(sheet->lvwItems->topLevelItem(0));
    EXPECT_FALSE(sheet->chkMagic->isChecked());
    sheet->lvwItems->setCurrentItem(sheet->ItemRow(magical));
    EXPECT_TRUE(sheet->chkMagic->isChecked());
    EXPECT_EQ(sheet->txtMagicType->text(), QStringLiteral("Abjuration"));
    EXPECT_EQ(ItemWrites(), writes);
}

TEST_F(ItemsTest, MacroNamesAndCodesWithLineBreaksSurviveAReload) {
    sheet->cmdAddItem->click();
    Type(sheet->txtItemMacroName[0], QStringLiteral("Heal"));
    QTest::keyClicks(sheet->rtbItemMacro[0], QStringLiteral("Send(1)"));
    // In this box Enter starts a new line instead of committing, so the code is saved by leaving
    // the box.
    QTest::keyClick(sheet->rtbItemMacro[0], Qt::Key_Return);
    QTest::keyClicks(sheet->rtbItemMacro[0], QStringLiteral("Send(2)"));
    Leave(sheet->rtbItemMacro[0]);
    Type(sheet->txtItemMacroName[1], QStringLiteral("Zap"));

    // Four fields with three separators between them: first name, first code, second name, second
    // code. The last field is empty, so the text ends in a separator, and the line break is stored
    // as "\r\n".
    const QString expected = QStringLiteral("Heal") + kItemMacroSeparator +
                             QStringLiteral("Send(1)\r\nSend(2)") + kItemMacroSeparator +
                             QStringLiteral("Zap") + kItemMacroSeparator;
    const std::int32_t id = Shown()->m_nItemID;
    EXPECT_EQ(StoredItem(id)->m_sMacros, expected);

    // The character read again from the database shows the same four fields.
    character->m_oItems.Load(g_oDB, character->nCharID);
    sheet->LoadItemsForCharacter();
    sheet->lvwItems->setCurrentItem(sheet->lvwItems->topLevelItem(0));
    EXPECT_EQ(sheet->txtItemMacroName[0]->text(), QStringLiteral("Heal"));
    EXPECT_EQ(sheet->rtbItemMacro[0]->Text(), QStringLiteral("Send(1)\r\nSend(2)"));
    EXPECT_EQ(sheet->txtItemMacroName[1]->text(), QStringLiteral("Zap"));
    EXPECT_TRUE(sheet->rtbItemMacro[1]->Text().isEmpty());
}

TEST_F(ItemsTest, ATypedValueIsSavedOnceWhenCommittedNotPerKeystroke) {
    sheet->cmdAddItem->click();
    Type(sheet->txtName, QStringLiteral("Longsword"));
    // Nine letters and one Enter make one save. The count would be higher if the text were stored
    // while it is being typed.
    EXPECT_EQ(ItemWrites(), 1);
    Leave(sheet->txtName); // left after Enter: nothing new to store
    EXPECT_EQ(ItemWrites(), 1);
    EXPECT_EQ(StoredItem(Shown()->m_nItemID)->m_sIdentifiedName, QStringLiteral("Longsword"));
    EXPECT_EQ(SelectedRow()->text(kColName), QStringLiteral("Longsword"));
}

TEST_F(ItemsTest, TheDamageBonusColumnShowsTheInitiativeBonus) {
    // The column headed "Dam. Bonus" is the initiative bonus column: a 2 typed into the initiative
    // box appears there and is stored in m_nInitBonus. Keep the heading and the field apart when
    // changing either.
    EXPECT_EQ(sheet->lvwItems->headerItem()->text(kColInitBonus), QStringLiteral("Dam. Bonus"));
    sheet->cmdAddItem->click();
    Type(sheet->txtInitBonus, QStringLiteral("2"));
    EXPECT_EQ(SelectedRow()->text(kColInitBonus), QStringLiteral("2"));
    EXPECT_EQ(StoredItem(Shown()->m_nItemID)->m_nInitBonus, 2);
    sheet->LoadItemsForCharacter();
    EXPECT_EQ(sheet->lvwItems->topLevelItem(0)->text(kColInitBonus), QStringLiteral("2"));
}

TEST_F(ItemsTest, ABonusHoldingLettersStoresZero) {
    sheet->cmdAddItem->click();
    // A value other than 0 is stored first, so the 0 afterwards must come from the letters. Here
    // unreadable text counts as 0, while the statistics boxes of the sheet restore the old number.
    Type(sheet->txtACBonus, QStringLiteral("3"));
    Type(sheet->txtACBonus, QStringLiteral("abc"));
    EXPECT_EQ(StoredItem(Shown()->m_nItemID)->m_nACBonus, 0);
}

TEST_F(ItemsTest, AnEmptyDiceBoxIsRefusedWithAMessageAndTheStoredValueComesBack) {
    const auto sword = AddWeapon(QStringLiteral("Sword"));
    Type(sheet->txtItem_Weapon_NumDice, QStringLiteral("2"));
    // Taken after the 2 has been saved, so an unchanged count proves that the refused edit wrote
    // nothing.
    const int writes = ItemWrites();
    Type(sheet->txtItem_Weapon_NumDice, QString());
    ASSERT_FALSE(dialogs->asked().empty());
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Item Not Saved"));
    EXPECT_EQ(sheet->txtItem_Weapon_NumDice->text(), QStringLiteral("2"));
    EXPECT_EQ(ItemWrites(), writes);
    // The next edit saves as usual.
    Type(sheet->txtItem_Weapon_DiceSides, QStringLiteral("8"));
    const auto stored = StoredItem(sword->m_nItemID);
    EXPECT_EQ(stored->m_nWeapon_NumDice, 2);
    EXPECT_EQ(stored->m_nWeapon_DiceSides, 8);
}

// Every peer refuses an item weapon beyond the game (and the record carrying
// it): dice, die sides and plus are held to those bounds from above and below.
TEST_F(ItemsTest, AWeaponBeyondWhatPeersAcceptIsRefusedWithAMessage) {
    const auto sword = AddWeapon(QStringLiteral("Sword"));
    Type(sheet->txtItem_Weapon_NumDice, QStringLiteral("2"));
    Type(sheet->txtItem_Weapon_DiceSides, QStringLiteral("6"));
    Type(sheet->txtItem_Weapon_Damage, QStringLiteral("1"));
    // Each case breaks one bound while the other two values stay valid. Dice and sides are tried
    // at 101 and below zero, sides also at 0, and the plus just outside -100 to 100.
    const struct {
        QLineEdit* box;
        const char* typed;
    } cases[] = {
        {sheet->txtItem_Weapon_NumDice, "101"},   {sheet->txtItem_Weapon_NumDice, "-3"},
        {sheet->txtItem_Weapon_DiceSides, "0"},   {sheet->txtItem_Weapon_DiceSides, "-6"},
        {sheet->txtItem_Weapon_DiceSides, "101"}, {sheet->txtItem_Weapon_Damage, "-101"},
        {sheet->txtItem_Weapon_Damage, "101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int writes = ItemWrites();
        // Messages add up over the test, so each case expects exactly one more than before.
        // Looking at the last title alone could accept the message of an earlier case.
        const size_t asked = dialogs->asked().size();
        Type(c.box, QString::fromLatin1(c.typed));
        ASSERT_EQ(dialogs->asked().size(), asked + 1);
        EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Item Not Saved"));
        EXPECT_EQ(ItemWrites(), writes);
    }
    const auto stored = StoredItem(sword->m_nItemID);
    EXPECT_EQ(stored->m_nWeapon_NumDice, 2);
    EXPECT_EQ(stored->m_nWeapon_DiceSides, 6);
    EXPECT_EQ(stored->m_nWeapon_Damage, 1);
    // At the bounds it is kept.
    Type(sheet->txtItem_Weapon_Damage, QStringLiteral("-100"));
    EXPECT_EQ(StoredItem(sword->m_nItemID)->m_nWeapon_Damage, -100);
}

TEST_F(ItemsTest, ChoosingAWeaponItemLocksTheHandEnteredBoxesAndNoneFreesThem) {
    const auto sword = AddWeapon(QStringLiteral("Sword"));
    // The new weapon follows "<None>" at index 0, so it stands at 1 in both choosers.
    EXPECT_EQ(sheet->cboItemWeapon1->IndexOfKey(sword->m_sGUID), 1);
    EXPECT_EQ(sheet->cboItemWeapon2->IndexOfKey(sword->m_sGUID), 1);
    Choose(sheet->cboItemWeapon1, sword->m_sGUID);
    EXPECT_EQ(character->nWeaponID1, sword->m_nItemID);
    EXPECT_EQ(Stored()->nWeaponID1, sword->m_nItemID);
    // These boxes describe weapon 1 as entered by hand. While an item fills the slot its values
    // count instead, so the boxes are locked.
    for (int index : {29, 30, 31, 33, 35, 36, 48})
        EXPECT_FALSE(sheet->txtStats[static_cast<size_t>(index)]->isEnabled()) << index;
    Choose(sheet->cboItemWeapon1, QString()); // "<None>"
    // A slot freed by the user holds -1, while a new character begins with 0. Code that tests for
    // an empty slot has to accept both.
    EXPECT_EQ(character->nWeaponID1, -1);
    EXPECT_EQ(Stored()->nWeaponID1, -1);
    for (int index : {29, 30, 31, 33, 35, 36, 48})
        EXPECT_TRUE(sheet->txtStats[static_cast<size_t>(index)]->isEnabled()) << index;
}

TEST_F(ItemsTest, WithoutWeaponTwoItsChooserAndBoxesAreLocked) {
    EXPECT_FALSE(sheet->ChkWeapon2->isChecked());
    EXPECT_FALSE(sheet->cboItemWeapon2->isEnabled());
    for (int index : {41, 42, 43, 44, 45, 46, 32})
        EXPECT_FALSE(sheet->txtStats[static_cast<size_t>(index)]->isEnabled()) << index;
    sheet->ChkWeapon2->click();
    EXPECT_TRUE(sheet->cboItemWeapon2->isEnabled());
    // The check box stays usable while everything it governs is locked, or weapon 2 could not be
    // turned on.
    EXPECT_TRUE(sheet->ChkWeapon2->isEnabled());
    EXPECT_TRUE(sheet->txtStats[41]->isEnabled());
}

TEST_F(ItemsTest, DeletingAnItemHeldInBothSlotsFreesBothAndClearsWeaponTwo) {
    // Weapon 2 has to be turned on first, because its chooser is locked until then.
    sheet->ChkWeapon2->click();
    const auto sword = AddWeapon(QStringLiteral("Sword"));
    Choose(sheet->cboItemWeapon1, sword->m_sGUID);
    Choose(sheet->cboItemWeapon2, sword->m_sGUID);
    ASSERT_EQ(character->nWeaponID2, sword->m_nItemID);
    // Turning weapon 2 on has sent a message already. Taking it here leaves the count below to the
    // deletion.
    Sent();
    sheet->cmdDeleteItem->click();
    EXPECT_EQ(character->nWeaponID1, -1);
    EXPECT_EQ(character->nWeaponID2, -1);
    // With its item gone, weapon 2 loses its attack as well, which unchecks the box. That change
    // is sent once, although two slots were freed.
    EXPECT_EQ(character->nCombatNumOfAttacks2, 0);
    EXPECT_FALSE(sheet->ChkWeapon2->isChecked());
    const auto stored = Stored();
    EXPECT_EQ(stored->nWeaponID1, -1);
    EXPECT_EQ(stored->nWeaponID2, -1);
    EXPECT_EQ(stored->m_oItems.Col().Count(), 0);
    EXPECT_EQ(sheet->lvwItems->topLevelItemCount(), 0);
    EXPECT_FALSE(sheet->cmdDeleteItem->isEnabled());
    EXPECT_FALSE(sheet->cmdItem_GiveItem->isEnabled());
    EXPECT_FALSE(sheet->txtName->isEnabled());
    EXPECT_EQ(sheet->cboItemWeapon1->ListCount(), 1);
    EXPECT_EQ(sheet->cboItemWeapon1->Text(), kNoWeaponText) << "not a blank chooser";
    EXPECT_EQ(sheet->cboItemWeapon2->Text(), kNoWeaponText);
    EXPECT_EQ(Sent().size(), 1); // the attacks of weapon 2, once
}

TEST_F(ItemsTest, DeletingTheWeaponOneItemAmongOthersShowsNone) {
    const auto sword = AddWeapon(QStringLiteral("Sword"));
    AddWeapon(QStringLiteral("Axe"));
    Choose(sheet->cboItemWeapon1, sword->m_sGUID);
    // Adding the axe selected it, and the button deletes the selected item. The sword has to be
    // selected again, or the wrong item would go.
    SelectRow(sword->m_sGUID);
    sheet->cmdDeleteItem->click();
    EXPECT_EQ(character->nWeaponID1, -1);
    EXPECT_EQ(sheet->cboItemWeapon1->Text(), kNoWeaponText);
    EXPECT_EQ(sheet->cboItemWeapon1->ListCount(), 2) << "<None> and the axe";
}

TEST_F(ItemsTest, AddCharacterStartsWithEmptyWeaponSlotsAndNoForeignItem) {
    sheet->ChkWeapon2->click();
    const auto sword = AddWeapon(QStringLiteral("Sword"));
    Choose(sheet->cboItemWeapon1, sword->m_sGUID);
    Choose(sheet->cboItemWeapon2, sword->m_sGUID);
    ASSERT_EQ(character->nWeaponID1, sword->m_nItemID);
    frmMain main;
    // Errors logged so far are counted, so the check at the end covers just the new character.
    const int errorsBefore = static_cast<int>(errorLines().size());

    main.mnuAddCharacter_Click();

    clsCharacter* added = sheet->m_oChar();
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added, character.get());
    // The slots begin at 0 and must not take over the sword's number from the character shown
    // before, because that item belongs to someone else.
    EXPECT_EQ(added->nWeaponID1, 0);
    EXPECT_EQ(added->nWeaponID2, 0);
    auto stored = std::make_shared<clsCharacter>();
    stored->Load(g_oDB, added->nCharID);
    EXPECT_EQ(stored->nWeaponID1, 0);
    EXPECT_EQ(stored->nWeaponID2, 0);
    EXPECT_EQ(sheet->cboItemWeapon1->Text(), kNoWeaponText);
    EXPECT_EQ(sheet->cboItemWeapon2->Text(), kNoWeaponText);
    EXPECT_TRUE(sheet->txtStats[29]->isEnabled()) << "weapon 1 is entered by hand";
    // Recalculating reads the weapon slots. A slot of 0 has to mean entered by hand; looking for
    // an item with that number would add a line to the error log.
    sheet->LoadDerivedStats();
    EXPECT_EQ(static_cast<int>(errorLines().size()), errorsBefore)
        << errorLines().join(u'\n').toStdString();
}

TEST_F(ItemsTest, DeletingAnotherItemLeavesTheSlotsAsTheyAre) {
    const auto sword = AddWeapon(QStringLiteral("Sword"));
    Choose(sheet->cboItemWeapon1, sword->m_sGUID);
    // The added item becomes the selected one, so the deletion hits it and not the sword held in
    // slot 1.
    sheet->cmdAddItem->click();
    sheet->cmdDeleteItem->click();
    EXPECT_EQ(character->nWeaponID1, sword->m_nItemID);
    EXPECT_EQ(Stored()->nWeaponID1, sword->m_nItemID);
    ASSERT_NE(SelectedRow(), nullptr); // the first row is shown again
    EXPECT_EQ(SelectedRow()->text(kColName), QStringLiteral("Sword"));
}

// A weapon that stops being a usable weapon leaves both choosers and every slot.
struct StopCase {
    const char* name;
    // One click that ends the item's use as a weapon. It receives the sheet with the sword
    // selected and held in both slots.
    std::function<void(frmCharacter_3_37_0&)> act;
};

class WeaponStops : public ItemsTest, public ::testing::WithParamInterface<StopCase> {};

// The four cases share one expected result. Whatever the reason, the slots are freed in the object
// and in the database, the item leaves both choosers, and box 29 opens for entry by hand.
TEST_P(WeaponStops, FreesEverySlotThatHeldIt) {
    sheet->ChkWeapon2->click();
    const auto sword = AddWeapon(QStringLiteral("Sword"));
    Choose(sheet->cboItemWeapon1, sword->m_sGUID);
    Choose(sheet->cboItemWeapon2, sword->m_sGUID);
    GetParam().act(*sheet);
    EXPECT_EQ(character->nWeaponID1, -1);
    EXPECT_EQ(character->nWeaponID2, -1);
    EXPECT_EQ(Stored()->nWeaponID1, -1);
    EXPECT_EQ(Stored()->nWeaponID2, -1);
    EXPECT_FALSE(sheet->cboItemWeapon1->ContainsKey(sword->m_sGUID));
    EXPECT_FALSE(sheet->cboItemWeapon2->ContainsKey(sword->m_sGUID));
    EXPECT_TRUE(sheet->txtStats[29]->isEnabled());
    EXPECT_EQ(sheet->cboItemWeapon1->Text(), kNoWeaponText);
}

// The last argument names the test after its case. GoogleTest requires these names to be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Items, WeaponStops,
    ::testing::Values(
        StopCase{"TurnedArmor", [](frmCharacter_3_37_0& s) { s.optItem_Type[2]->click(); }},
        StopCase{"TurnedOther", [](frmCharacter_3_37_0& s) { s.optItem_Type[1]->click(); }},
        StopCase{"MadeInactive", [](frmCharacter_3_37_0& s) { s.chkItem_Active->click(); }},
        StopCase{"Unidentified", [](frmCharacter_3_37_0& s) { s.chkIdentified->click(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemsTest, RenamingAWeaponRenamesItsChooserEntries) {
    const auto sword = AddWeapon(QStringLiteral("Sword"));
    Type(sheet->txtName, QStringLiteral("Flame Tongue"));
    for (TeskComboBox* combo : {sheet->cboItemWeapon1, sheet->cboItemWeapon2})
        EXPECT_EQ(combo->List(combo->IndexOfKey(sword->m_sGUID)), QStringLiteral("Flame Tongue"));
}

TEST_F(ItemsTest, AnUnidentifiedItemShowsOnlyWhatItRevealsAndKeepsTheRest) {
    sheet->cmdAddItem->click();
    Type(sheet->txtValue, QStringLiteral("500 gp"));
    Type(sheet->txtSaveBonus, QStringLiteral("1"));
    sheet->chkIdentified->click();
    QTreeWidgetItem* row = SelectedRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(kColIdentified), QStringLiteral("False"));
    EXPECT_TRUE(row->text(kColValue).isEmpty());
    EXPECT_TRUE(sheet->txtValue->text().isEmpty());
    EXPECT_EQ(sheet->txtItem_Weapon_NumDice->text(), QStringLiteral("1"));
    EXPECT_EQ(sheet->txtItem_Weapon_DiceSides->text(), QStringLiteral("6"));
    EXPECT_EQ(sheet->txtItem_Weapon_Damage->text(), QStringLiteral("0"));
    EXPECT_TRUE(sheet->txtName->isEnabled());
    EXPECT_FALSE(sheet->txtValue->isEnabled());
    // An unidentified item has a name of its own, so this edit goes to the unidentified name.
    // Saving it must not write the blank boxes over the hidden values: "500 gp" and the bonus of 1
    // are still stored afterwards.
    Type(sheet->txtName, QStringLiteral("Odd Ring"));
    const auto stored = StoredItem(Shown()->m_nItemID);
    EXPECT_EQ(stored->m_sUnIdentifiedName, QStringLiteral("Odd Ring"));
    EXPECT_EQ(stored->m_sIdentifiedName, QStringLiteral("New Item"));
    EXPECT_EQ(stored->m_sValue, QStringLiteral("500 gp"));
    EXPECT_EQ(stored->m_nSavingThrowBonus, 1);
    EXPECT_FALSE(stored->m_bIdentified);
}

TEST_F(ItemsTest, ARefreshOfTheCharacterKeepsTheShownItemsPicture) {
    sheet->cmdAddItem->click();
    character->sPicture = QStringLiteral("Portrait.bmp");
    // Refilling the character's boxes also shows its portrait. The rename afterwards saves the
    // item, and the picture saved with it must still be the item's own.
    sheet->RefillFrom(*character);
    Type(sheet->txtName, QStringLiteral("Dagger"));
    EXPECT_NE(StoredItem(Shown()->m_nItemID)->m_sPicture, QStringLiteral("Portrait.bmp"));
}

TEST_F(ItemsTest, TheTabFitsWithNothingClipped) {
    // An item is added so that the editor pages are measured with content in them.
    sheet->cmdAddItem->click();
    for (int page = 0; page < sheet->SSTab2->count(); ++page) {
        sheet->SSTab2->setCurrentIndex(page);
        sheet->adjustSize();
        QCoreApplication::processEvents();
        EXPECT_LE(sheet->frameGeometry().width(), 1280) << page;
        EXPECT_LE(sheet->frameGeometry().height(), 800 - 40) << page;
        EXPECT_EQ(veldtest::ClippedTexts(sheet.get()), QStringList()) << "page " << page;
    }
}

TEST_F(ItemsTest, TheItemButtonsKeepAirAroundTheirCaptions) {
    // The style's own margin alone leaves "Give Item To Player" pressed
    // against its frame.
    sheet->show();
    sheet->adjustSize();
    QCoreApplication::processEvents();
    for (QPushButton* button : {sheet->cmdAddItem, sheet->cmdDeleteItem, sheet->cmdItem_GiveItem}) {
        // The option is filled in by hand because the button's own method for it is protected. The
        // style needs it to tell how much width is left for the caption inside the frame.
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        const int room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width();
        const QFontMetrics fm = button->fontMetrics();
        // Width left over must be at least two average characters, about one on either side of a
        // centred caption. Measuring in characters keeps the rule valid for other fonts and sizes.
        EXPECT_GE(room - fm.horizontalAdvance(button->text()), 2 * fm.averageCharWidth())
            << button->text().toStdString();
    }
}

} // namespace
