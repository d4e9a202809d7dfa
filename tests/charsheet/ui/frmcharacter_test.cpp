// The character sheet as a user meets it: loading a character, editing its
// statistics (what is stored, saved and sent), the derived statistics, the
// class choosers, proficiencies and languages, and the layout.
#include "sheetfixture.h"
#include "tests/support/clippedtext.h"

#include "mainwindow/ui/frmmain.h"
#include "platform/colors.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Drives the character sheet window through its own widgets and compares the result in the
// character object, in the boxes, in the row read back by Stored() and in the messages returned by
// Sent(). Edits usually go through TypeAndLeave(), which names a box by its index in txtStats and
// commits by leaving it. Sent() hands over what has gathered since its previous call, so calling
// it halfway through a test restarts the count. Dialog answers are queued before the click that
// asks for them, and the dialogs shown are read from asked() afterwards. The character pointer is
// the object the sheet edits, so a test may set a field on it directly and then reload or
// recalculate.
long ColorOf(const QLabel* label) {
    return veld::NumberFromColor(label->palette().color(QPalette::WindowText));
}

// ---- loading ------------------------------------------------------------------

TEST_F(SheetTest, DisplayMeShowsTheSheetWithTheFirstCharacterLoaded) {
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Character Sheet"));
    // Compares pointers, not contents: the sheet has to work on the player's own object. The tests
    // that follow read character after an edit and would see nothing if the sheet held a copy.
    ASSERT_EQ(sheet->m_oChar(), character.get());
    EXPECT_FALSE(sheet->IsLoading());
    EXPECT_EQ(sheet->txtStats[0]->text(), QStringLiteral("12"));
    EXPECT_EQ(sheet->cboCharacterBox->List(0), QStringLiteral("Fixture"));
    EXPECT_EQ(sheet->cboClass2->List(sheet->cboClass2->ListIndex()), QStringLiteral("<None>"));
    EXPECT_EQ(sheet->cboExceptStr->ListCount(), 5);
    EXPECT_EQ(sheet->SSTab1->count(), 7);
    EXPECT_EQ(sheet->SSTab1->tabText(4), QStringLiteral("Items"));
    EXPECT_TRUE(Sent().isEmpty()) << "loading sends nothing";
}

// The sheet has already been displayed when the test begins, so this second call refills choosers
// that hold entries. A fill that did not clear first would double them, giving 10 exceptional
// strengths instead of 5.
TEST_F(SheetTest, ASecondDisplayMeListsEveryEntryOnce) {
    sheet->DisplayMe(player);
    EXPECT_EQ(sheet->cboCharacterBox->ListCount(), 1);
    EXPECT_EQ(sheet->cboExceptStr->ListCount(), 5);
    // The second class chooser has one entry more than the first because "<None>" is a choice
    // there.
    EXPECT_EQ(sheet->cboClass2->ListCount(), sheet->cboClass1->ListCount() + 1);
    EXPECT_EQ(sheet->lstProficiencies_Types->ListCount(), 5);
}

TEST_F(SheetTest, AHiddenStartStillLoadsTheFirstCharacter) {
    // The sheet starts out visible, so it is hidden first. Otherwise the check below could not
    // tell a start that stays hidden from one that leaves the window as it was.
    sheet->hide();
    g_bStartWithHiddenCharSheet = true;
    sheet->DisplayMe(player);
    EXPECT_FALSE(sheet->isVisible());
    // Staying hidden must not skip the load, since the window can be shown later from the menu.
    EXPECT_EQ(sheet->m_oChar(), character.get());
}

TEST_F(SheetTest, AFailedLoadLeavesTheSheetTakingEdits) {
    // A chooser entry naming no character of the player: the load fails.
    sheet->cboCharacterBox->AddItemWithKey(QStringLiteral("Ghost"), QStringLiteral("nobody"));
    // Selecting by key starts the load just as a user's choice in the list would.
    sheet->cboCharacterBox->SelItemByKey(QStringLiteral("nobody"));
    // The loading state has to end on the failing path too. The edit at the end of this test shows
    // that a box still commits after the failure.
    EXPECT_FALSE(sheet->IsLoading());
    EXPECT_FALSE(errorLines().isEmpty());
    // Going back to a real character gives the edit a target again. Box 1 is dexterity.
    sheet->SelectCharacter(character->sGUID);
    TypeAndLeave(1, QStringLiteral("14"));
    EXPECT_EQ(character->nDex, 14);
}

