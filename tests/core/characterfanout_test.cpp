/*
 * Checks how a change to one character spreads to the open windows that show it: chat rooms,
 * message windows, the battle map and the character sheet. The windows are fakes that take part
 * once constructed and write their actions to the fixture's shared log, so one list comparison
 * covers who was told, what, and in which order. Where the log is compared, the test fills the
 * windows' lists first and clears the log of that setup before the call. The last test covers the
 * lookup of combat maps by GUID.
 */
#include "core/characterfanout.h"
#include "core/dialogutils.h"
#include "registryfixture.h"

#include <gtest/gtest.h>

using namespace veldtest;

namespace {

class CharacterChangeTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        hero = Character(QStringLiteral("Hero"), QStringLiteral("H"), 1);
        QDir().mkpath(g_sPortraitsPath);
    }
    // BMP keeps the pixels unchanged, so a colour written here can be compared exactly after
    // loading.
    static void WriteImage(const QString& path, Qt::GlobalColor color) {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(path, "BMP"));
    }
    std::shared_ptr<clsCharacter> hero;
};

TEST_F(CharacterChangeTest, NameChangesOnlyListsThatHoldTheCharacterAndKeepsSelection) {
    FakeChatRoom holding(QStringLiteral("room1"), &log);
    FakeChatRoom other(QStringLiteral("room2"), &log);
    FakeMessageWindow im(QStringLiteral("im"), &log);
    FakeBattleMap map(&log);
    FakeCharacterSheet sheetWindow(&log);
    holding.characters.AddItemWithKey(QStringLiteral("Hero"), QStringLiteral("H"));
    holding.characters.AddItemWithKey(QStringLiteral("Sage"), QStringLiteral("S"));
    // The hero is the selected entry here but not in im or the sheet, so both outcomes of keeping
    // a selection are covered.
    holding.characters.SelItemByKey(QStringLiteral("H"));
    im.theirs.AddItemWithKey(QStringLiteral("Hero"), QStringLiteral("H"));
    im.theirs.AddItemWithKey(QStringLiteral("Sage"), QStringLiteral("S"));
    im.theirs.SelItemByKey(QStringLiteral("S"));
    im.mine.AddItemWithKey(QStringLiteral("Hero"), QStringLiteral("H"));
    sheetWindow.chooser.AddItemWithKey(QStringLiteral("Hero"), QStringLiteral("H"));
    sheetWindow.chooser.AddItemWithKey(QStringLiteral("Sage"), QStringLiteral("S"));
    sheetWindow.chooser.SelItemByKey(QStringLiteral("S"));
    hero->sName = QStringLiteral("Champion");
    hero->nX = 3;
    hero->nY = 4;
    hero->nDirection = 1;
    hero->sState = QStringLiteral("Normal");
    log.clear();

    GlobalFunctions::ChangeCharacterName(*hero);
    // Room and message lists drop the entry and add it again, which moves it to the end: Hero,
    // Sage becomes Sage, Champion. The select follows only where the hero had been selected, as in
    // room1. The sheet's list changes the text in place and so keeps its order and selection.
    EXPECT_EQ(log, (QStringList{"room1.cbo remove H", "room1.cbo add H", "room1.cbo select H",
                                "im.theirs remove H", "im.theirs add H",
                                "bm move H 3 4 1 BM_Token_Normal.bmp Normal redraw",
                                "sheet.cbo text H"}));
    EXPECT_EQ(holding.characters.GetCurrentSelectedItemsKey(), QStringLiteral("H"));
    EXPECT_EQ(holding.characters.Texts(), (QStringList{"Sage", "Champion"}));
    EXPECT_TRUE(other.characters.entries.empty()); // a room that never listed him gains nothing
    EXPECT_EQ(im.theirs.GetCurrentSelectedItemsKey(), QStringLiteral("S"));
    EXPECT_EQ(im.mine.Texts(), QStringList{QStringLiteral("Hero")}); // own list untouched
    EXPECT_EQ(sheetWindow.chooser.Texts(), (QStringList{"Champion", "Sage"}));
    EXPECT_EQ(sheetWindow.chooser.GetCurrentSelectedItemsKey(), QStringLiteral("S"));
}

