/*
 * Plain arithmetic that ties a stretched view box to the pixels of the picture behind it and works
 * out new views for zooming and panning. A zoom takes two steps: GetNewZoomCoordinates turns a
 * drag into a corrected rectangle in box points, and ApplyZoomRectangle turns such a rectangle
 * into the new view. Both rely on the same pair of conversions, which fill in an unset view size
 * before using it. Results are rounded to whole pixels at each step, so a point sent there and
 * back can shift slightly.
 */
#include "combatmap/cmview.h"

#include "platform/basic.h"

#include <algorithm>

namespace veld::cm {
namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int32_t Round(double value) {
    return static_cast<std::int32_t>(vb::BankersRound(value));
}

constexpr std::int32_t kMinimumZoom = 30;

} // namespace

// Each side is filled on its own. With a picture of size 0 the side stays 0, so a later call with
// a real picture can still fill it.
void FillViewSize(CMView& view, QSize picture) {
    if (view.nZoomHeight == 0)
        view.nZoomHeight = picture.height();
    if (view.nZoomWidth == 0)
        view.nZoomWidth = picture.width();
}

// Compares the stored numbers as they are, so a view that still has size 0 does not match a
// picture with extent until FillViewSize has run.
bool IsWholePicture(const CMView& view, QSize picture) {
    return view.nZoomX == 0 && view.nZoomY == 0 && view.nZoomWidth == picture.width() &&
           view.nZoomHeight == picture.height();
}

void MapPtToWorldPt(CMView& view, const CMExtent& extent, std::int32_t nMapX, std::int32_t nMapY,
                    std::int32_t& nWorldX, std::int32_t& nWorldY) {
    FillViewSize(view, extent.picture);
    // For a box 400 wide and a view 200 wide starting at 100, box point 100 gives 100 / 400 * 200
    // + 100 = 150. The cast to double keeps the division from dropping the fraction.
    if (extent.box.width() > 0)
        nWorldX = Round(double(nMapX) / extent.box.width() * view.nZoomWidth + view.nZoomX);
    if (extent.box.height() > 0)
        nWorldY = Round(double(nMapY) / extent.box.height() * view.nZoomHeight + view.nZoomY);
}

void WorldPtToMapPt(CMView& view, const CMExtent& extent, std::int32_t nWorldX,
                    std::int32_t nWorldY, std::int32_t& nMapX, std::int32_t& nMapY) {
    FillViewSize(view, extent.picture);
    // The inverse of the above: world 150 gives (150 - 100) / 200 * 400 = 100.
    if (view.nZoomWidth != 0)
        nMapX = Round(double(nWorldX - view.nZoomX) / view.nZoomWidth * extent.box.width());
    if (view.nZoomHeight != 0)
        nMapY = Round(double(nWorldY - view.nZoomY) / view.nZoomHeight * extent.box.height());
}

// The result starts at 0, so an axis that cannot be converted yields 0.
QPoint WorldToMap(CMView& view, const CMExtent& extent, QPoint world) {
    std::int32_t x = 0, y = 0;
    WorldPtToMapPt(view, extent, world.x(), world.y(), x, y);
    return {x, y};
}

QPoint MapToWorld(CMView& view, const CMExtent& extent, QPoint map) {
    std::int32_t x = 0, y = 0;
    MapPtToWorldPt(view, extent, map.x(), map.y(), x, y);
    return {x, y};
}

