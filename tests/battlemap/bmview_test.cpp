// The view's numbers: zoom from the slider, the view size, the scroll ranges,
// the origin and the conversions between the view and the world.
#include "battlemap/bmview.h"

#include <gtest/gtest.h>

using namespace veld::bm;

// The scale has two parts. Up to 9 the zoom fits 11 - slider, and from 10 on it fits (41 - slider)
// / 32, so 26 gives 15 / 32 = 0.46875. Between 9 and 10 it drops from 2 to just under 1. A larger
// zoom shows more of the world.
TEST(BattleMapZoom, SliderValuesGiveTheirZoom) {
    const struct {
        int slider;
        double zoom;
    } cases[] = {{0, 11},       {1, 10},      {9, 2},       {10, 0.96875},
                 {26, 0.46875}, {35, 0.1875}, {40, 0.03125}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ZoomValue(c.slider), c.zoom) << "slider " << c.slider;
}

namespace {
// Sets the ranges last because they are worked out from the sizes and the slider; the scroll
// values keep their defaults for the tests to set.
ViewState State(double viewW, double viewH, double worldW, double worldH, int slider) {
    ViewState v;
    v.viewW = viewW;
    v.viewH = viewH;
    v.worldW = worldW;
    v.worldH = worldH;
    v.slider = slider;
    v.SetScrollRanges();
    return v;
}
} // namespace

// The bar maxima follow (world / view - 1) * 400, rounded: 20000 / 6200 gives 890. At slider 40
// that would be 39600, so it stops at 32767. When the whole picture fits, the ratio is 1 and the
// maximum 0.
TEST(BattleMapView, ViewSizeFollowsTheZoomAndStopsAtThePicture) {
    const struct {
        double viewW, viewH, worldW, worldH;
        int slider;
        double w, h;
        int hMax, vMax;
    } cases[] = {
        // About 1x: 0.96875 of the view's own size.
        {6400, 4800, 20000, 20000, 10, 6200, 4650, 890, 1320},
        // At 40 a thirty-second of it.
        {6400, 4800, 20000, 20000, 40, 200, 150, 32767, 32767},
        // At 0 eleven times it, limited to the whole picture on each axis.
        {6400, 4800, 20000, 20000, 0, 20000, 20000, 0, 0},
        // A picture narrower than the view: its whole width, the height still zooms.
        {6400, 4800, 3000, 20000, 10, 3000, 4650, 0, 1320},
    };
    for (const auto& c : cases) {
        const ViewState v = State(c.viewW, c.viewH, c.worldW, c.worldH, c.slider);
        EXPECT_DOUBLE_EQ(v.ViewSize().w, c.w) << "slider " << c.slider;
        EXPECT_DOUBLE_EQ(v.ViewSize().h, c.h) << "slider " << c.slider;
        EXPECT_EQ(v.hMax, c.hMax) << "slider " << c.slider;
        EXPECT_EQ(v.vMax, c.vMax) << "slider " << c.slider;
    }
}

TEST(BattleMapView, ScreenAndWorldAreInverseAndTheCornersMapToTheViewRectangle) {
    for (const int slider : {0, 5, 10, 20, 33, 40})
        for (const auto& [h, v] : {std::pair{0, 0}, std::pair{100, 50}, std::pair{-1, -1}}) {
            ViewState s = State(7200, 5400, 9600, 7200, slider);
            // -1 stands for the bar's maximum, which differs with each slider value. The other
            // values are limited to the range, because at slider 0 the whole picture shows and the
            // maximum is 0.
            s.hValue = h < 0 ? s.hMax : std::min(h, s.hMax);
            s.vValue = v < 0 ? s.vMax : std::min(v, s.vMax);
            const PointF o = s.Origin();
            const SizeF size = s.ViewSize();
            // The top left corner has to match exactly, while the far corner and the round trips
            // may differ by floating-point rounding.
            EXPECT_EQ(s.ScreenToWorld(0, 0), o);
            const PointF far = s.ScreenToWorld(s.viewW, s.viewH);
            EXPECT_NEAR(far.x, o.x + size.w, 1e-9);
            EXPECT_NEAR(far.y, o.y + size.h, 1e-9);
            for (const PointF p : {PointF{123, 456}, PointF{7000, 10}, PointF{3600, 2700}}) {
                const PointF w = s.ScreenToWorld(p.x, p.y);
                const PointF back = s.WorldToScreen(w.x, w.y);
                EXPECT_NEAR(back.x, p.x, 1e-9) << "slider " << slider;
                EXPECT_NEAR(back.y, p.y, 1e-9) << "slider " << slider;
            }
        }
}

