/*
 * Works out numbers and texts for the battle map: window and token placement, hit tests on
 * drawings, labels and border widths. The functions keep no state between calls and change nothing
 * of the caller's, so they can be called in whatever order suits. An empty optional or a null
 * shape is the answer when there is nothing to apply. Only the hit test is layered: ShapeAt asks
 * HitsShape about one drawing after another.
 */
#include "battlemap/bmrules.h"

#include "platform/basic.h"
#include "platform/teskutility.h"
#include "platform/typednumber.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace veld::bm {
namespace {
int RoundEven(double value) {
    return static_cast<int>(vb::BankersRound(value));
}
} // namespace

// One side at or below its threshold raises both to their minimum: 5515 x 9000 becomes 7515 x
// 9000, while 5516 x 1546 stays as it is.
TwipSize MinimumWindowSize(int w, int h) {
    if (w <= 5515 || h <= 1545)
        return {std::max(7515, w), std::max(4000, h)};
    return {w, h};
}

// Two columns, filled left to right: with a frame 3000 wide, even n sits at 582 and odd n 1400
// further right.
TwipPoint WaitingTokenPlace(int frameWidth, int labelHeight, int n) {
    const double w = frameWidth;
    const int step = RoundEven((3 * w / 4 - 218) - (w / 4 - 218) - 100);
    const int firstLeft = RoundEven(w / 4 - 218 + 50);
    const int rowGap = labelHeight + firstLeft - 150;
    return {firstLeft + (n % 2) * step, rowGap + 300 + (n / 2) * (kWaitingTokenSide + rowGap)};
}

TwipSpan WaitingLabelSpan(int frameWidth, int n, int count) {
    // An even n that is the last has no right-hand neighbour, so its label may take the whole
    // width.
    const bool shared = n % 2 == 1 || n + 1 < count;
    if (!shared)
        return {0, frameWidth};
    const int half = RoundEven(frameWidth / 2.0);
    constexpr int gap = 15; // a pixel each side of the middle
    return n % 2 == 0 ? TwipSpan{0, half - gap} : TwipSpan{half + gap, frameWidth};
}

// Empty means either no move is needed or the picture is under two feet wide or high.
std::optional<TwipPoint> KeepInside(std::int32_t x, std::int32_t y, std::int32_t foot,
                                    double pictureW, double pictureH) {
    if (foot <= 0 || pictureW < 2.0 * foot || pictureH < 2.0 * foot)
        return std::nullopt;
    bool moved = false;
    auto fix = [&](std::int32_t& c, double extent) {
        if (extent < c + foot) {
            // With foot 218 and extent 1000, 782 stays but 783 goes back to 564. The lower bound
            // is tested afterwards, so it wins on a small picture.
            c = RoundEven(extent - 2.0 * foot);
            moved = true;
        }
        if (c < foot) {
            c = foot;
            moved = true;
        }
    };
    fix(x, pictureW);
    fix(y, pictureH);
    if (!moved)
        return std::nullopt;
    return TwipPoint{x, y};
}

QString TokenLabel(const QString& name, std::int32_t hp, std::int32_t maxHp, bool isMinion,
                   bool viewerMayKnow, bool onMap) {
    if (isMinion || !viewerMayKnow || !onMap)
        return name;
    return name + u' ' + QString::number(hp) + u'/' + QString::number(maxHp);
}

std::optional<double> ScaleFromBox(const QString& text) {
    const std::optional<double> typed = ReadTypedNumber(text);
    if (!typed)
        return std::nullopt;
    const double value = *typed;
    if (value < kScaleMin || value > kScaleMax)
        return std::nullopt;
    return value;
}

bool HitsShape(const clsBMShape& s, double x, double y) {
    // For all types but a line, X2 and Y2 are a size, not a corner.
    const double w = s.m_nX2;
    const double h = s.m_nY2;
    auto inside = [&](double left, double top, double width, double height) {
        return left <= x && x <= left + width && top <= y && y <= top + height;
    };
    switch (s.m_nType) {
    case kRectangle:
    case kOval:
    case kRoundRect:
        return inside(s.m_nX1, s.m_nY1, w, h);
    case kSquare:
    case kRoundSquare:
        if (w >= h)
            return inside(s.m_nX1 + (w - h) / 2, s.m_nY1, h, h);
        // The square is centred in its box, as it is painted.
        return inside(s.m_nX1, s.m_nY1 + (h - w) / 2, w, w);
    case kCircle:
        return TeskUtility::Distance(s.m_nX1 + w / 2, s.m_nY1 + h / 2, x, y) <= std::min(w, h) / 2;
    case kLine:
        // A line is hit only near its midpoint, not along its length.
        return TeskUtility::Distance((s.m_nX1 + s.m_nX2) / 2, (s.m_nY1 + s.m_nY2) / 2, x, y) < 100;
    default:
        return false;
    }
}

clsBMShapes::Shape ShapeAt(const clsBMShapes& shapes, double x, double y) {
    for (const clsBMShapes::Shape& shape : shapes.Col())
        if (HitsShape(*shape, x, y))
            return shape;
    return nullptr;
}

QString DistanceLabelText(std::int32_t tool, PointF anchor, PointF p, std::int32_t foot) {
    const QLocale locale;
    if (tool == kCircle || tool == kOval) {
        // The smaller side gives the diameter: 2180 by 4360 with foot 218 reads 5.0.
        const double n = std::min(std::abs(p.y - anchor.y), std::abs(p.x - anchor.x)) / foot / 2;
        return QStringLiteral("Radius ") + locale.toString(n, 'f', 1) + QStringLiteral(" ft.");
    }
    const double n = TeskUtility::Distance(anchor.x, anchor.y, p.x, p.y) / foot;
    return locale.toString(n, 'f', 1) + QStringLiteral(" ft.");
}

PointF DistanceLabelPlace(PointF pointer, SizeF label, SizeF view) {
    // The inner max keeps the clamp's bounds in order when the label is larger than the view.
    const double left = std::clamp(pointer.x + 50, 0.0, std::max(0.0, view.w - label.w));
    const double top = std::clamp(pointer.y - label.h - 50, 0.0, std::max(0.0, view.h - label.h));
    return {left, top};
}

int ViewBorderWidth(std::int32_t width, double worldW, double viewWorldW) {
    // Showing a third of the world's width triples the border.
    const double grown = viewWorldW > 0 ? worldW / viewWorldW * width : width;
    // A width from a peer or a file can be anything; a border wider than any
    // view only costs painting time.
    return static_cast<int>(std::clamp(vb::BankersRound(grown), 1.0, 2000.0));
}

} // namespace veld::bm
