// The combat map model without a window: keyed tokens, hit testing, the fog
// grid's sizing and bounds, the status properties.
#include "combatmap/clscm_map.h"
#include "tests/support/qtprinters.h"
#include "tests/support/raised.h"

#include <gtest/gtest.h>

namespace {

// A covers 10 to 40 on both axes and B 30 to 60, so they overlap between 30 and 40. The hit tests
// below depend on A being added first.
clsCM_Map TwoTokens() {
    clsCM_Map map;
    map.Update("A", 10, 10, 30, 30);
    map.Update("B", 30, 30, 30, 30);
    return map;
}

} // namespace

// A point on a border misses: 10, 10 is A's corner and 60, 45 lies on B's right edge, and both
// find nothing. In the overlap the order of adding decides, so 39, 39 gives A although B covers it
// too.
TEST(CombatMapModel, HitTestIsStrictlyInsideAndTheFirstAddedWins) {
    const clsCM_Map map = TwoTokens();
    struct Case {
        int x, y;
        const char* expected; // "" for none
    } cases[] = {
        {10, 10, ""},  {11, 11, "A"}, {40, 20, ""},  {39, 39, "A"}, // overlap: A was added first
        {31, 31, "A"}, {41, 41, "B"}, {59, 59, "B"}, {60, 45, ""},  {45, 60, ""},
    };
    for (const Case& c : cases) {
        const clsCM_Item* hit = map.GetMapItemAt(c.x, c.y);
        EXPECT_EQ(hit ? hit->GUID() : QString(), QString::fromLatin1(c.expected))
            << c.x << "," << c.y;
    }
}

// The filter is applied during the search, not to its result: at 39, 39 A is refused and the
// search goes on to B. Where A is the only token under the point, the answer is nullptr.
TEST(CombatMapModel, AHitTestWithAFilterSkipsTheTokensItRefuses) {
    const clsCM_Map map = TwoTokens();
    const auto onlyB = [](const clsCM_Item& item) { return item.GUID() == "B"; };
    EXPECT_EQ(map.GetMapItemAt(39, 39, onlyB)->GUID(), "B") << "under A in the overlap";
    EXPECT_EQ(map.GetMapItemAt(11, 11, onlyB), nullptr) << "A alone";
}

TEST(CombatMapModel, FindComparesWholeTextWithCase) {
    clsCM_Map empty;
    EXPECT_EQ(empty.Find("A"), nullptr);
    const clsCM_Map map = TwoTokens();
    EXPECT_NE(map.Find("A"), nullptr);
    EXPECT_EQ(map.Find("a"), nullptr);
    EXPECT_EQ(map.Find("A "), nullptr);
}

// Update looks the token up by its key. A known key gets a new place and size but keeps its
// status; an unknown key is added at the end with status 0.
TEST(CombatMapModel, UpdateMovesAnExistingTokenKeepingItsStatusAndAppendsANewOneNormal) {
    clsCM_Map map = TwoTokens();
    map.Find("A")->SetStatus(9);
    map.Update("A", 100, 200, 40, 50);
    const clsCM_Item* a = map.Find("A");
    EXPECT_EQ((std::vector<int>{a->X(), a->Y(), a->Width(), a->Height(), a->Status()}),
              (std::vector<int>{100, 200, 40, 50, 9}));
    map.Update("C", 1, 2, 3, 4);
    ASSERT_EQ(map.Col().Count(), 3);
    // KeyAt counts from 1, so 3 is the last of three tokens.
    EXPECT_EQ(map.Col().KeyAt(3), "C");
    EXPECT_EQ(map.Find("C")->Status(), 0);
}

TEST(CombatMapModel, RemovingAnUnknownTokenChangesNothing) {
    clsCM_Map map = TwoTokens();
    map.Remove("X");
    EXPECT_EQ(map.Col().Count(), 2);
    map.Remove("A");
    EXPECT_EQ(map.Col().Count(), 1);
    map.RemoveAll();
    EXPECT_EQ(map.Col().Count(), 0);
}

