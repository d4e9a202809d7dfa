#pragma once
// Painting an overland map into the canvas's back buffer: the view's part of
// the picture stretched over the canvas, the party marker, then every place in
// list order, markers and places drawn with their white left transparent.

#include "overland/overlandview.h"

#include <QImage>
#include <functional>

namespace overland {

// The picture with its pure white turned transparent (done once per load).
QImage WhiteToAlpha(const QImage& picture);

struct Pictures {
    QImage map;   // natural size; null when none
    QImage party; // PartyX.BMP, white already transparent
    std::function<QImage(const QString& name)> placePicture; // white already transparent
};

// Paints into target, whose size is the canvas's in pixels (view.Wc / 15).
void RenderMap(QImage& target, const clsMap& map, View& view, const Pictures& pictures);

// Canvas twips to pixels and back.
inline double ToPixels(double twips) {
    return twips / kTwipsPerPixel;
}

} // namespace overland
