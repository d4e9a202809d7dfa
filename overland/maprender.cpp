/*
 * Paints the visible part of an overland map, and turns white transparent in the pictures meant to
 * lie on top of it. RenderMap settles the view first, because the source rectangle and the
 * divisions behind CanvasRect need its width and height to be above zero. Whatever is drawn later
 * covers what came before, so the places lie over the party marker.
 */
#include "overland/maprender.h"

#include <QPainter>
#include <algorithm>

namespace overland {

QImage WhiteToAlpha(const QImage& picture) {
    if (picture.isNull())
        return picture;
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // The mask ignores the alpha byte and matches exact white only: 0xFFFFFFFF becomes 0,
        // while 0xFFFFFFFE stays as it is.
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF)
                line[x] = 0;
    }
    return out;
}

namespace {
QRectF CanvasRect(View& view, QPoint worldTopLeft, QPoint worldBottomRight, double minTwips) {
    const QPoint tl = view.WorldPtToMapPt(worldTopLeft);
    const QPoint br = view.WorldPtToMapPt(worldBottomRight);
    // A place that zooms down to 3 twips is widened to minTwips, which is 10 twips or two thirds
    // of a pixel.
    const double w = std::max(minTwips, double(br.x() - tl.x()));
    const double h = std::max(minTwips, double(br.y() - tl.y()));
    return {ToPixels(tl.x()), ToPixels(tl.y()), ToPixels(w), ToPixels(h)};
}
} // namespace

void RenderMap(QImage& target, const clsMap& map, View& view, const Pictures& pictures) {
    view.Settle();
    // World units are twips at the picture's natural size, so dividing by 15 gives picture pixels:
    // a view 3000 wide takes 200 of them.
    const QRectF source(ToPixels(view.nViewX), ToPixels(view.nViewY), ToPixels(view.nViewW),
                        ToPixels(view.nViewH));
    // An opaque picture over the whole view hides the white under it.
    const bool covered = !pictures.map.isNull() && !pictures.map.hasAlphaChannel() &&
                         QRectF(pictures.map.rect()).contains(source);
    if (!covered)
        target.fill(Qt::white);
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!pictures.map.isNull())
        p.drawImage(QRectF(0, 0, target.width(), target.height()), pictures.map, source);
    const QRectF party = CanvasRect(view, {map.m_nPartyX, map.m_nPartyY},
                                    {map.m_nPartyX + kPartySize, map.m_nPartyY + kPartySize}, 0);
    if (!pictures.party.isNull())
        p.drawImage(party, pictures.party);
    for (const auto& item : map.Col()) {
        const QRect r = item->Rect();
        const QRectF place =
            CanvasRect(view, r.topLeft(), {r.x() + r.width(), r.y() + r.height()}, 10);
        const QImage picture =
            pictures.placePicture ? pictures.placePicture(item->m_sPicture) : QImage();
        if (!picture.isNull())
            p.drawImage(place, picture);
    }
}

} // namespace overland
