#pragma once
// The battle map's small rules, free of any window: the window's minimum size,
// the layout of the waiting tokens, the keep-inside pass, token labels, the
// scale box, picking a drawing and the distance label.

#include "battlemap/bmview.h"
#include "battlemap/clsbmshape.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace veld::bm {

// Token conditions: the overlay picture's file name.
inline const QString kNormal = QStringLiteral("BM_Token_Normal.bmp");
inline const QString kFight = QStringLiteral("BM_Token_Fight.bmp");
inline const QString kRanged = QStringLiteral("BM_Token_Ranged.bmp");
inline const QString kCasting = QStringLiteral("BM_Token_Casting.bmp");
inline const QString kSleep = QStringLiteral("BM_Token_Sleep.bmp");
inline const QString kDead = QStringLiteral("BM_Token_Dead.bmp");
inline const QString kStateUnUsed = QStringLiteral("UnUsed");
inline const QString kStateNormal = QStringLiteral("Normal");
inline const QString kNoChange = QStringLiteral("<NoChange>");

// The scale's default: half the 435-twip token template, halves to even.
inline constexpr std::int32_t kDefaultScale = 218;
inline constexpr std::int32_t kScaleMin = 10;
inline constexpr std::int32_t kScaleMax = 10000;
// A waiting token's side in the "Players" frame, in twips.
inline constexpr int kWaitingTokenSide = 436;

// The window's size after a resize to (w, h) twips: too small on either axis
// gives at least 7515 x 4000.
struct TwipSize {
    int w = 0;
    int h = 0;
    bool operator==(const TwipSize&) const = default;
};
TwipSize MinimumWindowSize(int w, int h);

// Where the n-th waiting token (from 0) stands in a frame of that width, with
// labels of that height: two columns.
struct TwipPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TwipPoint&) const = default;
};
TwipPoint WaitingTokenPlace(int frameWidth, int labelHeight, int n);
// The stretch of the frame the label of the n-th of `count` waiting tokens
// keeps within: its half of the frame, a small gap from the middle, when
// another token shares its row; the whole frame when it stands alone. So long
// names never run into each other or out of the frame.
struct TwipSpan {
    int left = 0;
    int right = 0;
    bool operator==(const TwipSpan&) const = default;
};
TwipSpan WaitingLabelSpan(int frameWidth, int n, int count);

// The keep-inside pass for one token on the map: the corrected centre, or
// nothing when it may stay. A picture less than two feet across (or none) has
// no place that satisfies both bounds: nothing is corrected then.
std::optional<TwipPoint> KeepInside(std::int32_t x, std::int32_t y, std::int32_t foot,
                                    double pictureW, double pictureH);

// A token's label: a minion's name alone; a character's name with "hp/max"
// when the viewer may know them (its owner or the DM) and it stands on the map.
QString TokenLabel(const QString& name, std::int32_t hp, std::int32_t maxHp, bool isMinion,
                   bool viewerMayKnow, bool onMap);

// The scale box's text: the scale it asks for, or nothing when the text must be
// put back (no number, or outside 10..10000).
std::optional<double> ScaleFromBox(const QString& text);

// Does the world point hit the drawing? (Lines near their middle only.)
bool HitsShape(const clsBMShape& shape, double x, double y);
// The first drawing, in collection order, hit at the world point.
clsBMShapes::Shape ShapeAt(const clsBMShapes& shapes, double x, double y);

// The distance label while stretching with tool type from the anchor to p.
QString DistanceLabelText(std::int32_t tool, PointF anchor, PointF p, std::int32_t foot);
// Its top-left corner: 50 view units right of and above the pointer, inside the view.
PointF DistanceLabelPlace(PointF pointer, SizeF label, SizeF view);

// A drawing's border width on the view in pixels: its width grown as the view
// zooms in, from 1 to 2000.
int ViewBorderWidth(std::int32_t width, double worldW, double viewWorldW);

} // namespace veld::bm
