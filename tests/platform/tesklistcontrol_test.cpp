// The keyed list control: entries by key, the current entry and Click, check
// marks and ItemCheck from code, mouse and keyboard.

#include "platform/widgets/tesklistcontrol.h"

#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/qtprinters.h"

namespace {

// The spies follow the list in declaration order because they connect to it when built. They are
// not emptied after Fill, so the counts in the tests include whatever the filling raises.
class ListControlTest : public ::testing::Test {
protected:
    // In each pair the shown text comes first and the key second.
    void Fill(std::initializer_list<std::pair<const char*, const char*>> entries) {
        for (const auto& [text, key] : entries)
            list.AddItemWithKey(QString::fromUtf8(text), QString::fromUtf8(key));
    }
    // Reads the keys from the first index to the last, so one comparison checks both which entries
    // are left and their order.
    QStringList Keys() const {
        QStringList keys;
        for (int i = 0; i < list.ListCount(); ++i)
            keys << list.ItemKey(i);
        return keys;
    }
    void Show() {
        // A fixed size gives the few entries room in the viewport, so that the computed click
        // points land on them.
        list.resize(200, 200);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    // visualItemRect answers in viewport coordinates, which is why the mouse clicks are sent to
    // the viewport and not to the list itself.
    QPoint EntryCentre(int index) const { return list.visualItemRect(list.item(index)).center(); }
    // Works out where the style draws the check box: a margin from the left edge of the entry,
    // then half the width of the box. With a left edge of 0, a frame margin of 2 and a box 13
    // wide, x is 0 + 3 + 6 = 9. Taking the sizes from the style keeps the point inside the box
    // when the style changes.
    QPoint CheckBoxCentre(int index) const {
        const QRect r = list.visualItemRect(list.item(index));
        const QStyle* style = list.style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
        const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &list);
        return {r.left() + margin + width / 2, r.center().y()};
    }

    TeskListControl list;
    QSignalSpy clicks{&list, &TeskListControl::Click};
    QSignalSpy checks{&list, &TeskListControl::ItemCheck};
};

// Keys are compared as whole texts. "<C:1" is only the start of a key and "07" is not "7", so
// neither is found, and "<C:1>" and "<c:1>" are two different entries.
TEST_F(ListControlTest, EntriesAreFoundByWholeKeyWithLetterCase) {
    Fill({{"Anna", "<C:1>"}, {"Bert", "<c:1>"}, {"Cleo", "7"}});
    EXPECT_EQ(list.IndexOfKey(QStringLiteral("<c:1>")), 1);
    EXPECT_EQ(list.IndexOfKey(QStringLiteral("<C:1")), -1);
    EXPECT_TRUE(list.IsInListBoxKey(QStringLiteral("7")));
    EXPECT_FALSE(list.IsInListBoxKey(QStringLiteral("07")));

    EXPECT_FALSE(list.RemoveItemByKeyIfFound(QStringLiteral("missing")));
    EXPECT_TRUE(list.RemoveItemByKeyIfFound(QStringLiteral("<C:1>")));
    EXPECT_EQ(Keys(), (QStringList{"<c:1>", "7"}));
    EXPECT_EQ(list.List(0), QStringLiteral("Bert"));

    list.RemoveItem(5); // outside the list: nothing
    list.RemoveItem(0);
    EXPECT_EQ(Keys(), QStringList{QStringLiteral("7")});
    // Reading past the end or at a negative index gives an empty text instead of failing.
    EXPECT_EQ(list.ItemKey(3), QString());
    EXPECT_EQ(list.List(-1), QString());
    list.AddItem(QStringLiteral("no key"));
    EXPECT_EQ(list.ItemKey(1), QString());
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(checks.count(), 0);
}

// Sorting ignores letter case, and texts that are then equal keep the order in which they were
// added: Alice (2) before alice (4), bob (1) before Bob (5), then carl (3).
TEST_F(ListControlTest, SortedListPutsEntriesInTextOrder) {
    list.SetSorted(true);
    Fill({{"bob", "1"}, {"Alice", "2"}, {"carl", "3"}, {"alice", "4"}, {"Bob", "5"}});
    EXPECT_EQ(Keys(), (QStringList{"2", "4", "1", "5", "3"}));
}

// The click counts run on through the test: 1 for choosing Bert, 2 for choosing him again, still 2
// for the unknown key "B", 3 for Anna, and still 3 when the index is set to -1.
TEST_F(ListControlTest, MakingAnEntryCurrentRaisesClickAlsoAgain) {
    Fill({{"Anna", "a"}, {"Bert", "b"}});
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.GetCurrentSelectedItemsKey(), QString());

