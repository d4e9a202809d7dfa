// The fog editor's round brush and block size on a map's fog grid.
#include "combatmap/clscm_map.h"
#include "combatmap/cmfogbrush.h"
#include "platform/errors.h"

#include <gtest/gtest.h>
#include <set>

using namespace veld::cm;

namespace {

clsCM_Map ClearMap() {
    clsCM_Map map;
    map.SetMapSize(kPinnedWorldWidth, kPinnedWorldHeight); // 29 x 23 blocks, all clear
    return map;
}

// FOW is true for a clear block, so the set holds the blocks where it is false. Width() and
// Height() are the highest indexes, not counts, which is why both loops include them.
std::set<std::pair<int, int>> Fogged(const clsCM_Map& map) {
    std::set<std::pair<int, int>> out;
    for (int x = 0; x <= map.Width(); ++x)
        for (int y = 0; y <= map.Height(); ++y)
            if (!map.FOW(x, y))
                out.emplace(x, y);
    return out;
}

} // namespace

// The size is 30 * view / picture before rounding: 600 and 50 give 2.5, which becomes 2, and 1200
// and 60 give 1.5, also 2. 2400 and 40 give 0.5 and so 0, and a picture of 0 gives 0 too.
TEST(FogBlockSize, ScalesThirtyPicturePixelsToTheViewAndRoundsHalvesToEven) {
    struct Case {
        int picture, view, expected;
    } cases[] = {{831, 831, 30}, {831, 1662, 60}, {600, 300, 15}, {600, 50, 2},
                 {1200, 60, 2},  {2400, 40, 0},   {2400, 120, 2}, {0, 300, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FogBlockSize(c.picture, c.view), c.expected) << c.picture << " " << c.view;
}

// Block 5 spans 150 to 180, so its centre is at 165. From 180, 165 the centres of blocks 5 and 6
// are both 15 away and get painted; from 180, 180 the four nearest are about 21 away, out of reach
// of brush 1.
TEST(FogBrush, PaintsTheBlocksWhoseCentresLieWithinTheBrush) {
    struct Case {
        const char* what;
        int x, y, brush;
        size_t count;
    } cases[] = {
        {"brush 1 at a block's centre", 165, 165, 1, 1},
        {"brush 1 on the middle of an edge", 180, 165, 1, 2},
        {"brush 1 on a corner of four blocks", 180, 180, 1, 0},
        {"brush 3 at a block's centre", 165, 165, 3, 9},
    };
    for (const Case& c : cases) {
        clsCM_Map map = ClearMap();
        const auto changed = PaintFogBrush(map, c.x, c.y, c.brush, 30, 30, false);
        EXPECT_EQ(changed.size(), c.count) << c.what;
        EXPECT_EQ(Fogged(map).size(), c.count) << c.what;
    }
    clsCM_Map map = ClearMap();
    PaintFogBrush(map, 165, 165, 3, 30, 30, false);
    std::set<std::pair<int, int>> expected;
    for (int x = 4; x <= 6; ++x)
        for (int y = 4; y <= 6; ++y)
            expected.emplace(x, y);
    EXPECT_EQ(Fogged(map), expected);
}

TEST(FogBrush, ALargeBrushPaintsItsWholeCircleAndStopsAtTheGridsEdges) {
    clsCM_Map map = ClearMap();
    // Brush 10 on 30-pixel blocks reaches 200 pixels: past an 11 x 11 window.
    PaintFogBrush(map, 435, 345, 10, 30, 30, false);
    // 435, 345 is the centre of block 14, 11. Six blocks are 180 pixels, within the 200; seven are
    // 210, beyond it.
    EXPECT_FALSE(map.FOW(14 + 6, 11)); // six blocks right of the centre block
    EXPECT_TRUE(map.FOW(14 + 7, 11));
    clsCM_Map corner = ClearMap();
    const auto changed = PaintFogBrush(corner, 5, 5, 10, 30, 30, false);
    for (const QPoint& p : changed) {
        EXPECT_GE(p.x(), 0);
        EXPECT_GE(p.y(), 0);
    }
    EXPECT_FALSE(corner.FOW(0, 0));
}

TEST(FogBrush, ABlockSizeOfZeroPaintsNothingAndRaises) {
    clsCM_Map map = ClearMap();
    EXPECT_THROW(PaintFogBrush(map, 10, 10, 3, 0, 30, false), veld::VeldError);
    EXPECT_TRUE(Fogged(map).empty());
}

TEST(FogGrid, CopyKeepsToTheTargetsOwnBoundsAndFillSetsEveryCell) {
    clsCM_Map small;
    small.SetMapSize(300, 300); // bounds 10 x 10
    clsCM_Map big = ClearMap();
    SetAllFog(big, false);
    EXPECT_EQ(Fogged(big).size(), 29u * 23u);
    // The source comes first and the target second. Only the 11 x 11 cells that the small grid has
    // are written.
    CopyFogGrid(big, small);
    EXPECT_EQ(Fogged(small).size(), 11u * 11u);
    SetAllFog(small, true);
    CopyFogGrid(small, big);
    EXPECT_TRUE(big.FOW(10, 10));
    // The small grid ends at index 10, so this cell of the larger target keeps the fog it had.
    EXPECT_FALSE(big.FOW(11, 11));
}