// The view here is 7200 * 0.65625 = 4725 wide, so the origin at the right end is 9600 - 4725 =
// 4875, with nothing shown past the picture.
TEST(BattleMapView, ABarAtItsMaximumPutsTheViewEdgeOnThePictureEdge) {
    ViewState s = State(7200, 5400, 9600, 7200, 20);
    s.hValue = s.hMax;
    s.vValue = s.vMax;
    EXPECT_DOUBLE_EQ(s.Origin().x, 9600 - s.ViewSize().w);
    EXPECT_DOUBLE_EQ(s.Origin().y, 7200 - s.ViewSize().h);
}

TEST(BattleMapView, ScrollBarsFromAnOriginRoundTripAndAWholeAxisDisablesItsBar) {
    ViewState s = State(7200, 5400, 9600, 7200, 20);
    const SizeF size = s.ViewSize();
    s.SetScrollFromOrigin((9600 - size.w) / 2, 7200 - size.h);
    EXPECT_TRUE(s.hEnabled);
    EXPECT_EQ(s.hMax, 413);   // (9600 / 4725 - 1) * 400, rounded
    EXPECT_EQ(s.hValue, 206); // half of it: 206.5, halves to even
    EXPECT_EQ(s.vValue, s.vMax);
    // A bar holds whole numbers, so the origin comes back only to within a step. One step is 4875
    // / 413, about 11.8 twips; 206 instead of 206.5 puts it about 5.9 off.
    EXPECT_NEAR(s.Origin().x, (9600 - size.w) / 2, (9600 - size.w) / s.hMax);

    // At slider 10 the view could show 6975 across, more than the picture's 3000, so the
    // horizontal bar has nothing to scroll.
    ViewState whole = State(7200, 5400, 3000, 7200, 10);
    whole.hValue = 7;
    whole.SetScrollFromOrigin(0, 0);
    EXPECT_FALSE(whole.hEnabled);
    EXPECT_EQ(whole.hValue, 7) << "a disabled bar keeps its value";
    // With a maximum of 0 the origin cannot come from value / maximum. It has to be 0 even though
    // the value is still 7.
    EXPECT_EQ(whole.Origin().x, 0) << "its Max is 0";
}

// The press is scaled up to the world, half the view is taken off, and the result is held within
// the picture. The centre gives 5000 - 1000 = 4000; the bottom right corner gives 9000, held to
// 10000 - 2000 = 8000.
TEST(BattleMapMiniMap, APressCentresTheViewThereWithinThePicture) {
    const MiniMapRect mini{0, 0, 2000, 1500};
    const SizeF view{2000, 1000};
    const struct {
        double x, y;
        PointF origin;
    } cases[] = {
        {0, 0, {0, 0}},             // top left corner
        {2000, 1500, {8000, 5000}}, // bottom right corner: the picture's corner shows
        {1000, 750, {4000, 2500}},  // the centre
    };
    for (const auto& c : cases)
        EXPECT_EQ(MiniMapJumpOrigin(mini, 10000, 6000, view, c.x, c.y), c.origin);
    // The way back adds the mini map's own corner: 10 + 5000 / 10000 * 2000 = 1010 and 20 + 3000 /
    // 6000 * 1500 = 770.
    EXPECT_EQ(WorldToMiniMap({10, 20, 2000, 1500}, 10000, 6000, 5000, 3000), (PointF{1010, 770}));
}
