#pragma once
// The overland canvas's geometry without a widget: the view (the world
// rectangle shown), the canvas size, the picture's world size, the conversions
// between canvas and world points, the hit tests, zoom and centring, and the
// scale bar's travel days. Canvas and world units are twips; every conversion
// to a whole number rounds halves to the even neighbour.

#include "overland/clsmap.h"

#include <QPoint>
#include <optional>

namespace overland {

inline constexpr int kPartySize = 150;       // the party marker, world units square
inline constexpr int kMinZoom = 10;          // world units
inline constexpr int kClickDistance = 10;    // canvas twips: less is a click, not a drag
inline constexpr int kScaleLineLength = 720; // the scale bar, canvas twips
inline constexpr int kTwipsPerPixel = 15;

std::int32_t Round(double value);

struct View {
    std::int32_t nViewX = 0, nViewY = 0, nViewW = 0, nViewH = 0;
    double Ws = 0, Hs = 0; // the picture's world size (twips at natural size)
    double Wc = 1, Hc = 1; // the canvas size, twips

    // A 0 width or height of the view becomes the picture's.
    void Settle();
    QPoint MapPtToWorldPt(QPoint s);
    QPoint WorldPtToMapPt(QPoint w);
    // A left press at this world point grabs the party marker at (x, y).
    static bool GrabsParty(QPoint w, std::int32_t partyX, std::int32_t partyY);
    // The first place, in list order, whose rectangle holds the world point.
    static clsMapItem* PlaceAt(const clsMap& map, QPoint w);
    clsMapItem* PlaceAtCanvas(const clsMap& map, QPoint s) {
        return PlaceAt(map, MapPtToWorldPt(s));
    }
    // Zooms to the dragged canvas rectangle; false (view unchanged) when it
    // comes to less than 10 world units either way. The caller ignores drags
    // that end left of or above the press.
    bool ZoomTo(QPoint press, QPoint release);
    // Centres on a canvas point inside the picture; false when the view stays.
    bool CentreOn(QPoint s);
    // Days of travel the scale line stands for (the map must have a scale).
    double DaysAlongScaleLine(double lenEqualOneDay);
    // World units per day when the scale line stands for that many days.
    double LenEqualOneDayFor(double days);
    // Days along the world distance between two canvas points; none without a scale.
    std::optional<double> DaysBetween(QPoint a, QPoint b, double lenEqualOneDay);
};

} // namespace overland
