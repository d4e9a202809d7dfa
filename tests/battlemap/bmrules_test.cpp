// The battle map's small rules as tables.
#include "battlemap/bmrules.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

using namespace veld::bm;

// The size that triggers growth is lower than the size grown to: 6000 by 3000 stays, though under
// 7515 by 4000. Once one side is too small, both are raised to the minimum, so the height 3000
// becomes 4000 only beside the width 5000. A side already larger, such as 8000, is kept.
TEST(BattleMapWindowSize, TooSmallWindowsGrowToTheMinimum) {
    EXPECT_EQ(MinimumWindowSize(5000, 3000), (TwipSize{7515, 4000}));
    EXPECT_EQ(MinimumWindowSize(6000, 3000), (TwipSize{6000, 3000}));
    EXPECT_EQ(MinimumWindowSize(8000, 1500), (TwipSize{8000, 4000}));
}

// Even numbers go left and odd ones right, 590 apart, and each pair starts a row 658 further down.
// Number 4 is in the third row: 522 + 2 * 658 = 1838.
TEST(BattleMapWaitingTokens, TwoColumnsInTheFrame) {
    const TwipPoint expected[] = {{177, 522}, {767, 522}, {177, 1180}, {767, 1180}, {177, 1838}};
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(WaitingTokenPlace(1380, 195, n), expected[n]) << n;
}

