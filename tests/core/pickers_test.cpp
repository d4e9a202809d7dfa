/*
 * Checks which characters, minions and players the picker functions put into a keyed list, and in
 * what order. Each test works on the global player and minion collections that SetUp fills, runs a
 * loader on a fake list and compares the resulting keys. Whether an entry is mine depends on its
 * owner matching g_nMyPlayerNumber, so that number and the collections have to agree before a
 * loader runs.
 */
#include "core/pickers.h"
#include "registryfixture.h"

#include <gtest/gtest.h>

using namespace veldtest;

namespace {

// Player 3 is me. Players 3 and 5 with a character each; minions: mine shown,
// mine hidden, the DM's (owner -1) shown, player 5's hidden.
class PickerTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        g_nMyPlayerNumber = 3;
        // Player 5 is registered before player 3 on purpose: the expected order P5, P3 shows that
        // lists follow registration, not player number.
        PlayerWith(5, {Character(QStringLiteral("Theirs"), QStringLiteral("P5"), 5)});
        PlayerWith(3, {Character(QStringLiteral("Mine"), QStringLiteral("P3"), 3)});
        AddMinionQuietly(QStringLiteral("MyShown"), 3, true);
        AddMinionQuietly(QStringLiteral("MyHidden"), 3, false);
        AddMinionQuietly(QStringLiteral("DMShown"), -1, true);
        AddMinionQuietly(QStringLiteral("TheirHidden"), 5, false);
    }
    // Puts the minion straight into the collection under "#" plus its GUID, the key form the
    // lookups use, without going through GlobalFunctions::AddMinion.
    static void AddMinionQuietly(const QString& guid, std::int32_t owner, bool shown) {
        auto m = Character(guid, guid, owner);
        m->bShowToUsers = shown;
        g_colMinions.Add(m, u'#' + guid);
    }
    FakeKeyedList list{QStringLiteral("list"), nullptr};
};

TEST_F(PickerTest, LoadWithAllCharsAdmitsBySideAndKind) {
    struct Case {
        bool mine, others, characters, shown, hidden;
        QStringList keys;
    };
    // An entry needs both its side and its kind switched on. The second row has both sides but no
    // kind, the third all kinds but no side, and both give an empty list.
    const Case cases[] = {
        {false, false, false, false, false, {}},
        {true, true, false, false, false, {}},
        {false, false, true, true, true, {}},
        {true, true, true, false, false, {"P5", "P3"}},
        {true, false, true, true, true, {"P3", "MyShown", "MyHidden"}},
        {false, true, true, true, false, {"P5", "DMShown"}},
        {true, true, false, true, false, {"MyShown", "DMShown"}},
        {true, true, false, false, true, {"MyHidden", "TheirHidden"}},
    };
    for (const Case& c : cases) {
        // A new list for each row keeps entries of earlier rows out of the comparison.
        FakeKeyedList fresh(QStringLiteral("fresh"), nullptr);
        GlobalFunctions::LoadWithAllChars(fresh, c.mine, c.others, c.characters, c.shown, c.hidden);
        EXPECT_EQ(fresh.Keys(), c.keys) << c.keys.join(u',').toStdString();
    }
}

TEST_F(PickerTest, LoadWithAllCharsOldTakesOneSideWithItsShownMinions) {
    GlobalFunctions::LoadWithAllChars_OLD(list, true, true);
    EXPECT_EQ(list.Keys(), (QStringList{"P3", "MyShown"}));
    GlobalFunctions::LoadWithAllChars_OLD(list, false, true); // appended, never cleared
    EXPECT_EQ(list.Keys(), (QStringList{"P3", "MyShown", "P5", "DMShown"}));
    FakeKeyedList noMinions(QStringLiteral("n"), nullptr);
    GlobalFunctions::LoadWithAllChars_OLD(noMinions, false, false);
    EXPECT_EQ(noMinions.Keys(), QStringList{QStringLiteral("P5")});
    EXPECT_EQ(list.Texts()[0], QStringLiteral("Mine"));
}

TEST_F(PickerTest, BeforeNumberingTheLocalPlayerIsMine) {
    g_colPlayers.Clear();
    g_colMinions.Clear();
    // With number 0 on both the session and the player, the comparison of owner and own number
    // still holds.
    g_nMyPlayerNumber = 0;
    PlayerWith(0, {Character(QStringLiteral("Local"), QStringLiteral("L"), 0)});
    GlobalFunctions::LoadWithAllChars_OLD(list, true, false);
    EXPECT_EQ(list.Keys(), QStringList{QStringLiteral("L")});
}

TEST_F(PickerTest, LoadWithAllPlayersClearsAndListsEveryoneButMe) {
    list.AddItemWithKey(QStringLiteral("stale"), QStringLiteral("99"));
    GlobalFunctions::LoadWithAllPlayers(list);
    EXPECT_EQ(list.Keys(), QStringList{QStringLiteral("5")});
    EXPECT_EQ(list.Texts(), QStringList{QStringLiteral(" 5.)  Player5")});

    // With only myself left, the entry from the previous fill must go and nothing may replace it.
    g_colPlayers.Clear();
    PlayerWith(3, {});
    GlobalFunctions::LoadWithAllPlayers(list);
    EXPECT_TRUE(list.entries.empty());
}

} // namespace
