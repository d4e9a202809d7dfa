// The hidden-windows routines over a plain menu model and real (offscreen)
// windows in the window registry.
#include "core/hiddenwindows.h"
#include "platform/dialogs.h"
#include "platform/teskerrorhandler.h"
#include "platform/windowregistry.h"
#include "tests/core/programfolder.h"
#include "tests/support/fakehiddenmenu.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using FakeMenu = FakeHiddenWindowsMenu;

// Installs a fake menu for the routines to work on and owns the windows they hide and show. An
// entry's position in menu.entries is the index given to UnHideMe.
class HiddenWindows : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        veld::SetHiddenWindowsMenu(&menu);
    }
    void TearDown() override {
        // The routines hold a plain pointer to the fixture's menu, so it is taken back before the
        // fixture and its menu are destroyed.
        veld::SetHiddenWindowsMenu(nullptr);
        windows.clear();
        ProgramFolder::TearDown();
    }
    // Makes a visible, registered window. The name may repeat, as the tests with two combat maps
    // need. The fixture keeps ownership, so the returned pointer is good only until the window
    // leaves the vector.
    QWidget* open(const QString& name) {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(name);
        w->show();
        veld::WindowRegistry::Instance().Add(w.get());
        windows.push_back(std::move(w));
        return windows.back().get();
    }
    // One caption per entry in index order; a freed entry shows up as an empty string, so the list
    // also proves that entries are blanked and not removed.
    QStringList captions() const {
        QStringList out;
        for (const auto& e : menu.entries)
            out << e.caption;
        return out;
    }

    FakeMenu menu;
    veld::ScopedScriptedDialogs dialogs;
    std::vector<std::unique_ptr<QWidget>> windows;
};

TEST_F(HiddenWindows, HideMeListsTheWindowAndShowsTheMenu) {
    QWidget* sheet = open(QStringLiteral("frmCharacter_3_37_0"));
    GlobalFunctions::HideMe(sheet, QStringLiteral("Char Sheet"));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(menu.menuVisible);
    // Entries 0 and 1 are "Show All" and the separator, so the first hidden window gets index 2.
    // This is an ASSERT because the lines below index entry 2.
    ASSERT_EQ(menu.EntryCount(), 3);
    EXPECT_EQ(menu.entries[2].caption, QStringLiteral("Char Sheet"));
    EXPECT_EQ(menu.entries[2].tag, QStringLiteral("frmCharacter_3_37_0"));
    EXPECT_TRUE(menu.entries[2].visible);
}

TEST_F(HiddenWindows, TwoWindowsOfOneNameShowTogetherButFreeOnlyTheChosenEntry) {
    QWidget* first = open(QStringLiteral("frmCombatMap"));
    QWidget* second = open(QStringLiteral("frmCombatMap"));
    GlobalFunctions::HideMe(first, QStringLiteral("Combat Map"));
    GlobalFunctions::HideMe(second, QStringLiteral("Combat Map"));

    // Both entries, 2 and 3, carry the same window name. Choosing 3 shows every window of that
    // name but blanks only entry 3, so entry 2 still keeps the menu visible.
    GlobalFunctions::UnHideMe(3);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(captions(), (QStringList{"Show All", "-", "Combat Map", ""}));
    EXPECT_TRUE(menu.menuVisible);

    // Both windows are on screen already; the call still frees entry 2. With no hidden window
    // listed any more, the menu itself disappears.
    GlobalFunctions::UnHideMe(2);
    EXPECT_EQ(captions(), (QStringList{"Show All", "-", "", ""}));
    EXPECT_FALSE(menu.entries[2].visible);
    EXPECT_TRUE(menu.entries[2].tag.isEmpty());
    EXPECT_FALSE(menu.menuVisible);
}

TEST_F(HiddenWindows, TheFreeEntryWithTheHighestIndexIsReused) {
    QWidget* a = open(QStringLiteral("frmA"));
    QWidget* b = open(QStringLiteral("frmB"));
    QWidget* c = open(QStringLiteral("frmC"));
    GlobalFunctions::HideMe(a, QStringLiteral("A"));
    GlobalFunctions::HideMe(b, QStringLiteral("B"));
    // Frees 2 and then 3, leaving two blank entries. The next window takes 3, the higher index,
    // although 2 was freed first, and no entry 4 is added.
    GlobalFunctions::UnHideMe(2);
    GlobalFunctions::UnHideMe(3);
    GlobalFunctions::HideMe(c, QStringLiteral("C"));
    EXPECT_EQ(captions(), (QStringList{"Show All", "-", "", "C"}));
    EXPECT_TRUE(menu.menuVisible);
}

