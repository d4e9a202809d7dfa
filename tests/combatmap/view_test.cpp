// The view transforms and the zoom and overview rules as pure functions.
#include "combatmap/cmview.h"

#include <gtest/gtest.h>

using namespace veld::cm;

namespace {

const CMExtent kHalf{QSize(1024, 1024), QSize(512, 512)};

} // namespace

TEST(ViewTransforms, RoundHalvesToEvenAndFillTheViewFromThePicture) {
    struct Case {
        bool toWorld;
        int in, out;
    } cases[] = {{true, 1, 2},  {false, 3, 2},   {false, 5, 2},
                 {false, 7, 4}, {false, -2, -1}, {false, 2048, 1024}};
    for (const Case& c : cases) {
        CMView view; // 0 width and height: the whole picture
        const QPoint p = c.toWorld ? MapToWorld(view, kHalf, {c.in, c.in})
                                   : WorldToMap(view, kHalf, {c.in, c.in});
        EXPECT_EQ(p, QPoint(c.out, c.out)) << c.in;
        EXPECT_EQ(view.nZoomWidth, 1024);
        EXPECT_EQ(view.nZoomHeight, 1024);
    }
}

TEST(ViewTransforms, AZoomedViewConvertsBothWaysAroundItsOrigin) {
    CMView view{100, 50, 200, 100};
    const CMExtent extent{QSize(831, 665), QSize(400, 200)};
    EXPECT_EQ(WorldToMap(view, extent, {100, 50}), QPoint(0, 0));
    EXPECT_EQ(WorldToMap(view, extent, {300, 150}), QPoint(400, 200));
    EXPECT_EQ(WorldToMap(view, extent, {90, 40}), QPoint(-20, -20));
    EXPECT_EQ(MapToWorld(view, extent, {200, 100}), QPoint(200, 100));
}

TEST(ZoomRectangle, WithoutTheOptionAtLeastThirtyFromTheAnchor) {
    const CMExtent extent{QSize(831, 665), QSize(831, 665)};
    struct Case {
        int x1, y1, x2, y2;
        ViewRect expected;
    } cases[] = {
        {100, 100, 103, 104, {100, 100, 130, 130}}, // rightwards, downwards: 30 x 30 at the anchor
        {100, 100, 200, 180, {100, 100, 200, 180}}, // large enough: kept
        {100,
         100,
         50,
         100,
         {50, 100, 130, 130}}, // leftwards: 30 beyond the anchor, whatever the width
        {100, 100, 100, 40, {100, 40, 130, 130}},   // upwards: 30 below the anchor
        {820, 650, 825, 660, {801, 635, 831, 665}}, // shifted back to end at the view's edge
        {-50, -50, 10, 10, {0, 0, 30, 30}},         // a drag leaving the box is clamped
    };
    for (const Case& c : cases) {
        CMView view;
        EXPECT_EQ(GetNewZoomCoordinates(view, extent, c.x1, c.y1, c.x2, c.y2, false), c.expected)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST(ZoomRectangle, WithTheOptionTheBoxProportionsAndOneFactor) {
    const CMExtent wide{QSize(800, 800), QSize(800, 400)};
    CMView view;
    // A tiny rightwards drag becomes exactly 30 world pixels wide; its height
    // follows the box's proportions and grows by the same factor.
    EXPECT_EQ(GetNewZoomCoordinates(view, wide, 100, 100, 105, 101, true),
              (ViewRect{100, 100, 130, 106}));
    // 60 wide already: kept, half as high in world pixels as the box is.
    EXPECT_EQ(GetNewZoomCoordinates(view, wide, 100, 100, 160, 101, true),
              (ViewRect{100, 100, 160, 115}));
    // A box higher than wide: under 30 wide but tall enough grows by the same factor.
    const CMExtent tall{QSize(800, 800), QSize(400, 800)};
    CMView tallView;
    const ViewRect r = GetNewZoomCoordinates(tallView, tall, 100, 100, 110, 100, true);
    EXPECT_EQ(r.right - r.left, 15); // 30 world pixels at half scale
    EXPECT_EQ(r.bottom - r.top, 60); // twice as high, as the box
}

TEST(ZoomRectangle, ZoomingInAndOutRestoresTheWholePicture) {
    const CMExtent extent{QSize(831, 665), QSize(400, 300)};
    CMView view;
    const ViewRect r = GetNewZoomCoordinates(view, extent, 100, 100, 200, 200, false);
    ApplyZoomRectangle(view, extent, r);
    EXPECT_FALSE(IsWholePicture(view, extent.picture));
    EXPECT_EQ(view.nZoomX, 208);
    EXPECT_EQ(view.nZoomWidth, 208);
    view = CMView{};
    FillViewSize(view, extent.picture);
    EXPECT_TRUE(IsWholePicture(view, extent.picture));
}

TEST(Overview, AClickCentresTheViewAndKeepsItInsideThePicture) {
    const QSize picture(1000, 800), overview(100, 80);
    struct Case {
        double x, y;
        int left, top;
    } cases[] = {{50, 40, 400, 320}, {99, 79, 800, 640}, {1, 1, 0, 0}};
    for (const Case& c : cases) {
        CMView view{0, 0, 200, 160};
        PanFromOverview(view, picture, overview, c.x, c.y);
        EXPECT_EQ(view.nZoomX, c.left) << c.x;
        EXPECT_EQ(view.nZoomY, c.top) << c.y;
        EXPECT_EQ(view.nZoomWidth, 200);
    }
    CMView whole;
    PanFromOverview(whole, picture, overview, 70, 20);
    EXPECT_EQ(whole, (CMView{0, 0, 1000, 800}));
}

TEST(Overview, TheOutlineIsHiddenForTheWholePictureAndNeverUnderThirty) {
    const QSize picture(1000, 800), overview(200, 160);
    EXPECT_FALSE(OverviewOutline(CMView{0, 0, 1000, 800}, picture, overview));
    EXPECT_EQ(OverviewOutline(CMView{500, 400, 500, 400}, picture, overview),
              QRect(100, 80, 100, 80));
    EXPECT_EQ(OverviewOutline(CMView{10, 10, 30, 30}, picture, overview), QRect(2, 2, 30, 30));
}