TEST_F(SheetTest, SelectCharacterLoadsThatCharacterAndAnUnknownGUIDNone) {
    auto other = Fixture(QStringLiteral("Other"));
    // The character was created after the chooser was filled, so its entry is added by hand.
    // Calling DisplayMe() again, as the exceptional strength test does, would list it as well.
    sheet->cboCharacterBox->AddItemWithKey(other->sName, other->sGUID);
    sheet->SelectCharacter(other->sGUID);
    EXPECT_EQ(sheet->m_oChar(), other.get());
    // A GUID missing from the chooser changes nothing: the character loaded before stays on the
    // sheet, rather than the sheet becoming empty.
    sheet->SelectCharacter(QStringLiteral("Character:none"));
    EXPECT_EQ(sheet->m_oChar(), other.get());
}

TEST_F(SheetTest, HideMeHidesTheSheetIntoTheMainWindowsMenuAndKeepsItHiddenOnLaterStarts) {
    // The main window has to exist before the click, because hiding the sheet adds an entry to its
    // list of hidden windows.
    frmMain main;
    sheet->cmdHideMe->click();
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_GE(main.EntryCount(), 3);
    EXPECT_EQ(main.GetEntry(2).caption, QStringLiteral("Char Sheet"));
    // The argument is the index of the entry checked above, so the click on entry 2 brings back
    // the sheet and not another window.
    main.mnuHiddenWindow_Click(2);
    EXPECT_TRUE(sheet->isVisible());
    // Showing the sheet again leaves the setting on. It records that the sheet was hidden with the
    // button, and the next start reads it from the INI file.
    EXPECT_TRUE(g_bStartWithHiddenCharSheet);
    EXPECT_TRUE(read(QStringLiteral("Veldmoran.INI"))
                    .contains(QStringLiteral("StartWithHiddenCharSheet=True")));
}

// ---- exceptional strength -----------------------------------------------------

TEST_F(SheetTest, StrengthEighteenMakesTheExceptionalChooserEditableAndOtherValuesReadOnly) {
    // Box 0 is strength. The chooser follows the committed value, so the box must be left before
    // its state can be checked.
    TypeAndLeave(0, QStringLiteral("18"));
    EXPECT_TRUE(sheet->cboExceptStr->isEnabled());
    TypeAndLeave(0, QStringLiteral("17"));
    EXPECT_FALSE(sheet->cboExceptStr->isEnabled());
    EXPECT_EQ(character->nStr, 17);
}

TEST_F(SheetTest, TheExceptionalChooserShowsTheStoredValueAndALoadBelow18ClearsIt) {
    auto strong = Fixture(QStringLiteral("Strong"));
    // Both characters are filled in directly, bypassing the rule the sheet applies on an edit.
    // This allows a strength of 17 with an exceptional value, a state that the load itself has to
    // correct.
    strong->nStr = 18;
    strong->sExceptionalStr = QStringLiteral("51-75");
    auto weak = Fixture(QStringLiteral("Weak"));
    weak->nStr = 17;
    weak->sExceptionalStr = QStringLiteral("91-99");
    sheet->DisplayMe(player);
    sheet->SelectCharacter(strong->sGUID);
    EXPECT_EQ(sheet->cboExceptStr->Text(), QStringLiteral("51-75"));
    EXPECT_TRUE(sheet->cboExceptStr->isEnabled());
    sheet->SelectCharacter(weak->sGUID);
    EXPECT_FALSE(sheet->cboExceptStr->isEnabled());
    // The load clears the field on the character object as well as the chooser, so a later save
    // cannot write "91-99" back beside a strength of 17.
    EXPECT_EQ(weak->sExceptionalStr, QString()) << "strength 17 has none";
    EXPECT_EQ(sheet->cboExceptStr->Text(), QString());
}