TEST_F(CharacterChangeTest, PictureReachesBothSidesTheShownSheetAndTheToken) {
    WriteImage(g_sPortraitsPath + QStringLiteral("hero.bmp"), Qt::green);
    hero->sPicture = QStringLiteral("hero.bmp");
    FakeMessageWindow both(QStringLiteral("both"), &log);
    FakeMessageWindow neither(QStringLiteral("neither"), &log);
    FakeBattleMap map(&log);
    FakeCharacterSheet sheetWindow(&log);
    sheetWindow.shown = hero.get();
    both.mine.AddItemWithKey(QStringLiteral("Hero"), QStringLiteral("H"));
    both.mine.SelItemByKey(QStringLiteral("H"));
    both.theirs.AddItemWithKey(QStringLiteral("Hero"), QStringLiteral("H"));
    both.theirs.SelItemByKey(QStringLiteral("H"));
    log.clear();

    GlobalFunctions::ChangeCharacterPicture(*hero);
    // The window called neither lists no character and so leaves no line. Position 0 0 0 and
    // UnUsed are what the hero has when the test sets none.
    EXPECT_EQ(log, (QStringList{"both imgTo", "both imgFrom", "sheet picture",
                                "bm move H 0 0 0 BM_Token_Normal.bmp UnUsed redraw"}));
    EXPECT_EQ(both.imgTo.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(both.imgFrom.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(sheetWindow.picture.pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(CharacterChangeTest, AMissingPortraitShowsTheNotFoundPicture) {
    WriteImage(g_sGraphicsPath + QStringLiteral("PictureNotFoundPicture.bmp"), Qt::red);
    // No file of this name is written, so loading must fall back to the red picture from the
    // graphics folder.
    hero->sPicture = QStringLiteral("gone.bmp");
    FakeMessageWindow im(QStringLiteral("im"), &log);
    im.theirs.AddItemWithKey(QStringLiteral("Hero"), QStringLiteral("H"));
    im.theirs.SelItemByKey(QStringLiteral("H"));
    FakeCharacterSheet sheetWindow(&log);
    auto other = Character(QStringLiteral("Other"), QStringLiteral("O"), 1);
    sheetWindow.shown = other.get();
    GlobalFunctions::ChangeCharacterPicture(*hero);
    EXPECT_EQ(im.imgTo.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(sheetWindow.picture.isNull()); // the sheet shows someone else
}

TEST_F(CharacterChangeTest, ABattleMapErrorIsTrappedAndEndsTheChange) {
    FakeBattleMap map(&log);
    map.failMoves = true;
    FakeCharacterSheet sheetWindow(&log);
    sheetWindow.chooser.AddItemWithKey(QStringLiteral("Hero"), QStringLiteral("H"));
    hero->sName = QStringLiteral("Renamed");
    GlobalFunctions::ChangeCharacterName(*hero);
    // The battle map is told before the sheet, as the log in the name test shows, so an error
    // there leaves the chooser with the old name. The error ends up in the log and does not reach
    // the caller.
    EXPECT_EQ(sheetWindow.chooser.Texts(), QStringList{QStringLiteral("Hero")});
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    EXPECT_TRUE(
        read(QStringLiteral("Error.OUT"))
            .contains(QStringLiteral("GlobalFunctions.ChangeCharacterName.token not found")));
}

TEST_F(CharacterChangeTest, GetCombatMapMatchesTheGUIDExactly) {
    // With no map constructed the answer is null, not an error. Two maps are open later so that a
    // lookup taking the first one would fail, and <cm:2> shows that letter case counts.
    EXPECT_EQ(GlobalFunctions::GetCombatMap(QStringLiteral("<CM:1>")), nullptr);
    FakeCombatMap first(QStringLiteral("<CM:1>"), &log);
    FakeCombatMap second(QStringLiteral("<CM:2>"), &log);
    EXPECT_EQ(GlobalFunctions::GetCombatMap(QStringLiteral("<CM:2>")),
              static_cast<veld::CombatMapWindow*>(&second));
    EXPECT_EQ(GlobalFunctions::GetCombatMap(QStringLiteral("<cm:2>")), nullptr);
}

} // namespace
