/*
 * Converts between view twips and world twips for the map view and the mini-map. ViewSize and
 * Origin are derived from the slider and the bars, and both point conversions build on them, so
 * ScreenToWorld and WorldToScreen undo each other.
 */
#include "battlemap/bmview.h"

#include "platform/basic.h"

#include <algorithm>
#include <cmath>

namespace veld::bm {

// Slider 0 gives 11 and 9 gives 2; from 10 the steps are finer, 31/32 there and 1/32 at 40.
double ZoomValue(int slider) {
    if (slider < kSliderOneToOne)
        return 11.0 - slider;
    return (41.0 - slider) / 32.0;
}

int ScrollMax(double worldExtent, double viewExtent) {
    if (viewExtent <= 0)
        return 0;
    // A picture three views wide gives (3 - 1) * 400 = 800.
    const double max = vb::BankersRound((worldExtent / viewExtent - 1) * kScrollUnitsPerView);
    // Clamped as a double, so a huge ratio cannot overflow the int.
    return static_cast<int>(std::clamp(max, 0.0, static_cast<double>(kScrollCap)));
}

SizeF ViewState::ViewSize() const {
    const double z = ZoomValue(slider);
    return {std::min(viewW * z, worldW), std::min(viewH * z, worldH)};
}

PointF ViewState::Origin() const {
    const SizeF s = ViewSize();
    // A range of 0 means nothing to scroll and must not be divided by. At hValue = hMax the view
    // ends exactly at the picture's right edge.
    const double x0 = hMax != 0 ? static_cast<double>(hValue) / hMax * (worldW - s.w) : 0;
    const double y0 = vMax != 0 ? static_cast<double>(vValue) / vMax * (worldH - s.h) : 0;
    return {x0, y0};
}

PointF ViewState::ScreenToWorld(double sx, double sy) const {
    const SizeF s = ViewSize();
    const PointF o = Origin();
    return {s.w / viewW * sx + o.x, s.h / viewH * sy + o.y};
}

PointF ViewState::WorldToScreen(double wx, double wy) const {
    const SizeF s = ViewSize();
    const PointF o = Origin();
    return {viewW / s.w * (wx - o.x), viewH / s.h * (wy - o.y)};
}

void ViewState::SetScrollRanges() {
    const SizeF s = ViewSize();
    vMax = ScrollMax(worldH, s.h);
    vValue = std::min(vValue, vMax);
    hMax = ScrollMax(worldW, s.w);
    hValue = std::min(hValue, hMax);
}

namespace {
void SetBar(double origin, double world, double view, int& value, int max, bool& enabled) {
    // The exact comparison works because ViewSize returns the world extent itself when the whole
    // axis is in view.
    if (view != world) {
        enabled = true;
        const double v = vb::BankersRound(origin / (world - view) * max);
        value = static_cast<int>(std::clamp(v, 0.0, static_cast<double>(max)));
    } else {
        enabled = false;
    }
}
} // namespace

void ViewState::SetScrollFromOrigin(double x0, double y0) {
    const SizeF s = ViewSize();
    SetBar(x0, worldW, s.w, hValue, hMax, hEnabled);
    SetBar(y0, worldH, s.h, vValue, vMax, vEnabled);
}

PointF WorldToMiniMap(const MiniMapRect& mini, double worldW, double worldH, double wx, double wy) {
    return {wx / worldW * mini.w + mini.left, wy / worldH * mini.h + mini.top};
}

PointF MiniMapJumpOrigin(const MiniMapRect& mini, double worldW, double worldH, SizeF view,
                         double x, double y) {
    double x0 = x / mini.w * worldW - view.w / 2;
    double y0 = y / mini.h * worldH - view.h / 2;
    x0 = std::max(x0, 0.0);
    y0 = std::max(y0, 0.0);
    if (x0 + view.w > worldW)
        x0 = worldW - view.w;
    if (y0 + view.h > worldH)
        y0 = worldH - view.h;
    return {x0, y0};
}

} // namespace veld::bm