// A priest of 18 chooses it too; at 17 the chooser is read-only and the
// character has none (stored and sent so), and 18 does not give it back.
TEST_F(SheetTest, AnExceptionalStrengthIsChosenAt18WhateverTheClassAndGoneBelow) {
    character->nClassID1 = 3; // the schema's priest
    TypeAndLeave(0, QStringLiteral("18"));
    ASSERT_TRUE(sheet->cboExceptStr->isEnabled());
    // Index 1 is "51-75". Setting the index counts as a choice by the user and saves at once,
    // without a box being left.
    sheet->cboExceptStr->SetListIndex(1);
    EXPECT_EQ(Stored()->sExceptionalStr.trimmed(), QStringLiteral("51-75"));
    TypeAndLeave(0, QStringLiteral("17"));
    EXPECT_FALSE(sheet->cboExceptStr->isEnabled());
    EXPECT_EQ(character->sExceptionalStr, QString());
    // Lowering strength to 17 has to save two changes, the number and the emptied exceptional
    // value. Checking the object alone would miss a stale value left in the database.
    EXPECT_EQ(Stored()->sExceptionalStr.trimmed(), QString());
    TypeAndLeave(0, QStringLiteral("18"));
    EXPECT_TRUE(sheet->cboExceptStr->isEnabled());
    EXPECT_EQ(sheet->cboExceptStr->Text(), QString());
    EXPECT_EQ(character->sExceptionalStr, QString());
}

TEST_F(SheetTest, PickingAnExceptionalStrengthStoresSavesAndSendsIt) {
    TypeAndLeave(0, QStringLiteral("18"));
    // Throws away the message caused by setting strength to 18, so the count at the end covers the
    // pick alone.
    Sent();
    sheet->cboExceptStr->SetListIndex(2);
    EXPECT_EQ(character->sExceptionalStr, QStringLiteral("76-90"));
    EXPECT_EQ(Stored()->sExceptionalStr.trimmed(), QStringLiteral("76-90"));
    EXPECT_EQ(Sent().size(), 1);
}

// ---- tagged boxes -------------------------------------------------------------

TEST_F(SheetTest, LeavingANumberBoxWithLettersRestoresTheStoredValueTellsAndSendsNothing) {
    // The box held 10 and the number cannot be read from "abc", so the commit stops before the
    // character is changed. The old text returns, one message box appears, and nothing is saved or
    // sent for the other players.
    TypeAndLeave(1, QStringLiteral("abc"));
    EXPECT_EQ(sheet->txtStats[1]->text(), QStringLiteral("10"));
    EXPECT_EQ(character->nDex, 10);
    EXPECT_TRUE(Sent().isEmpty());
    ASSERT_EQ(dialogs->asked().size(), 1u) << "the user is told";
    EXPECT_EQ(dialogs->asked()[0].kind, QStringLiteral("MsgBox"));
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Character Sheet"));
    EXPECT_TRUE(dialogs->asked()[0].prompt.startsWith(QStringLiteral("\"abc\" is not a number.")));
}

TEST_F(SheetTest, ALeadingZeroDiffersAsTextStoresTheNumberAndSendsOnce) {
    character->nDex = 5;
    // Reloading puts "5" into the box. Without it the box would still show the earlier value and
    // "05" would be a real change of number.
    sheet->SelectCharacter(character->sGUID);
    // Whether a box has changed is decided on its text: "05" differs from "5", so the commit runs
    // although the number stays 5. The box keeps what was typed and is not rewritten as "5".
    TypeAndLeave(1, QStringLiteral("05"));
    EXPECT_EQ(character->nDex, 5);
    EXPECT_EQ(sheet->txtStats[1]->text(), QStringLiteral("05"));
    const QList<NetMessage> sent = Sent();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Code(), veld::codes::kPlayerAllStats);
    EXPECT_EQ(sent[0].Values().value(0), QString::number(g_nMyPlayerNumber));
    EXPECT_EQ(sent[0].Values().value(1), character->sGUID);
    // Field 3 tells the receiver whether to refresh. An ordinary edit sends "False", while the
    // auto-leveler sends "True".
    EXPECT_EQ(sent[0].Values().value(3), QStringLiteral("False"));
    EXPECT_EQ(Stored()->nDex, 5);
}

TEST_F(SheetTest, LeavingABoxUnchangedOrTypingDigitByDigitCommitsOnlyWhatIsLeft) {
    // The box already holds 10, so leaving it finds equal text and sends nothing.
    TypeAndLeave(2, QStringLiteral("10"));
    EXPECT_TRUE(Sent().isEmpty());
    // Typing "1" then "6" into strength: one commit, on leaving.
    sheet->txtStats[0]->setText(QStringLiteral("1"));
    sheet->txtStats[0]->setText(QStringLiteral("16"));
    // Changing the text alone commits nothing, so strength is still 12 and not 1 or 16. This keeps
    // a half-typed number from being stored and sent.
    EXPECT_EQ(character->nStr, 12);
    TypeAndLeave(0, QStringLiteral("16"));
    EXPECT_EQ(character->nStr, 16);
    EXPECT_EQ(Sent().size(), 1);
}