TEST_F(HiddenWindows, ShowAllShowsEveryWindowAndFreesEveryEntry) {
    QWidget* listed = open(QStringLiteral("frmMinions_3_27_0"));
    QWidget* unlisted = open(QStringLiteral("frmOther"));
    GlobalFunctions::HideMe(listed, QStringLiteral("Minion Management"));
    // Hidden directly and not through HideMe, so no menu entry names this window; "Show All",
    // index 0, must bring it back all the same.
    unlisted->hide();

    GlobalFunctions::UnHideMe(0);
    EXPECT_TRUE(listed->isVisible());
    EXPECT_TRUE(unlisted->isVisible());
    EXPECT_EQ(captions(), (QStringList{"Show All", "-", ""}));
    EXPECT_FALSE(menu.menuVisible);
}

TEST_F(HiddenWindows, UnHideFormAnswersWhetherAnEntryListedALoadedWindow) {
    QWidget* sheet = open(QStringLiteral("frmCharacter_3_37_0"));
    sheet->hide();
    // The window is loaded and hidden but not on the menu, so the answer is false and nothing is
    // shown. Once HideMe has listed it, the same call answers true and frees the entry.
    EXPECT_FALSE(GlobalFunctions::UnHideForm(QStringLiteral("frmCharacter_3_37_0")));
    EXPECT_FALSE(sheet->isVisible()) << "an unlisted window is left as it is";

    GlobalFunctions::HideMe(sheet, QStringLiteral("Char Sheet"));
    EXPECT_TRUE(GlobalFunctions::UnHideForm(QStringLiteral("frmCharacter_3_37_0")));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(captions(), (QStringList{"Show All", "-", ""}));

    // An entry whose window is gone stays listed.
    QWidget* gone = open(QStringLiteral("frmBattleMap"));
    // Reuses index 2, freed just above, which is why the final list still has three captions.
    GlobalFunctions::HideMe(gone, QStringLiteral("BattleMap"));
    // Destroys the window opened last, which is the one gone points to; the pointer must not be
    // used after this.
    windows.pop_back();
    EXPECT_FALSE(GlobalFunctions::UnHideForm(QStringLiteral("frmBattleMap")));
    EXPECT_EQ(captions(), (QStringList{"Show All", "-", "BattleMap"}));
}

TEST_F(HiddenWindows, UnHideByNameShowsListedAndUnlistedWindowsOfThatName) {
    QWidget* listed = open(QStringLiteral("frmCombatMap"));
    QWidget* unlisted = open(QStringLiteral("frmCombatMap"));
    GlobalFunctions::HideMe(listed, QStringLiteral("Combat Map"));
    unlisted->hide();

    // One entry is listed but two windows have the name: both are shown, and freeing that single
    // entry empties the menu.
    GlobalFunctions::UnHideByName(QStringLiteral("frmCombatMap"));
    EXPECT_TRUE(listed->isVisible());
    EXPECT_TRUE(unlisted->isVisible());
    EXPECT_FALSE(menu.menuVisible);
}

// What shows a hidden window again takes it off the menu, once no window of
// its name stays hidden.
TEST_F(HiddenWindows, ShowAgainFreesTheEntriesOnceNoWindowOfTheNameIsHidden) {
    QWidget* first = open(QStringLiteral("frmCombatMap"));
    QWidget* second = open(QStringLiteral("frmCombatMap"));
    GlobalFunctions::HideMe(first, QStringLiteral("Combat Map"));
    GlobalFunctions::HideMe(second, QStringLiteral("Combat Map"));

    // Entries know their window only by name, so with the second window still hidden neither entry
    // can be given up: both captions stay. Showing the second one then frees both at once.
    GlobalFunctions::ShowAgain(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(captions(), (QStringList{"Show All", "-", "Combat Map", "Combat Map"}));
    EXPECT_TRUE(menu.menuVisible);

    GlobalFunctions::ShowAgain(second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(captions(), (QStringList{"Show All", "-", "", ""}));
    EXPECT_FALSE(menu.menuVisible);
}

TEST_F(HiddenWindows, WithoutTheMainWindowErrorsAreTrappedNotRaised) {
    veld::SetHiddenWindowsMenu(nullptr);
    QWidget* sheet = open(QStringLiteral("frmCharacter_3_37_0"));
    GlobalFunctions::HideMe(sheet, QStringLiteral("Char Sheet"));
    // The trapped error leaves the window on screen, so without a menu to bring it back from, it
    // is not lost to the user.
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(GlobalFunctions::UnHideForm(QStringLiteral("frmCharacter_3_37_0")));
    // A running count: one error from HideMe and one from UnHideForm. The bad index below makes
    // the third, this time with the menu in place, and each of the three has also left a line in
    // the error log.
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 2);

    veld::SetHiddenWindowsMenu(&menu);
    GlobalFunctions::UnHideMe(7); // no such entry
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 3);
    EXPECT_EQ(errorLines().size(), 3);
}

} // namespace
