#pragma once
// The view of a combat map window: the rectangle of the world (the background
// picture's pixels) that its map box shows, stretched over the whole box. The
// conversions between view and world points, the zoom rectangle's rules and the
// overview's panning are pure functions of it, tested without a window.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>

namespace veld::cm {

// World pixels; a width or height of 0 stands for the picture's.
struct CMView {
    std::int32_t nZoomX = 0;
    std::int32_t nZoomY = 0;
    std::int32_t nZoomWidth = 0;
    std::int32_t nZoomHeight = 0;

    bool operator==(const CMView&) const = default;
};

// The sizes the view is measured against: the picture (the world's extent) and
// the map box, both in pixels.
struct CMExtent {
    QSize picture;
    QSize box;
};

// A width or height of 0 becomes the picture's.
void FillViewSize(CMView& view, QSize picture);
bool IsWholePicture(const CMView& view, QSize picture);

// The conversions fill the view's size first. A view or box without extent
// leaves the result as it was (there is nothing to convert by).
void MapPtToWorldPt(CMView& view, const CMExtent& extent, std::int32_t nMapX, std::int32_t nMapY,
                    std::int32_t& nWorldX, std::int32_t& nWorldY);
void WorldPtToMapPt(CMView& view, const CMExtent& extent, std::int32_t nWorldX,
                    std::int32_t nWorldY, std::int32_t& nMapX, std::int32_t& nMapY);
QPoint WorldToMap(CMView& view, const CMExtent& extent, QPoint world);
QPoint MapToWorld(CMView& view, const CMExtent& extent, QPoint map);

// The zoom rectangle, in view points, from the anchor (x1, y1) of a zoom drag
// and the mouse point (x2, y2): at least 30 world pixels each way, kept inside
// the current view, with the box's proportions when keepAspectRatio is set.
struct ViewRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ViewRect&) const = default;
};
ViewRect GetNewZoomCoordinates(CMView& view, const CMExtent& extent, std::int32_t x1,
                               std::int32_t y1, std::int32_t x2, std::int32_t y2,
                               bool keepAspectRatio);
// The view becomes the world rectangle that a zoom rectangle of view points shows.
void ApplyZoomRectangle(CMView& view, const CMExtent& extent, const ViewRect& rect);

// A click or left-button drag at (x, y) on an overview of that size: the view
// keeps its size, is centred there and pushed back inside the picture.
void PanFromOverview(CMView& view, QSize picture, QSize overview, double x, double y);

// The outline of the view on the overview, in its pixels; none for the whole picture.
std::optional<QRect> OverviewOutline(const CMView& view, QSize picture, QSize overview);

} // namespace veld::cm
