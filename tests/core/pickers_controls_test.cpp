// The character pickers filling the real keyed controls of the windows.

#include "core/pickers.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "registryfixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "tests/support/qtprinters.h"

namespace {

// Player 2 is me; player 4 another, each with a character; a shown minion of mine.
class PickerControlsTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        g_nMyPlayerNumber = 2;
        // Both sides must be present, otherwise the side switches of the pickers would have
        // nothing to leave out.
        PlayerWith(2, {Character(QStringLiteral("Mine"), QStringLiteral("<C:2>"), 2)});
        PlayerWith(4, {Character(QStringLiteral("Theirs"), QStringLiteral("<C:4>"), 4)});
        auto minion = Character(QStringLiteral("Wolf"), QStringLiteral("<M:1>"), 2);
        minion->bShowToUsers = true;
        g_colMinions.Add(minion, QStringLiteral("#<M:1>"));
    }
};

TEST_F(PickerControlsTest, PickersFillComboAndList) {
    TeskComboBox chooser;
    QSignalSpy clicks(&chooser, &TeskComboBox::Click);
    // The switches are mine, others, characters, shown minions and hidden minions. Here they admit
    // my character and my shown minion, so player 4's character stays out and the count is 2.
    GlobalFunctions::LoadWithAllChars(chooser, true, false, true, true, false);
    ASSERT_EQ(chooser.ListCount(), 2);
    EXPECT_EQ(chooser.List(0), QStringLiteral("Mine"));
    EXPECT_EQ(chooser.ItemKey(1), QStringLiteral("<M:1>"));
    EXPECT_EQ(chooser.ListIndex(), -1); // filling chooses nobody
    EXPECT_EQ(clicks.count(), 0);

    TeskListControl recipients;
    recipients.SetMultiSelect(2);
    // The first switch now picks the other side. Shown minions are asked for as well, but the only
    // one belongs to player 2, which leaves just player 4's character.
    GlobalFunctions::LoadWithAllChars_OLD(recipients, false, true);
    EXPECT_EQ(recipients.ListCount(), 1);
    EXPECT_EQ(recipients.ItemKey(0), QStringLiteral("<C:4>"));

    TeskListControl players;
    // This entry has to vanish: a count of 1 afterwards shows that the fill clears the list first.
    players.AddItemWithKey(QStringLiteral("stale"), QStringLiteral("9"));
    GlobalFunctions::LoadWithAllPlayers(players);
    ASSERT_EQ(players.ListCount(), 1);
    EXPECT_EQ(players.ItemKey(0), QStringLiteral("4"));
    EXPECT_EQ(players.List(0), QStringLiteral(" 4.)  Player4"));
}

} // namespace