TEST_F(SheetTest, EnterCommitsABoxAsLeavingItDoes) {
    QLineEdit* box = sheet->txtStats[18];
    box->setText(QStringLiteral("25"));
    // The key event is delivered straight to the box, so the test does not depend on which widget
    // or window has the focus.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_EQ(character->nMR, 25);
    EXPECT_EQ(Sent().size(), 1);
}

TEST_F(SheetTest, ATextBoxCommitsAnyTextTheEmptyOneToo) {
    TypeAndLeave(23, QStringLiteral("Half-Elf"));
    EXPECT_EQ(character->sRace, QStringLiteral("Half-Elf"));
    // For a text box an empty entry is a valid value and is stored. A number box treats text it
    // cannot read as a mistake and restores the old value.
    TypeAndLeave(23, QString());
    EXPECT_EQ(character->sRace, QString());
    EXPECT_EQ(Sent().size(), 2);
}

TEST_F(SheetTest, LevelTwentyPlusStoresTwenty) {
    QComboBox* level = sheet->cboStats[1];
    level->setCurrentIndex(19);
    // Qt emits activated for a choice made by the user and not for setCurrentIndex(), so the test
    // emits it to start the commit. Index 19 is the twentieth entry and stores 20.
    emit level->activated(19);
    EXPECT_EQ(character->nLevel1, 20);
    const QList<NetMessage> sent = Sent();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Values().value(3), QStringLiteral("False"));
}

TEST_F(SheetTest, ARecordTheDatabaseRefusesIsNotSentEither) {
    // A first accepted value gives the database something to keep, so the refused save can be
    // recognised: 1500 must still be there after 0 was typed.
    TypeAndLeave(19, QStringLiteral("1500"));
    ASSERT_EQ(Sent().size(), 1);
    TypeAndLeave(19, QStringLiteral("0"));
    EXPECT_EQ(Stored()->nExperience1, 1500) << "the save is refused";
    // Saving comes before sending and decides whether it happens. If the record were sent anyway,
    // the other players would hold 0 while the database holds 1500.
    EXPECT_TRUE(Sent().isEmpty()) << "and nothing is sent";
}

TEST_F(SheetTest, TheNotesSaveOnLeavingAndAreNotSent) {
    sheet->rtbItems->setPlainText(QStringLiteral("Owes the guild 40 gp."));
    // The notes are saved when the text box loses the focus, so the event is sent by hand. Setting
    // the text is not enough.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(sheet->rtbItems, &out);
    EXPECT_EQ(Stored()->sNotes.trimmed(), QStringLiteral("Owes the guild 40 gp."));
    EXPECT_TRUE(Sent().isEmpty());
}

// The check box has no field of its own: checked means 1 attack with weapon 2, unchecked means 0.
// That number decides whether the second THACO row is shown and whether box 41 can be edited, and
// both clicks are sent.
TEST_F(SheetTest, WeaponTwoStoresItsAttacksAndShowsItsRows) {
    EXPECT_FALSE(sheet->ChkWeapon2->isChecked());
    sheet->ChkWeapon2->click();
    EXPECT_EQ(character->nCombatNumOfAttacks2, 1);
    EXPECT_TRUE(sheet->lblTHACO[1].total->isVisibleTo(sheet.get()));
    EXPECT_TRUE(sheet->txtStats[41]->isEnabled());
    sheet->ChkWeapon2->click();
    EXPECT_EQ(character->nCombatNumOfAttacks2, 0);
    EXPECT_FALSE(sheet->txtStats[41]->isEnabled());
    EXPECT_EQ(Sent().size(), 2);
}

TEST_F(SheetTest, RenamingFansTheNameOutAndCancellingStillSavesAndSends) {
    dialogs->QueueInput(QStringLiteral("Brother Kell"));
    sheet->cmdChangeName->click();
    EXPECT_EQ(character->sName, QStringLiteral("Brother Kell"));
    // The chooser entry is renamed in place. The same object must stay loaded, so renaming may not
    // count as choosing another character.
    EXPECT_EQ(sheet->cboCharacterBox->List(0), QStringLiteral("Brother Kell"));
    EXPECT_EQ(sheet->m_oChar(), character.get());
    // An empty optional stands for a cancelled input box. The name stays, yet the save and the
    // message still take place, which makes two messages for the two clicks.
    dialogs->QueueInput(std::nullopt);
    sheet->cmdChangeName->click();
    EXPECT_EQ(character->sName, QStringLiteral("Brother Kell"));
    EXPECT_EQ(Sent().size(), 2);
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("New Name"));
}

