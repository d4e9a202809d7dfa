#pragma once
// The battle map's view as numbers: world units are twips of the background
// picture at its own size, view units twips of the map view. The zoom slider,
// the two scroll bars and the sizes decide which world rectangle the view shows;
// everything here is a pure function of those, so it is tested as tables.

#include <cstdint>
#include <optional>

namespace veld::bm {

struct PointF {
    double x = 0;
    double y = 0;
    bool operator==(const PointF&) const = default;
};

struct SizeF {
    double w = 0;
    double h = 0;
    bool operator==(const SizeF&) const = default;
};

inline constexpr int kSliderMin = 0;
inline constexpr int kSliderMax = 40;
inline constexpr int kSliderOneToOne = 10;
// One scroll unit is about 1/400 of the view.
inline constexpr double kScrollUnitsPerView = 400;
// Ranges are capped here; the origin still spans the whole picture.
inline constexpr int kScrollCap = 32767;

// World units per view twip for a slider value: 11 - v below 10, else (41 - v) / 32.
double ZoomValue(int slider);

// The scroll bars and sizes at one moment.
struct ViewState {
    double viewW = 0; // Wv, Hv: the view in view twips
    double viewH = 0;
    double worldW = 0; // Ws, Hs: the background picture in world units
    double worldH = 0;
    int slider = kSliderOneToOne;
    int hValue = 0;
    int hMax = 0;
    bool hEnabled = true;
    int vValue = 0;
    int vMax = 0;
    bool vEnabled = true;

    // (w, h): the view in world units, each axis limited to the picture.
    SizeF ViewSize() const;
    // (x0, y0): the world point at the view's top left corner.
    PointF Origin() const;
    PointF ScreenToWorld(double sx, double sy) const;
    PointF WorldToScreen(double wx, double wy) const;
    // The redraw's ranges from the current view size; a value beyond its new
    // maximum moves to it.
    void SetScrollRanges();
    // The bars from an origin inside 0..Ws-w, 0..Hs-h; a whole axis in view
    // disables its bar and leaves its value.
    void SetScrollFromOrigin(double x0, double y0);
};

// The range of a scroll bar for a picture extent and view extent.
int ScrollMax(double worldExtent, double viewExtent);

// The mini-map: the picture stretched onto the rectangle (left, top, w, h).
struct MiniMapRect {
    double left = 0;
    double top = 0;
    double w = 0;
    double h = 0;
};
PointF WorldToMiniMap(const MiniMapRect& mini, double worldW, double worldH, double wx, double wy);
// A press at (x, y) inside the mini-map picture: the origin that centres the
// view there, kept inside the picture.
PointF MiniMapJumpOrigin(const MiniMapRect& mini, double worldW, double worldH, SizeF view,
                         double x, double y);

} // namespace veld::bm
