// The keyed combo: entries by key, Click on every entry made current (from
// code too, and again), Change on the shown text, renaming in place.

#include "platform/widgets/teskcombobox.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/qtprinters.h"

namespace {

// The spies are declared after the combo because their initialisers connect to it, and members are
// built in declaration order. The three entries get the indexes 0 to 2, and no entry is current
// when a test begins.
class ComboTest : public ::testing::Test {
protected:
    ComboTest() {
        combo.AddItemWithKey(QStringLiteral("Anna"), QStringLiteral("<C:1>"));
        combo.AddItemWithKey(QStringLiteral("Bert"), QStringLiteral("<C:2>"));
        combo.AddItemWithKey(QStringLiteral("Cleo"), QStringLiteral("<C:3>"));
        // Emptied after the filling, so the counts in the tests start at zero whatever the filling
        // raised. What the filling itself raises is checked separately on a fresh combo.
        clicks.clear();
        changes.clear();
    }
    TeskComboBox combo;
    QSignalSpy clicks{&combo, &TeskComboBox::Click};
    QSignalSpy changes{&combo, &TeskComboBox::Change};
};

// Works on its own combo, because the fixture empties its spies after filling and would hide a
// signal raised there. A plain QComboBox makes the first entry put into it current; here the index
// has to stay at -1 and both signals have to stay silent.
TEST_F(ComboTest, FillingMakesNoEntryCurrent) {
    TeskComboBox fresh;
    QSignalSpy freshClicks(&fresh, &TeskComboBox::Click);
    QSignalSpy freshChanges(&fresh, &TeskComboBox::Change);
    fresh.AddItemWithKey(QStringLiteral("Anna"), QStringLiteral("a"));
    fresh.AddItem(QStringLiteral("<None>"));
    EXPECT_EQ(fresh.ListCount(), 2);
    EXPECT_EQ(fresh.ListIndex(), -1);
    EXPECT_EQ(fresh.GetCurrentSelectedItemsKey(), QString());
    EXPECT_EQ(fresh.Text(), QString());
    // An entry added without a key has an empty key, the same answer the selected key gives when
    // no entry is current.
    EXPECT_EQ(fresh.ItemKey(1), QString());
    EXPECT_EQ(freshClicks.count(), 0);
    EXPECT_EQ(freshChanges.count(), 0);
}

// The expected counts are running totals, since the spies are not emptied between steps. The order
// of the rows therefore matters, and a row put in between shifts the totals below it. For example,
// the fourth row moves from Bert to Anna, so clicks go from 2 to 3 and changes from 1 to 2.
TEST_F(ComboTest, SelectingFromCodeRaisesClickEveryTime) {
    struct Step {
        const char* key; // SelItemByKey, or nullptr for SetListIndex(index)
        int index;
        int listIndex, clicks, changes;
    };
    const Step steps[] = {
        {"<C:2>", 0, 1, 1, 1},
        {"<C:2>", 0, 1, 2, 1}, // the current entry again: Click, the text stays
        {"<c:2>", 0, 1, 2, 1}, // no such key (letter case counts): nothing
        {nullptr, 0, 0, 3, 2},
        {nullptr, 0, 0, 4, 2},
        {nullptr, 7, -1, 4, 3}, // outside the list: none current, no Click
        {nullptr, 2, 2, 5, 4},
        {nullptr, -1, -1, 5, 5},
    };
    for (const Step& s : steps) {
        if (s.key)
            combo.SelItemByKey(QString::fromUtf8(s.key));
        else
            combo.SetListIndex(s.index);
        EXPECT_EQ(combo.ListIndex(), s.listIndex) << (s.key ? s.key : "") << s.index;
        EXPECT_EQ(clicks.count(), s.clicks) << (s.key ? s.key : "") << s.index;
        EXPECT_EQ(changes.count(), s.changes) << (s.key ? s.key : "") << s.index;
    }
}

// Renaming the current entry changes the shown text but leaves its index and key alone. The single
// Click comes from SelItemByKey, so neither rename may raise one. The unknown key must not add an
// entry, hence the count of 3.
TEST_F(ComboTest, TextByKeyKeepsPlaceKeyAndSelection) {
    combo.SelItemByKey(QStringLiteral("<C:2>"));
    combo.SetTextByKey(QStringLiteral("<C:2>"), QStringLiteral("Bertram"));
    combo.SetTextByKey(QStringLiteral("<C:9>"), QStringLiteral("nobody"));
    EXPECT_EQ(combo.List(1), QStringLiteral("Bertram"));
    EXPECT_EQ(combo.ItemKey(1), QStringLiteral("<C:2>"));
    EXPECT_EQ(combo.ListCount(), 3);
    EXPECT_EQ(combo.ListIndex(), 1);
    EXPECT_EQ(combo.GetCurrentSelectedItemsKey(), QStringLiteral("<C:2>"));
    EXPECT_EQ(combo.Text(), QStringLiteral("Bertram"));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ComboTest, RemovingByKey) {
    combo.SelItemByKey(QStringLiteral("<C:3>"));
    EXPECT_FALSE(combo.RemoveItemByKeyIfFound(QStringLiteral("<C:9>")));
    EXPECT_TRUE(combo.RemoveItemByKeyIfFound(QStringLiteral("<C:1>")));
    EXPECT_EQ(combo.GetCurrentSelectedItemsKey(), QStringLiteral("<C:3>"));
    // Removing the entry at index 0 moves Cleo from index 2 to 1, while the selection stays with
    // the key and not with the old index.
    EXPECT_EQ(combo.IndexOfKey(QStringLiteral("<C:3>")), 1);
    // Selecting Cleo has already raised Change, so the spy is emptied to count the removal alone.
    changes.clear();
    EXPECT_TRUE(combo.RemoveItemByKeyIfFound(QStringLiteral("<C:3>"))); // the current one
    EXPECT_EQ(combo.ListIndex(), -1);
    EXPECT_EQ(combo.Text(), QString());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(combo.ListCount(), 1);
    EXPECT_TRUE(combo.ContainsKey(QStringLiteral("<C:2>")));
    combo.Clear();
    EXPECT_EQ(combo.ListCount(), 0);
    // The one Click is from SelItemByKey at the start; the removals and Clear add none.
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ComboTest, TheUsersPickRaisesClick) {
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    combo.SetListIndex(0);
    // SetListIndex raises Click as well, so its signal is dropped here and the count below belongs
    // to the key press alone.
    clicks.clear();
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.GetCurrentSelectedItemsKey(), QStringLiteral("<C:2>"));
    EXPECT_EQ(clicks.count(), 1);
}