TEST_F(SheetTest, APortraitOfAnotherKindIsStoredShownAndWarnedAbout) {
    // The file has to exist but need not be a picture: its content is a single letter. The warning
    // concerns the kind of file, and the choice is kept in spite of it.
    write(QStringLiteral("Graphics/Portraits/kell.png"), QStringLiteral("x"));
    dialogs->QueueFile(g_sPortraitsPath + QStringLiteral("kell.png"));
    sheet->cmdFindPic->click();
    // The name is stored without the portraits folder it was chosen from, so "kell.png" remains of
    // the full path.
    EXPECT_EQ(character->sPicture, QStringLiteral("kell.png"));
    EXPECT_EQ(sheet->txtStats[38]->text(), QStringLiteral("kell.png"));
    ASSERT_FALSE(dialogs->asked().empty());
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Picture Type"));
    EXPECT_EQ(Sent().size(), 1);
}

TEST_F(SheetTest, TheAutoLevelerReportsSavesAndSendsWithRefresh) {
    // Experience is set on the object directly, which sends nothing. The single message counted
    // below therefore comes from the auto-leveler.
    character->nExperience1 = 5000;
    sheet->cmdLevel->click();
    ASSERT_FALSE(dialogs->asked().empty());
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Auto-Leveler"));
    EXPECT_GT(character->nLevel1, 1);
    // Refilling changes the level chooser from the program's side. That must not be taken for a
    // user's choice, or the character would be saved and sent a second time.
    EXPECT_EQ(sheet->cboStats[1]->currentText(), QString::number(character->nLevel1))
        << "the sheet is refilled by the receipt";
    const QList<NetMessage> sent = Sent();
    ASSERT_EQ(sent.size(), 1) << "the refill commits nothing again";
    EXPECT_EQ(sent[0].Values().value(3), QStringLiteral("True"));
}

