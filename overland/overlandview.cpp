/*
 * Converts points between the canvas and the world, and moves the view when the user zooms or
 * centres. The conversions divide by the view's size, so they call Settle first, which replaces a
 * size of 0. The canvas and picture sizes Wc, Hc, Ws and Hs are set by the caller and must be
 * current before a call.
 */
#include "overland/overlandview.h"

#include "platform/basic.h"
#include "platform/teskutility.h"

#include <algorithm>
#include <cmath>

namespace overland {

std::int32_t Round(double value) {
    // The clamp comes before the cast because casting a double outside the 32-bit range is
    // undefined.
    const double r = vb::BankersRound(value);
    return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

void View::Settle() {
    if (nViewH == 0)
        nViewH = Round(Hs);
    if (nViewW == 0)
        nViewW = Round(Ws);
    // A picture of no size (none loaded) still needs a view to divide by.
    if (nViewW <= 0)
        nViewW = std::max(1, Round(Wc));
    if (nViewH <= 0)
        nViewH = std::max(1, Round(Hc));
}

QPoint View::MapPtToWorldPt(QPoint s) {
    Settle();
    // With a canvas 6000 wide and a view 3000 wide starting at 1000, canvas x 1500 becomes 1500 /
    // 6000 * 3000 + 1000 = 1750.
    return {Round(s.x() / Wc * nViewW + nViewX), Round(s.y() / Hc * nViewH + nViewY)};
}

QPoint View::WorldPtToMapPt(QPoint w) {
    Settle();
    return {Round((w.x() - double(nViewX)) / nViewW * Wc),
            Round((w.y() - double(nViewY)) / nViewH * Hc)};
}

bool View::GrabsParty(QPoint w, std::int32_t partyX, std::int32_t partyY) {
    const double half = kPartySize / 2.0;
    return TeskUtility::Distance(w.x(), w.y(), partyX + half, partyY + half) <
           TeskUtility::Distance(0, 0, kPartySize, kPartySize) / 2;
}

clsMapItem* View::PlaceAt(const clsMap& map, QPoint w) {
    for (const auto& item : map.Col()) {
        const QRect r = item->Rect();
        if (w.x() >= r.x() && w.x() <= r.x() + r.width() && w.y() >= r.y() &&
            w.y() <= r.y() + r.height())
            return item.get();
    }
    return nullptr;
}

bool View::ZoomTo(QPoint press, QPoint release) {
    Settle();
    const QPoint s = MapPtToWorldPt(press);
    // The release is pushed at least 10 world units past the press: in a view 3000 wide on a
    // canvas of 6000 that is 20 twips. Rounding can still leave less, hence the test below.
    const std::int32_t ex =
        Round(std::max(press.x() + kMinZoom / double(nViewW) * Wc, double(release.x())));
    const std::int32_t ey =
        Round(std::max(press.y() + kMinZoom / double(nViewH) * Hc, double(release.y())));
    const QPoint e = MapPtToWorldPt({ex, ey});
    if (e.x() - s.x() < kMinZoom || e.y() - s.y() < kMinZoom)
        return false;
    nViewX = s.x();
    nViewY = s.y();
    nViewW = e.x() - s.x();
    nViewH = e.y() - s.y();
    return true;
}

bool View::CentreOn(QPoint s) {
    const QPoint w = MapPtToWorldPt(s);
    const auto clampTo = [](double low, double value, double high) {
        return std::max(low, std::min(value, high));
    };
    // When the view is wider than the picture the upper limit is negative, and the outer max in
    // clampTo then gives 0.
    const std::int32_t x0 = Round(clampTo(0, w.x() - nViewW / 2.0, Ws - nViewW));
    const std::int32_t y0 = Round(clampTo(0, w.y() - nViewH / 2.0, Hs - nViewH));
    if (x0 == nViewX && y0 == nViewY)
        return false;
    nViewX = x0;
    nViewY = y0;
    return true;
}

double View::DaysAlongScaleLine(double lenEqualOneDay) {
    Settle();
    // On a canvas of 7200 the line covers a tenth of the view: 300 units of 3000, or 3 days at 100
    // units a day.
    return kScaleLineLength / Wc * nViewW / lenEqualOneDay;
}

double View::LenEqualOneDayFor(double days) {
    Settle();
    return nViewW * kScaleLineLength / (Wc * days);
}

std::optional<double> View::DaysBetween(QPoint a, QPoint b, double lenEqualOneDay) {
    const QPoint s = MapPtToWorldPt(a);
    const QPoint e = MapPtToWorldPt(b);
    if (lenEqualOneDay == 0)
        return std::nullopt;
    return TeskUtility::Distance(s.x(), s.y(), e.x(), e.y()) / lenEqualOneDay;
}

} // namespace overland