// The count matters as well as the place: number 2 of 3 has its row to itself and gets the full
// 1380, while number 2 of 4 has a neighbour and gets 0 to 675.
TEST(BattleMapWaitingTokens, ALabelHasItsHalfOfTheFrameUnlessItsTokenStandsAlone) {
    const struct {
        int n, count;
        TwipSpan span;
    } cases[] = {
        {0, 1, {0, 1380}}, {0, 2, {0, 675}}, {1, 2, {705, 1380}},
        {2, 3, {0, 1380}}, {2, 4, {0, 675}}, {3, 4, {705, 1380}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaitingLabelSpan(1380, c.n, c.count), c.span) << c.n << " of " << c.count;
}

TEST(BattleMapKeepInside, TokensComeBackInsideThePicture) {
    const struct {
        int x, y;
        // Empty when the token may stay where it is, otherwise the corrected place. The two sides
        // differ: a token near the left or top goes to 218, one foot in, but one past the right or
        // bottom goes to 5000 - 2 * 218 = 4564.
        std::optional<TwipPoint> fixed;
    } cases[] = {
        {4900, 1000, TwipPoint{4564, 1000}}, // past the right edge: two feet inside
        {4782, 1000, std::nullopt},          // 4782 + 218 is not beyond 5000
        {100, 1000, TwipPoint{218, 1000}},   // less than a foot from the left edge
        {218, 1000, std::nullopt},           {1000, 100, TwipPoint{1000, 218}},
        {1000, 4990, TwipPoint{1000, 4564}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepInside(c.x, c.y, 218, 5000, 5000), c.fixed) << c.x << "," << c.y;
    // No picture, or one under two feet across: nothing to correct toward.
    EXPECT_EQ(KeepInside(100, 100, 218, 0, 0), std::nullopt);
    // Two feet are 436, so correcting from the far edge of a picture 400 wide would give -36,
    // outside it again.
    EXPECT_EQ(KeepInside(100, 100, 218, 400, 5000), std::nullopt);
}

// The hit points appear only with the flags false, true, true. Each of the other three rows turns
// one flag and gets the bare name.
TEST(BattleMapLabels, HitPointsOnlyForOwnerOrDMOnTheMap) {
    EXPECT_EQ(TokenLabel("Bob", 5, 9, false, true, true), "Bob 5/9");
    EXPECT_EQ(TokenLabel("Bob", 5, 9, false, true, false), "Bob");
    EXPECT_EQ(TokenLabel("Bob", 5, 9, false, false, true), "Bob");
    EXPECT_EQ(TokenLabel("Orc", 5, 9, true, true, true), "Orc");
}

// Both limits belong to the range, and text that is no number, the empty box included, gives no
// scale instead of 0.
TEST(BattleMapScaleBox, OnlyNumbersFrom10To10000Pass) {
    const struct {
        const char* text;
        std::optional<double> scale;
    } cases[] = {{"abc", std::nullopt}, {"9.5", std::nullopt}, {"10001", std::nullopt},
                 {"0", std::nullopt},   {"", std::nullopt},    {"10", 10.0},
                 {"10000", 10000.0},    {"250.5", 250.5}};
    for (const auto& c : cases)
        EXPECT_EQ(ScaleFromBox(QString::fromLatin1(c.text)), c.scale) << c.text;
}

namespace {
// Builds a drawing from the fields that picking is tested on. For a line x2 and y2 are the far
// end, for the other kinds a width and a height.
clsBMShape Shape(int type, double x1, double y1, double x2, double y2) {
    clsBMShape s;
    s.m_nType = type;
    s.m_nX1 = x1;
    s.m_nY1 = y1;
    s.m_nX2 = x2;
    s.m_nY2 = y2;
    return s;
}
} // namespace

// Squares and circles take the shorter side and sit in the middle of their box. In a box 300 by
// 100 the square runs from x = 100 to 200, and the circle has radius 50 around (150, 50). A line
// is hit near its middle only: (990, 0) lies on it but 490 from the middle, and misses.
TEST(BattleMapPicking, EachKindIsHitInItsOwnArea) {
    const struct {
        clsBMShape shape;
        double x, y;
        bool hit;
        const char* why;
    } cases[] = {
        {Shape(kRectangle, 100, 100, 300, 100), 400, 200, true, "box corner, inclusive"},
        {Shape(kOval, 100, 100, 300, 100), 101, 101, true, "an oval is hit in its whole box"},
        {Shape(kSquare, 0, 0, 300, 100), 99, 50, false, "left of the centred square"},
        {Shape(kSquare, 0, 0, 300, 100), 100, 50, true, "the square's left edge"},
        {Shape(kRoundSquare, 0, 0, 100, 300), 50, 201, false, "below the centred square"},
        {Shape(kCircle, 0, 0, 300, 100), 150, 100, true, "50 from the centre"},
        {Shape(kCircle, 0, 0, 300, 100), 201, 50, false, "51 from the centre"},
        {Shape(kLine, 0, 0, 1000, 0), 500, 99, true, "near the middle"},
        {Shape(kLine, 0, 0, 1000, 0), 990, 0, false, "near an end"},
        {Shape(kSelectTool, 0, 0, 1000, 1000), 5, 5, false, "no drawing of type 7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitsShape(c.shape, c.x, c.y), c.hit) << c.why;
}

// The rectangles overlap from 50 to 100, so (75, 75) lies in both and the order of adding decides.
// The comparison is between pointers, so an equal copy would not pass.
TEST(BattleMapPicking, TheDrawingAddedFirstWins) {
    clsBMShapes shapes;
    auto first = std::make_shared<clsBMShape>(Shape(kRectangle, 0, 0, 100, 100));
    auto second = std::make_shared<clsBMShape>(Shape(kRectangle, 50, 50, 100, 100));
    shapes.Add(first);
    shapes.Add(second);
    EXPECT_EQ(ShapeAt(shapes, 75, 75), first);
    EXPECT_EQ(ShapeAt(shapes, 140, 140), second);
    EXPECT_EQ(ShapeAt(shapes, 500, 500), nullptr);
}

// The last argument is the length of one foot. A circle's radius is half the shorter side, 100 / 2
// / 10 = 5.0; a rectangle shows its diagonal, 50 / 10 = 5.0.
TEST(BattleMapDistanceLabel, FeetOrRadiusWithOneDecimal) {
    EXPECT_EQ(DistanceLabelText(kCircle, {0, 0}, {300, 100}, 10), "Radius 5.0 ft.");
    EXPECT_EQ(DistanceLabelText(kRectangle, {0, 0}, {30, 40}, 10), "5.0 ft.");
    EXPECT_EQ(DistanceLabelText(kLine, {0, 0}, {218, 0}, 218), "1.0 ft.");
    // Kept inside the view near its right and bottom edges.
    EXPECT_EQ(DistanceLabelPlace({7000, 5000}, {600, 300}, {7200, 5400}), (PointF{6600, 4650}));
    // The label goes 50 to the right of the point and 50 above it: x = 10 + 50 = 60, and y = 10 -
    // 300 - 50 = -340, which stops at 0. In the row above, x = 7050 stops at 7200 - 600 = 6600.
    EXPECT_EQ(DistanceLabelPlace({10, 10}, {600, 300}, {7200, 5400}), (PointF{60, 0}));
}

// The width is multiplied by view size over visible size, 3 * 9600 / 4800 = 6, and a width of 0
// still gives a border of 1.
TEST(BattleMapBorders, WidthGrowsWithTheZoom) {
    EXPECT_EQ(ViewBorderWidth(3, 9600, 9600), 3);
    EXPECT_EQ(ViewBorderWidth(3, 9600, 4800), 6);
    EXPECT_EQ(ViewBorderWidth(0, 9600, 9600), 1);
}

namespace {} // namespace