ViewRect GetNewZoomCoordinates(CMView& view, const CMExtent& extent, std::int32_t x1,
                               std::int32_t y1, std::int32_t x2, std::int32_t y2,
                               bool keepAspectRatio) {
    // The direction is noted before min and max sort the corners, because it decides which edge is
    // the anchor and stays put when the size is adjusted.
    const bool leftwards = x2 < x1;
    const bool upwards = y2 < y1;
    const QPoint lt = MapToWorld(view, extent, {std::min(x1, x2), std::min(y1, y2)});
    const QPoint rb = MapToWorld(view, extent, {std::max(x1, x2), std::max(y1, y2)});
    double L = lt.x(), T = lt.y(), R = rb.x(), B = rb.y();
    // Read only after the MapToWorld calls, which fill in a size of 0; earlier, the right and
    // bottom limits could be wrong.
    const double viewLeft = view.nZoomX, viewTop = view.nZoomY;
    const double viewRight = double(view.nZoomX) + view.nZoomWidth;
    const double viewBottom = double(view.nZoomY) + view.nZoomHeight;

    // Clamped to the current view.
    L = std::max(L, viewLeft);
    T = std::max(T, viewTop);
    R = std::min(R, viewRight);
    B = std::min(B, viewBottom);

    if (keepAspectRatio) {
        // The width decides and the mouse's height is dropped: in a box of 400 by 200, k is 0.5,
        // so a rectangle 100 wide becomes 50 high.
        const double k =
            extent.box.width() > 0 ? double(extent.box.height()) / extent.box.width() : 1.0;
        if (upwards)
            T = Round(B - k * (R - L));
        else
            B = Round(k * (R - L) + T);
        // Both sides grow by one factor, so the proportions stay. A side of no
        // extent counts as one world pixel, so the factor stays finite.
        if (!(L == R && T == B)) {
            // The smaller factor wins when both sides are short: 10 by 5 has the factors 3 and 6,
            // and grows by 3 to 30 by 15.
            double f = 1;
            const double width = std::max(R - L, 1.0);
            const double height = std::max(B - T, 1.0);
            if (R - L < kMinimumZoom)
                f = kMinimumZoom / width;
            if (B - T < kMinimumZoom)
                f = std::min(f, kMinimumZoom / height);
            f = std::max(f, 1.0);
            if (leftwards)
                L = Round(R - (R - L) * f);
            else
                R = Round((R - L) * f + L);
            if (upwards)
                T = Round(B - (B - T) * f);
            else
                B = Round((B - T) * f + T);
        }
    } else {
        if (leftwards)
            R = R + kMinimumZoom;
        else if (R - L < kMinimumZoom)
            R = L + kMinimumZoom;
        if (upwards)
            B = B + kMinimumZoom;
        else if (B - T < kMinimumZoom)
            B = T + kMinimumZoom;
    }

    // Shifted into the current view, keeping the size.
    if (L < viewLeft) {
        R += viewLeft - L;
        L = viewLeft;
    }
    if (T < viewTop) {
        B += viewTop - T;
        T = viewTop;
    }
    // With the view ending at 500, a rectangle from 480 to 510 moves to 470 to 500.
    if (R > viewRight) {
        L -= R - viewRight;
        R = viewRight;
    }
    if (B > viewBottom) {
        T -= B - viewBottom;
        B = viewBottom;
    }

    ViewRect out;
    const QPoint a = WorldToMap(view, extent, {Round(L), Round(T)});
    const QPoint b = WorldToMap(view, extent, {Round(R), Round(B)});
    out.left = a.x();
    out.top = a.y();
    out.right = b.x();
    out.bottom = b.y();
    return out;
}

void ApplyZoomRectangle(CMView& view, const CMExtent& extent, const ViewRect& rect) {
    // Both corners are converted before the view is written, since MapToWorld reads the very
    // fields that change below.
    const QPoint lt = MapToWorld(view, extent, {rect.left, rect.top});
    const QPoint rb = MapToWorld(view, extent, {rect.right, rect.bottom});
    view.nZoomX = lt.x();
    view.nZoomY = lt.y();
    view.nZoomWidth = rb.x() - lt.x();
    view.nZoomHeight = rb.y() - lt.y();
}

void PanFromOverview(CMView& view, QSize picture, QSize overview, double x, double y) {
    // A view not yet filled in is taken as the whole picture first.
    FillViewSize(view, picture);
    if (overview.width() <= 0 || overview.height() <= 0)
        return;
    // In an overview 200 wide for a picture 1000 wide, a click at 100 means world 500; a view 300
    // wide then starts at 350. A click at 190 asks for 800 and is held at 1000 - 300 = 700.
    std::int32_t left = Round(x / overview.width() * picture.width() - view.nZoomWidth / 2.0);
    std::int32_t top = Round(y / overview.height() * picture.height() - view.nZoomHeight / 2.0);
    left = std::max(0, left);
    top = std::max(0, top);
    left = std::min(picture.width() - view.nZoomWidth, left);
    top = std::min(picture.height() - view.nZoomHeight, top);
    view.nZoomX = left;
    view.nZoomY = top;
}

std::optional<QRect> OverviewOutline(const CMView& view, QSize picture, QSize overview) {
    // The size check also keeps the divisions below from dividing by zero.
    if (IsWholePicture(view, picture) || picture.width() <= 0 || picture.height() <= 0)
        return std::nullopt;
    const double sx = double(overview.width()) / picture.width();
    const double sy = double(overview.height()) / picture.height();
    const std::int32_t left = Round(view.nZoomX * sx);
    const std::int32_t top = Round(view.nZoomY * sy);
    // A deep zoom would shrink the outline to a dot, so a side has at least 30 overview pixels:
    // 100 world pixels at scale 0.2 would be 20 and become 30.
    const std::int32_t height = std::max(30, Round(view.nZoomHeight * sy));
    const std::int32_t width = std::max(30, Round(view.nZoomWidth * sx));
    return QRect(left, top, width, height);
}

} // namespace veld::cm