// A bound is the size divided by 30, with halves rounded to even: 45 gives 1.5 and so 2, 75 gives
// 2.5 and also 2. The grid has one column more than the bound, so even a bound of 0 leaves one
// cell.
TEST(CombatMapModel, FirstSizingClearsAndFixesTheBoundsReSizingFogsAndKeepsThem) {
    struct Case {
        int w, h, width, height;
    } firsts[] = {{0, 0, 0, 0}, {14, 14, 0, 0}, {45, 75, 2, 2}, {831, 665, 28, 22}};
    for (const Case& c : firsts) {
        clsCM_Map map;
        map.SetMapSize(c.w, c.h);
        EXPECT_EQ(map.Width(), c.width) << c.w;
        EXPECT_EQ(map.Height(), c.height) << c.h;
        EXPECT_EQ(map.GridColumns(), c.width + 1);
        EXPECT_TRUE(map.FOW(c.width, c.height));
    }
    clsCM_Map map;
    map.SetMapSize(14, 14);
    map.SetMapSize(831, 665); // still a first sizing: the bounds were 0
    EXPECT_EQ(map.Width(), 28);
    // With bounds already set, a new size replaces only the grid: 900 / 30 = 30 gives 31 columns
    // and rows, all fogged, while Width() and Height() stay at 28 and 22. Cell 30, 30 can still be
    // read, so FOW checks against the grid and not against the bounds.
    map.SetMapSize(900, 900);
    EXPECT_EQ(map.Width(), 28);
    EXPECT_EQ(map.Height(), 22);
    EXPECT_EQ(map.GridColumns(), 31);
    EXPECT_EQ(map.GridRows(), 31);
    EXPECT_FALSE(map.FOW(30, 30));
    EXPECT_FALSE(map.FOW(0, 0));
}

// Both axes are checked, each with its own letter in the message, and the maximum named is the
// last valid index. Writing is checked like reading, and 28, 22 is the last cell that can be
// written.
TEST(CombatMapModel, ReadingACellOutsideTheGridNamesTheIndexAndTheBound) {
    clsCM_Map map;
    map.SetMapSize(831, 665);
    try {
        map.FOW(29, 0);
        FAIL() << "no error";
    } catch (const veld::VeldError& e) {
        EXPECT_EQ(e.number(), -1);
        EXPECT_EQ(e.description(), "nX was <29> when <28> was the max value.");
        EXPECT_EQ(e.source(), "Veldmoran.clsCM_Map.FOW");
    }
    try {
        map.FOW(0, 23);
        FAIL() << "no error";
    } catch (const veld::VeldError& e) {
        EXPECT_EQ(e.description(), "nY was <23> when <22> was the max value.");
    }
    EXPECT_TRUE(Raised([&] { map.FOW(-1, 0); }));
    EXPECT_TRUE(Raised([&] { map.SetFOW(29, 0, false); }));
    map.SetFOW(28, 22, false);
    EXPECT_FALSE(map.FOW(28, 22));
}

// All the statuses share one number: combat status 2 is stored as 3 and state 3 as 9, so setting
// one drops the other. Passing false raises error -1 and leaves the number alone, so a status is
// left only by switching another on.
TEST(CombatMapModel, AStatusIsOnlySwitchedOnAndOneReplacesTheOther) {
    clsCM_Item token;
    token.SetStatus_Combat(2, true);
    EXPECT_EQ(token.Status(), 3);
    EXPECT_TRUE(token.Status_Combat(2));
    token.SetStatus_State(3, true);
    EXPECT_EQ(token.Status(), 9);
    EXPECT_FALSE(token.Status_Combat(2));
    EXPECT_TRUE(token.Status_State(3));
    for (auto set : std::vector<std::function<void()>>{[&] { token.SetStatus_Normal(false); },
                                                       [&] { token.SetStatus_Combat(0, false); },
                                                       [&] { token.SetStatus_State(0, false); }}) {
        EXPECT_EQ(Raised(set), -1);
        EXPECT_EQ(token.Status(), 9);
    }
    token.SetStatus_Normal(true);
    EXPECT_TRUE(token.Status_Normal());
}

TEST(CombatMapModel, CopyKeepsEveryTokenInOrderWithItsStatus) {
    clsCM_Map map;
    map.SetMapSize(831, 665);
    map.SetMapName("Crypt");
    map.SetMapBitMapName("Map_Crypt.bmp");
    map.SetFOW(3, 4, false);
    // One normal status, one combat status and two states, so that a copy that reset or mixed up
    // statuses would show. Width and height also differ in each token, which would reveal a swap.
    const int statuses[] = {0, 3, 9, 10};
    for (int i = 0; i < 4; ++i) {
        map.Update(QStringLiteral("T%1").arg(i), i * 40, i * 20, 30 + i, 31 + i);
        map.Find(QStringLiteral("T%1").arg(i))->SetStatus(statuses[i]);
    }
    const auto copy = map.Copy();
    EXPECT_EQ(copy->Serialize(), map.Serialize());
    EXPECT_EQ(copy->Col().KeyAt(4), "T3");
    EXPECT_EQ(copy->Find("T2")->Status(), 9);
    EXPECT_FALSE(copy->FOW(3, 4));
}
