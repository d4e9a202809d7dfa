// The canvas geometry: conversions, hit tests, zoom, centring and the scale line.
#include "overland/overlandview.h"

#include <gtest/gtest.h>

namespace {

using overland::View;

// A picture 7,200 x 4,800 twips shown whole on a canvas of the same size.
View WholePicture() {
    // No view rectangle is set, which stands for the whole picture. One canvas twip is then one
    // world unit, so expected values can be read straight from the test points.
    View v;
    v.Ws = 7200;
    v.Hs = 4800;
    v.Wc = 7200;
    v.Hc = 4800;
    return v;
}

TEST(OverlandView, TheScaleLineStandsForOneDayWholeAndHalfADayZoomedToHalfTheWidth) {
    View v = WholePicture();
    // Shown whole, the 720 twips of the scale line cover 720 world units, which is one day of that
    // length. At half the view width they cover 360, half a day.
    EXPECT_DOUBLE_EQ(v.DaysAlongScaleLine(720), 1.0);
    v.nViewW = 3600;
    v.nViewH = 2400;
    EXPECT_DOUBLE_EQ(v.DaysAlongScaleLine(720), 0.5);
}

TEST(OverlandView, CalibratingWhileZoomedGivesTheAnswerBackAtThatViewAndScalesWithTheWhole) {
    View v = WholePicture();
    v.nViewX = 1000;
    v.nViewW = 1800;
    v.nViewH = 1200;
    // A view 1,800 wide on a 7,200 canvas enlarges four times, so the scale line covers 180 world
    // units. If that is three days, one day is 60. Over the whole picture the same line covers 720
    // units, or 12 days.
    const double len = v.LenEqualOneDayFor(3);
    EXPECT_DOUBLE_EQ(v.DaysAlongScaleLine(len), 3.0);
    View whole = WholePicture();
    EXPECT_DOUBLE_EQ(whole.DaysAlongScaleLine(len), 3.0 * 7200 / 1800);
}

TEST(OverlandView, ConversionsRoundHalvesToEven) {
    View v = WholePicture();
    v.Wc = 14400; // the canvas is twice the picture
    v.Hc = 9600;
    // Rounding halves upwards would give 3 for the first value; the second comes out as 4 either
    // way.
    EXPECT_EQ(v.MapPtToWorldPt({5, 7}), QPoint(2, 4)); // 2.5 -> 2, 3.5 -> 4
    EXPECT_EQ(v.WorldPtToMapPt({100, 50}), QPoint(200, 100));
}

struct GrabCase {
    QPoint press;
    bool grabs;
};

// The cases put the radius between 105, which still grabs, and about 106.07, the distance from the
// centre to a corner of the 150-unit marker. The corners of its square therefore do not grab.
class PartyGrab : public ::testing::TestWithParam<GrabCase> {};

TEST_P(PartyGrab, IsACircleRoundTheMarkersCentre) {
    // The marker at (1000, 1000) has its centre at (1075, 1075).
    EXPECT_EQ(View::GrabsParty(GetParam().press, 1000, 1000), GetParam().grabs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartyGrab,
    ::testing::Values(GrabCase{{1075, 1075}, true}, GrabCase{{1000, 1000}, false},
                      GrabCase{{1075, 970}, true}, GrabCase{{1075, 968}, false},
                      GrabCase{{1180, 1075}, true}, GrabCase{{1150, 1150}, false}));

TEST(OverlandView, APlaceIsHitInsideItsRectangleAndTheFirstInListOrderWins) {
    clsMap map;
    // Width and height are taken as given, negative ones included, which the "Up" place below
    // relies on.
    auto add = [&](const char* name, int x, int y, int w, int h) {
        auto item = std::make_unique<clsMapItem>();
        item->m_sName = QString::fromLatin1(name);
        item->m_nX = x;
        item->m_nY = y;
        item->m_nWidth = w;
        item->m_nHeight = h;
        map.Add(std::move(item));
    };
    add("A", 100, 100, 200, 200);
    add("B", 200, 200, 200, 200);
    add("Up", 1000, 1000, -300, -300); // dragged up and to the left
    // (250, 250) lies in both A, 100 to 300, and B, 200 to 400; A was added first.
    EXPECT_EQ(View::PlaceAt(map, {250, 250})->m_sName, QStringLiteral("A"));
    EXPECT_EQ(View::PlaceAt(map, {350, 350})->m_sName, QStringLiteral("B"));
    // With negative sizes the place reaches from 1000 back to 700, so a hit test has to put the
    // edges in order first.
    EXPECT_EQ(View::PlaceAt(map, {800, 800})->m_sName, QStringLiteral("Up"));
    EXPECT_EQ(View::PlaceAt(map, {50, 50}), nullptr);
}

TEST(OverlandView, ZoomIsRefusedBelowTenWorldUnitsAndTheViewStays) {
    View w = WholePicture();
    EXPECT_TRUE(w.ZoomTo({720, 480}, {2160, 1440}));
    // At one unit per twip the dragged corners become the view directly: 2160 - 720 = 1440 wide
    // and 1440 - 480 = 960 high.
    EXPECT_EQ(QRect(w.nViewX, w.nViewY, w.nViewW, w.nViewH), QRect(720, 480, 1440, 960));
    View tiny = WholePicture();
    tiny.Wc = 288; // ten world units are 0.4 canvas twips: the push-out rounds away
    tiny.Hc = 192;
    // Press and release are the same point, so the rectangle has no size of its own, and the
    // widening to ten units is lost in rounding.
    EXPECT_FALSE(tiny.ZoomTo({100, 100}, {100, 100}));
    EXPECT_EQ(tiny.nViewX, 0);
    EXPECT_EQ(tiny.nViewW, 7200);
}

TEST(OverlandView, CentringKeepsTheViewInsideThePicture) {
    View v = WholePicture();
    v.nViewW = 3600;
    v.nViewH = 2400;
    v.nViewX = 1000;
    v.nViewY = 1000;
    // The result tells whether the view moved. Centring exactly would put the origin below zero,
    // so both coordinates are held at 0.
    EXPECT_TRUE(v.CentreOn({100, 100})); // near the top left: origin 0
    EXPECT_EQ(QPoint(v.nViewX, v.nViewY), QPoint(0, 0));
    v.nViewX = 3000;
    v.nViewY = 2000;
    EXPECT_TRUE(v.CentreOn({7100, 4700})); // near the bottom right: the picture less the view
    // The largest origin is 7200 - 3600 = 3600 across and 4800 - 2400 = 2400 down.
    EXPECT_EQ(QPoint(v.nViewX, v.nViewY), QPoint(3600, 2400));
    View whole = WholePicture();
    EXPECT_FALSE(whole.CentreOn({3600, 2400})); // the whole picture: nothing to move
}

TEST(OverlandView, WithoutAPictureTheCanvasSizeStandsForTheWorld) {
    // Ws and Hs stay unset. With the canvas size in their place the conversion is one to one.
    View v;
    v.Wc = 3000;
    v.Hc = 2000;
    EXPECT_EQ(v.MapPtToWorldPt({1500, 1000}), QPoint(1500, 1000));
}

TEST(OverlandView, MeasuringNeedsAScale) {
    View v = WholePicture();
    // A day length of 0 means not calibrated, and the result is empty instead of a division by
    // zero. With 720 units to a day, 1,440 units are two days.
    EXPECT_FALSE(v.DaysBetween({0, 0}, {720, 0}, 0).has_value());
    EXPECT_DOUBLE_EQ(*v.DaysBetween({0, 0}, {1440, 0}, 720), 2.0);
}

} // namespace