// Where typing is prevented, a text that equals an entry makes that entry current, with its Click.
// The empty text matches no entry and leaves none current.
TEST_F(ComboTest, SettingTheTextOfAComboThatTakesNoTyping) {
    combo.SetText(QStringLiteral("Cleo"));
    EXPECT_EQ(combo.GetCurrentSelectedItemsKey(), QStringLiteral("<C:3>"));
    EXPECT_EQ(clicks.count(), 1);
    combo.SetText(QString());
    EXPECT_EQ(combo.ListIndex(), -1);
    EXPECT_EQ(combo.Text(), QString());
}

TEST_F(ComboTest, TypedTextThatIsNoEntryLeavesNoneCurrent) {
    // Typing has to be allowed before lineEdit() is used, because a QComboBox has no line edit
    // while it is not editable.
    combo.SetPreventTyping(false);
    combo.SetListIndex(0);
    changes.clear();
    // With the old text selected, the first letter replaces "Anna" instead of joining it. The
    // shown text then runs D, Do, Dor, Dora, which makes the four changes counted below.
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("Dora"));
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.Text(), QStringLiteral("Dora"));
    EXPECT_EQ(combo.ListIndex(), -1);
    EXPECT_EQ(combo.GetCurrentSelectedItemsKey(), QString());
    EXPECT_EQ(combo.ListCount(), 3); // Enter adds no entry
    EXPECT_EQ(changes.count(), 4);   // one per keystroke

    combo.SetListIndex(0); // back over the typed text
    EXPECT_EQ(combo.Text(), QStringLiteral("Anna"));
    EXPECT_EQ(combo.ListIndex(), 0);
}

} // namespace
