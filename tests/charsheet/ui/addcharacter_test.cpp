// The main menu's Add Character with the real main window and sheet: a copy
// of the first character named "NoName", stored, shown and sent.
#include "sheetfixture.h"

#include "core/hiddenwindows.h"
#include "mainwindow/ui/frmmain.h"
#include "platform/widgets/teskcombobox.h"

#include <QPushButton>

namespace {

// The main window is built before the sheet is hidden, since the hidden-windows entry checked
// later is read from it. Hiding first lets the test see the command both bring the sheet back and
// free that entry.
TEST_F(SheetTest, AddCharacterCopiesTheFirstShowsTheHiddenSheetWithItAndSendsIt) {
    frmMain main;
    sheet->cmdHideMe->click();
    ASSERT_FALSE(sheet->isVisible());
    // A marker on the source character: finding 15 on the new one shows that its values were
    // copied.
    character->nStr = 15;

    main.mnuAddCharacter_Click();

    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(main.GetEntry(veld::kFirstHiddenWindowEntry).caption.isEmpty())
        << "the sheet's hidden-windows entry is freed";
    clsCharacter* shown = sheet->m_oChar();
    ASSERT_NE(shown, nullptr);
    // The copy must be an object of its own, or editing it would change the first character as
    // well.
    EXPECT_NE(shown, character.get());
    EXPECT_EQ(shown->sName, QStringLiteral("NoName"));
    EXPECT_EQ(shown->nStr, 15);
    EXPECT_GT(shown->nCharID, character->nCharID) << "a new row";
    EXPECT_EQ(sheet->cboCharacterBox->ListCount(), 2);
    EXPECT_EQ(player->m_colCharacters.Count(), 2);
    const QList<NetMessage> sent = Sent();
    // Ensures that exactly one message went out before sent[0] is read.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Values().value(1), shown->sGUID);
    EXPECT_EQ(sent[0].Values().value(3), QStringLiteral("True"));
}

} // namespace

namespace {

// With the player's list emptied there is nothing to copy, so the command has to take its other
// path and still end with one stored, shown and sent character.
TEST_F(SheetTest, AddCharacterWithoutCharactersMakesADefaultNoNameAndSendsItOnce) {
    player->RemoveCharacter(*character);
    ASSERT_EQ(player->m_colCharacters.Count(), 0);
    frmMain main;

    main.mnuAddCharacter_Click();

    clsCharacter* shown = sheet->m_oChar();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sName, QStringLiteral("NoName"));
    EXPECT_EQ(shown->sNotes, QStringLiteral(" "));
    // Compared with a fresh clsCharacter instead of a fixed number, so the test holds if the
    // default strength changes.
    EXPECT_EQ(shown->nStr, clsCharacter{}.nStr) << "a default character, not a copy";
    EXPECT_EQ(player->m_colCharacters.Count(), 1);
    const QList<NetMessage> sent = Sent();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Code(), veld::codes::kPlayerAllStats);
    EXPECT_EQ(sent[0].Values().value(1), shown->sGUID);
}

} // namespace

namespace {

// The new character carries the first one's exceptional strength at strength
// 18, whatever its class; at another strength there is none to carry.
TEST_F(SheetTest, AddCharacterCarriesTheExceptionalStrengthAt18WhateverTheClass) {
    // The source gets "76-90" in every case, so the empty result at strength 17 shows that the
    // value is dropped and was not missing from the start.
    const struct {
        std::int32_t classID;
        std::int32_t strength;
        const char* kept;
    } cases[] = {
        {4, 18, "76-90"}, // fighter
        {1, 18, "76-90"}, // mage
        {4, 17, ""},
    };
    frmMain main;
    // The passes share one player and sheet, so earlier copies stay in place while the first
    // character is altered again and remains the source.
    for (const auto& c : cases) {
        // Packs both inputs into one number for the failure text: class 4 with strength 18 reads
        // 418.
        SCOPED_TRACE(c.classID * 100 + c.strength);
        character->nClassID1 = c.classID;
        character->nStr = c.strength;
        character->sExceptionalStr = QStringLiteral("76-90");

        main.mnuAddCharacter_Click();

        clsCharacter* added = sheet->m_oChar();
        ASSERT_NE(added, nullptr);
        ASSERT_NE(added, character.get());
        EXPECT_EQ(added->sExceptionalStr, QString::fromUtf8(c.kept));
        // Loads the row into a new object, so the check covers what was written to the database
        // and not just the copy in memory. The stored text is trimmed because blanks around it do
        // not matter here.
        auto stored = std::make_shared<clsCharacter>();
        stored->Load(g_oDB, added->nCharID);
        EXPECT_EQ(stored->sExceptionalStr.trimmed(), QString::fromUtf8(c.kept));
        EXPECT_EQ(sheet->cboExceptStr->Text(), QString::fromUtf8(c.kept));
    }
}

} // namespace
