// Copies started side by side take distinct slots and offset their first window.
#include "platform/copyslot.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CopySlot, EachCopyTakesTheLowestFreeSlot) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Held by pointer so that its slot can be given up in mid-test while the second copy keeps its
    // own.
    auto first = std::make_unique<veld::CopySlot>(folder.path());
    const veld::CopySlot second(folder.path());
    EXPECT_EQ(first->Number(), 0);
    EXPECT_EQ(second.Number(), 1);
    first.reset();
    const veld::CopySlot third(folder.path());
    // Slot 1 is still taken, so the freed 0 is reused rather than 2 being handed out.
    EXPECT_EQ(third.Number(), 0);
}

TEST(CopySlot, LaterCopiesOpenDownAndRight) {
    const QPoint centred(500, 400);
    EXPECT_EQ(veld::OffsetForCopy(centred, 0), centred);
    // Each slot moves the window 32 further both ways, so slot 2 adds 64.
    EXPECT_EQ(veld::OffsetForCopy(centred, 1), QPoint(532, 432));
    EXPECT_EQ(veld::OffsetForCopy(centred, 2), QPoint(564, 464));
    // Slot 8 is back at the starting point.
    EXPECT_EQ(veld::OffsetForCopy(centred, 8), centred);
}