TEST_F(SheetTest, FontAndColourAreSavedNotSent) {
    dialogs->QueueColor(255);
    sheet->cmdColor->click();
    EXPECT_EQ(character->m_nFontColor, 255);
    EXPECT_EQ(Stored()->m_nFontColor, 255);
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(SheetTest, AnOutsideChangeOfPointsIsShownForTheShownCharacterOnly) {
    auto other = Fixture(QStringLiteral("Other"));
    // The change concerns a character that is not on the sheet, so the hit point box keeps its 8.
    sheet->StatChangedOnDifferentForm(*other, QStringLiteral("nHP"), QStringLiteral("3"));
    EXPECT_EQ(sheet->txtStats[16]->text(), QStringLiteral("8"));
    sheet->StatChangedOnDifferentForm(*character, QStringLiteral("nHP"), QStringLiteral("3"));
    EXPECT_EQ(sheet->txtStats[16]->text(), QStringLiteral("3"));
    // The call updates the display and leaves the object alone: the box shows 3 while nHP is still
    // 8. A caller that wants the value kept has to store it itself.
    EXPECT_EQ(character->nHP, 8);
}

// ---- derived statistics -------------------------------------------------------

TEST_F(SheetTest, WithoutWeaponTwoAttacksItsRowsAreGreyedAndHidden) {
    for (auto* row : {&sheet->lblTHACO[1], &sheet->lblDamage[1]}) {
        // The title stays in place and takes the palette's disabled text colour, while the five
        // value labels of the row are hidden.
        EXPECT_EQ(row->title->palette().color(QPalette::WindowText),
                  row->title->palette().color(QPalette::Disabled, QPalette::ButtonText));
        for (QLabel* value : {row->total, row->base, row->stat, row->item, row->mod})
            EXPECT_FALSE(value->isVisibleTo(sheet.get()));
    }
    EXPECT_EQ(sheet->lblTHACO[1].title->text(), QStringLiteral("THACO2:"));
    EXPECT_EQ(sheet->lblDamage[1].title->text(), QStringLiteral("Damage2:"));
}

TEST_F(SheetTest, TheBaseTooltipsAndTheStatTexts) {
    EXPECT_EQ(sheet->lblAC.base->text(), QStringLiteral("10"));
    EXPECT_EQ(sheet->lblAC.base->toolTip(), QStringLiteral("AC base is always 10"));
    EXPECT_EQ(sheet->lblInit.base->toolTip(), QStringLiteral("Init base is always 0"));
    EXPECT_EQ(sheet->lblAC.stat->toolTip(), QStringLiteral("Dex of 10 = 0"));
    EXPECT_EQ(sheet->lblInit.stat->toolTip(), QStringLiteral("<No Stat Init Bonuses>"));
    // The total adds up the parts shown beside it: base 10 and a dexterity adjustment of 0 give
    // 10.
    EXPECT_EQ(sheet->lblAC.total->text(), QStringLiteral("10"));
}

TEST_F(SheetTest, WeaponOneByHandShowsItsDiceRangeAndText) {
    // The range runs from every die showing 1 to every die showing its highest side: 1D12 gives 1
    // to 12. With nothing added, the total shows the same range.
    EXPECT_EQ(sheet->lblDamage[0].base->text(), QStringLiteral("1-12"));
    EXPECT_EQ(sheet->lblDamage[0].base->toolTip(), QStringLiteral("Weap 1 = 1D12"));
    EXPECT_EQ(sheet->lblDamage[0].total->text(), QStringLiteral("1-12"));
}

TEST_F(SheetTest, ARefreshDrawsNoDieAndTheInitiativeIsTheSumOfItsParts) {
    auto rolls = std::make_unique<veld::FixedRolls>(std::initializer_list<int>{7, 7, 7});
    // Ownership of the rolls passes to ScopedRandom on the next line, so a plain pointer is kept
    // for counting them. It is valid as long as fixed is in scope.
    veld::FixedRolls* source = rolls.get();
    veld::ScopedRandom fixed(std::move(rolls));
    character->nCombatInitModifier = 2;
    sheet->LoadDerivedStats();
    sheet->LoadDerivedStats();
    // All three prepared rolls are left after two recalculations. A refresh may happen at any
    // moment, so it must not use up dice or change the result: base 0 plus modifier 2 gives 2.
    EXPECT_EQ(source->remaining(), 3);
    EXPECT_EQ(sheet->lblInit.total->text(), QStringLiteral("2"));
}

// ---- classes ------------------------------------------------------------------

TEST_F(SheetTest, ClassTwoNoneMakesItsFieldsReadOnlyAndAClassEditable) {
    EXPECT_FALSE(sheet->txtStats[39]->isEnabled());
    EXPECT_FALSE(sheet->cboStats[10]->isEnabled());
    // The key is the class number as text, and "0" is the "<None>" entry. Choosing by key stores
    // the number and then opens or locks the experience box and level chooser of the second class.
    sheet->cboClass2->SelItemByKey(QStringLiteral("1"));
    EXPECT_EQ(character->nClassID2, 1);
    EXPECT_TRUE(sheet->txtStats[39]->isEnabled());
    EXPECT_TRUE(sheet->cboStats[10]->isEnabled());
    sheet->cboClass2->SelItemByKey(QStringLiteral("0"));
    EXPECT_EQ(character->nClassID2, 0);
    EXPECT_FALSE(sheet->txtStats[39]->isEnabled());
    EXPECT_EQ(Sent().size(), 2) << "a class change reaches the other copies";
}

// ---- weapon proficiencies -----------------------------------------------------

class WeaponProficiencies : public SheetTest {
protected:
    // The base class has to run first because it creates the sheet that the list belongs to. If
    // the weapon is missing, the fatal check ends the set-up and the test body does not run.
    void SetUp() override {
        SheetTest::SetUp();
        list = sheet->lstWeapProficiencies;
        index = list->IndexOfKey(QStringLiteral("Long Sword"));
        ASSERT_GE(index, 0);
        // The specialize buttons act on the highlighted entry, so one is highlighted before any
        // test clicks them.
        list->SetListIndex(index);
    }
    // Belongs to the sheet and is only borrowed here.
    TeskListControl* list = nullptr;
    int index = -1;
};

TEST_F(WeaponProficiencies, SpecializeOnAnUnheldTypeChecksItWithItsLevelText) {
    sheet->cmdProf_Specialize->click();
    EXPECT_TRUE(list->Selected(index));
    // The weapon name is padded to 50 characters so that the level texts line up: "Long Sword" has
    // 10 and gets 40 blanks before "(Proficient)".
    EXPECT_EQ(list->List(index),
              QStringLiteral("Long Sword").leftJustified(50) + QStringLiteral("(Proficient)"));
    EXPECT_EQ(character->GetWeapProfLevel(QStringLiteral("Long Sword")), 1);
    // An entry is stored as the name, "<!>", the level and the closing "<S>". The first click
    // takes the level from 0 to 1.
    EXPECT_TRUE(Stored()->sWeapProf.contains(QStringLiteral("Long Sword<!>1<S>")));
    EXPECT_TRUE(Sent().isEmpty()) << "proficiencies stay in the owner's database";
}

TEST_F(WeaponProficiencies, AtLevelFourSpecializeIsDisabled) {
    // Each click raises the level by one, from 0 to 4. Four is the highest level, so the button
    // that got there locks while the one going down stays open.
    for (int i = 0; i < 4; ++i)
        sheet->cmdProf_Specialize->click();
    EXPECT_EQ(character->GetWeapProfLevel(QStringLiteral("Long Sword")), 4);
    EXPECT_FALSE(sheet->cmdProf_Specialize->isEnabled());
    EXPECT_TRUE(sheet->cmdProf_DeSpecialize->isEnabled());
}

TEST_F(WeaponProficiencies, DeSpecializeAtOneUnchecksAndDisablesItself) {
    sheet->cmdProf_Specialize->click();
    // Going from 1 to 0 means that the weapon is no longer held: its check mark goes, and there is
    // nothing left to lower.
    sheet->cmdProf_DeSpecialize->click();
    EXPECT_FALSE(list->Selected(index));
    EXPECT_EQ(character->GetWeapProfLevel(QStringLiteral("Long Sword")), 0);
    EXPECT_FALSE(sheet->cmdProf_DeSpecialize->isEnabled());
}

TEST_F(WeaponProficiencies, UncheckingDropsTheTypeWhateverItsLevel) {
    sheet->cmdProf_Specialize->click();
    sheet->cmdProf_Specialize->click();
    // The check mark removes the whole entry at once, from level 2 to 0, where the button would
    // have gone down one level. The stored text is empty because it was the only weapon held.
    list->SetSelected(index, false);
    EXPECT_EQ(character->GetWeapProfLevel(QStringLiteral("Long Sword")), 0);
    EXPECT_EQ(Stored()->sWeapProf, QString());
}

TEST_F(WeaponProficiencies, TheSlotLabelTurnsRedWhenOverAndBlackAgain) {
    const int allowed = character->GetNumMaxWeapProf();
    // The loop runs once more than there are slots and takes a different weapon each time. With 3
    // slots allowed it would take 4 weapons and the label would read 4/3.
    for (int i = 0; i <= allowed; ++i) {
        list->SetListIndex(i);
        sheet->cmdProf_Specialize->click();
    }
    EXPECT_EQ(sheet->lblProf_Weapon->text(),
              QStringLiteral("Weap Prof. Slots:  %1/%2").arg(allowed + 1).arg(allowed));
    EXPECT_EQ(ColorOf(sheet->lblProf_Weapon), 250L);
    list->SetListIndex(0);
    sheet->cmdProf_DeSpecialize->click();
    // Giving up one weapon leaves exactly as many as allowed. A full count is not over the limit,
    // so the label is black again.
    EXPECT_EQ(ColorOf(sheet->lblProf_Weapon), 0L);
}

// ---- non-weapon proficiencies and languages -----------------------------------

TEST_F(SheetTest, TheClassGroupsArePresetAndListTheirProficiencies) {
    TeskListControl* groups = sheet->lstProficiencies_Types;
    EXPECT_TRUE(groups->SelectedByKey(QStringLiteral("Warrior")));
    EXPECT_TRUE(groups->SelectedByKey(QStringLiteral("General")));
    EXPECT_FALSE(groups->SelectedByKey(QStringLiteral("Wizard")));
    ASSERT_GT(sheet->lstProficiencies_Available->ListCount(), 0);
    const QString first = sheet->lstProficiencies_Available->List(0);
    EXPECT_TRUE(first.startsWith(u'(')) << first.toStdString();
    // Entries are laid out in columns: one opens with a bracket and its second bracketed part
    // begins at position 35. The search starts at 12 to pass over the first bracket.
    EXPECT_EQ(first.indexOf(u'(', 12), 35) << first.toStdString();
}

TEST_F(SheetTest, CheckingAProficiencyStoresOneWholeEntryAndUncheckingRemovesIt) {
    TeskListControl* available = sheet->lstProficiencies_Available;
    available->SetListIndex(0);
    available->SetSelected(0, true);
    // The entry is taken from the character instead of being spelled out, so the test does not
    // depend on which proficiency is listed first.
    const QString entry = character->sProficiencies;
    ASSERT_TRUE(entry.endsWith(QStringLiteral("<S>")));
    EXPECT_EQ(Stored()->sProficiencies.trimmed(), entry);
    available->SetSelected(0, false);
    EXPECT_EQ(character->sProficiencies, QString());
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(SheetTest, LanguageChecksCompareWholeEntries) {
    // "Hobgoblin" contains the letters of "Goblin", so a search for part of the text that ignores
    // case would find a language the character does not have.
    character->sLanguages = QStringLiteral("Hobgoblin<S>");
    sheet->SelectCharacter(character->sGUID);
    TeskListControl* languages = sheet->lstLanguages;
    int goblin = -1;
    for (int i = 0; i < languages->ListCount(); ++i)
        if (languages->List(i) == QStringLiteral("Goblin"))
            goblin = i;
    ASSERT_GE(goblin, 0);
    EXPECT_FALSE(languages->Selected(goblin)) << "Goblin is only part of Hobgoblin";
    languages->SetSelected(goblin, true);
    EXPECT_EQ(character->sLanguages, QStringLiteral("Hobgoblin<S>Goblin<S>"));
    languages->SetSelected(goblin, false);
    // Removing Goblin has to take out its own entry and leave "Hobgoblin<S>" whole. Cutting the
    // text by a partial match could damage it.
    EXPECT_EQ(character->sLanguages, QStringLiteral("Hobgoblin<S>"));
    EXPECT_EQ(Stored()->sLanguages.trimmed(), QStringLiteral("Hobgoblin<S>"));
    EXPECT_TRUE(
        sheet->lblLanguages_TotalVsUsed->text().startsWith(QStringLiteral("Language Slots:  1/")));
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(SheetTest, TheOptionsSwitchTheProficiencyFrames) {
    // A frame on a tab that is not current counts as hidden from the sheet, so visibility is
    // required only while tab 5 is shown. The checks below ask the frame's parent instead and hold
    // on any tab.
    EXPECT_TRUE(sheet->framProf_NonWeapon->isVisibleTo(sheet.get()) ||
                sheet->SSTab1->currentIndex() != 5);
    sheet->optProf_Weapon->click();
    EXPECT_FALSE(sheet->framProf_NonWeapon->isVisibleTo(sheet->framProf_NonWeapon->parentWidget()));
    EXPECT_TRUE(sheet->framProf_Weapon->isVisibleTo(sheet->framProf_Weapon->parentWidget()));
    sheet->optProf_NonWeap->click();
    EXPECT_TRUE(sheet->framProf_NonWeapon->isVisibleTo(sheet->framProf_NonWeapon->parentWidget()));
}

// ---- layout -------------------------------------------------------------------

TEST_F(SheetTest, EveryTabFitsA1280By800ScreenWithNothingClipped) {
    sheet->optProf_Weapon->click();
    // The two proficiency frames share a tab and are shown in turn. The first pass measures with
    // the weapon frame, the second with the other one.
    for (int pass = 0; pass < 2; ++pass) {
        for (int tab = 0; tab < sheet->SSTab1->count(); ++tab) {
            sheet->SSTab1->setCurrentIndex(tab);
            sheet->adjustSize();
            // Pending layout work has to finish before the window is measured; otherwise the sizes
            // could still belong to the previous tab.
            QCoreApplication::processEvents();
            EXPECT_LE(sheet->frameGeometry().width(), 1280) << tab;
            EXPECT_LE(sheet->frameGeometry().height(), 800 - 40) << tab;
            EXPECT_EQ(veldtest::ClippedTexts(sheet.get()), QStringList()) << "tab " << tab;
        }
        sheet->optProf_NonWeap->click();
    }
}

} // namespace

namespace {

TEST_F(SheetTest, TabGoesDownThePrimaryColumnThroughTheExceptionalStrength) {
    EXPECT_EQ(sheet->txtStats[0]->nextInFocusChain(), sheet->cboExceptStr);
    QWidget* next = sheet->cboExceptStr->nextInFocusChain();
    // Qt's focus chain also lists widgets that cannot take the focus, and the Tab key passes over
    // them. The loop does the same to find where Tab really lands after the chooser.
    while (next && next->focusPolicy() == Qt::NoFocus)
        next = next->nextInFocusChain();
    EXPECT_EQ(next, sheet->txtStats[1]);
}

} // namespace