    list.SelItemByKey(QStringLiteral("b"));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(list.SelectedKey(), QStringLiteral("b"));
    list.SelItemByKey(QStringLiteral("b")); // the current entry again
    EXPECT_EQ(clicks.count(), 2);
    list.SelItemByKey(QStringLiteral("B")); // no such key: nothing
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(list.ListIndex(), 1);

    list.SetListIndex(0);
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_EQ(list.GetCurrentSelectedItemsKey(), QStringLiteral("a"));
    list.SetListIndex(-1);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks.count(), 3);
}

TEST_F(ListControlTest, RemovingTheCurrentEntryOrClearingLeavesNoneAndNoClick) {
    Fill({{"Anna", "a"}, {"Bert", "b"}, {"Cleo", "c"}});
    list.SetListIndex(2);
    list.RemoveItemByKeyIfFound(QStringLiteral("a")); // before the current one: it moves up
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(list.SelectedKey(), QStringLiteral("c"));
    // Qt's item views move the current entry to a neighbour when its row is removed. Here Bert is
    // still in the list, yet none may be current or highlighted afterwards.
    list.RemoveItemByKeyIfFound(QStringLiteral("c"));
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.SelCount(), 0);
    list.SetListIndex(0);
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks.count(), 2); // the two SetListIndex calls only
}

// Pressing on another entry both moves the current entry and is a click, but the two together must
// raise Click once. A click on the entry that is already current raises it as well, though nothing
// moves.
TEST_F(ListControlTest, UserClicksRaiseClickOnceEachAlsoOnTheCurrentEntry) {
    Fill({{"Anna", "a"}, {"Bert", "b"}});
    Show();
    EXPECT_EQ(list.ListIndex(), -1); // the focus chooses nothing
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, EntryCentre(1));
    EXPECT_EQ(list.SelectedKey(), QStringLiteral("b"));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, EntryCentre(1));
    EXPECT_EQ(clicks.count(), 2);
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(clicks.count(), 3);
}

// ItemCheck carries the index of the entry and follows real changes of a mark only. Bert on makes
// 1, the three calls after that change nothing, Cleo on makes 2 and Bert off makes 3. With check
// boxes, SelCount counts the marks.
TEST_F(ListControlTest, CheckMarksFromCodeRaiseItemCheckWhenTheyChange) {
    list.SetStyle(1);
    Fill({{"Anna", "a"}, {"Bert", "b"}, {"Cleo", "c"}});
    EXPECT_FALSE(list.SelectedByKey(QStringLiteral("b")));

    list.SetSelectedByKey(QStringLiteral("b"), true);
    ASSERT_EQ(checks.count(), 1);
    EXPECT_EQ(checks.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(list.SelectedByKey(QStringLiteral("b")));
    EXPECT_EQ(list.item(1)->checkState(), Qt::Checked);

    list.SetSelectedByKey(QStringLiteral("b"), true); // no change: no event
    list.SetSelectedByKey(QStringLiteral("x"), true); // no such entry
    list.SetSelected(9, true);
    EXPECT_EQ(checks.count(), 1);
    list.SetSelected(2, true);
    EXPECT_EQ(list.SelCount(), 2);
    list.SetSelected(1, false);
    EXPECT_EQ(checks.count(), 3);
    EXPECT_EQ(list.SelCount(), 1);
    EXPECT_FALSE(list.SelectedByKey(QStringLiteral("x")));
    // QListWidget reports text and check mark changes through the same item signal, so the control
    // has to tell them apart.
    list.SetList(2, QStringLiteral("Cleo the Bold")); // a text change is no check
    EXPECT_EQ(checks.count(), 3);
    EXPECT_TRUE(list.Selected(2));
    EXPECT_EQ(list.ListIndex(), -1); // marks from code do not move the current entry
    EXPECT_EQ(clicks.count(), 0);
}

// A handler of ItemCheck may read the selected key to learn which entry was meant, so the current
// entry has to move before the signal is raised. Each record holds index, current key and mark: "1
// b 1" is entry 1, key b, now checked.
TEST_F(ListControlTest, AUsersCheckMakesTheEntryCurrentBeforeItemCheck) {
    list.SetStyle(1);
    Fill({{"Anna", "a"}, {"Bert", "b"}});
    Show();
    QStringList seen; // what a handler reads in its ItemCheck
    QObject::connect(&list, &TeskListControl::ItemCheck, &list, [&](int index) {
        seen << QStringLiteral("%1 %2 %3")
                    .arg(index)
                    .arg(list.SelectedKey())
                    .arg(list.Selected(index));
    });

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckBoxCentre(1));
    EXPECT_EQ(seen, QStringList{QStringLiteral("1 b 1")});
    EXPECT_TRUE(list.SelectedByKey(QStringLiteral("b")));

    QTest::keyClick(&list, Qt::Key_Space); // the current entry's box
    EXPECT_EQ(seen, (QStringList{"1 b 1", "1 b 0"}));
    EXPECT_EQ(list.SelCount(), 0);
}

// Style 0 takes the check state off the items, so no box is drawn, yet the marks survive and
// return with style 1. Meanwhile Selected answers for the highlight, which is why it is false. The
// one ItemCheck is from SetSelected; switching the style adds none.
TEST_F(ListControlTest, HidingTheBoxesKeepsTheMarksQuietly) {
    list.SetStyle(1);
    Fill({{"Anna", "a"}, {"Bert", "b"}});
    list.SetSelected(0, true);
    list.SetStyle(0);
    EXPECT_FALSE(list.item(0)->data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(list.Selected(0)); // plain style: the highlight
    list.SetStyle(1);
    EXPECT_TRUE(list.Selected(0));
    EXPECT_EQ(list.item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(checks.count(), 1);
}

// Without check boxes SetSelected changes the highlight, and each of the two calls raises Click.
// The click with Ctrl adds Bert to the other two instead of replacing them.
TEST_F(ListControlTest, SeveralHighlightedEntries) {
    list.SetMultiSelect(2);
    Fill({{"Anna", "a"}, {"Bert", "b"}, {"Cleo", "c"}});
    list.SetSelected(0, true);
    list.SetSelected(2, true);
    EXPECT_EQ(list.SelCount(), 2);
    EXPECT_TRUE(list.Selected(2));
    EXPECT_FALSE(list.Selected(1));
    EXPECT_EQ(clicks.count(), 2);
    Show();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, EntryCentre(1));
    EXPECT_EQ(list.SelCount(), 3);
    EXPECT_EQ(clicks.count(), 3);
}

// The signal gives Windows virtual-key codes, not Qt's: 16 is Shift and 46 is Delete. The second
// argument holds the modifiers, where 1 stands for Shift.
TEST_F(ListControlTest, KeyDownGivesWindowsKeyCodes) {
    QSignalSpy keys(&list, &TeskListControl::KeyDown);
    QTest::keyClick(&list, Qt::Key_Delete, Qt::ShiftModifier); // Shift goes down first
    ASSERT_EQ(keys.count(), 2);
    EXPECT_EQ(keys.at(0).at(0).toInt(), 16);
    EXPECT_EQ(keys.at(1).at(0).toInt(), 46);
    EXPECT_EQ(keys.at(1).at(1).toInt(), 1);
}

} // namespace
