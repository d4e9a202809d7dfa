#pragma once
// Painting the battle map: the view (the background's visible world rectangle
// stretched onto it, the drawings, the tokens on the map with their labels) and
// the mini-map (the whole picture, the drawings in small, a dot per token on the
// map and the view rectangle). The painter works in view twips.

#include "battlemap/bmview.h"
#include "battlemap/clsbmshape.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace veld::bm {

// A colour number as painted; a system colour (top bit set) is the window-text black.
QColor PaintColor(std::int32_t number);

// A token to paint: its square in the painter's units and its picture.
struct PaintedToken {
    QRectF rect;
    QImage picture;
    QString label;
    bool labelVisible = true;
    // The stretch the label must keep within (left and right in the painter's
    // units); none when right is not beyond left: the label is as wide as its text.
    double labelLeft = 0;
    double labelRight = 0;
};

struct ViewScene {
    const QImage* background = nullptr; // null or empty: the view is cleared
    ViewState view;
    const clsBMShapes* shapes = nullptr;
    QString blueShape; // the selected drawing shown blue at this blink step
    QList<PaintedToken> tokens;
};

inline const QColor kViewBackColor(171, 171, 171); // the application-workspace grey
inline const QColor kLabelBackColor(0xE0, 0xE0, 0xE0);
inline constexpr std::int32_t kBlue = 0xFF0000;
inline constexpr double kTwipsPerPixel = 15.0;

// A token's label as painted: its text, on as many lines as the token's
// stretch needs, up to kLabelLines (line breaks between them), the last cut
// short with an ellipsis when the text goes on; and its box, centred just above
// the token square but moved into that stretch. The font is sized in the same
// units as the square.
inline constexpr int kLabelLines = 3;
struct TokenLabelBox {
    QRectF rect;
    QString text;
};
TokenLabelBox LabelBox(const PaintedToken& token, const QFont& font);

// The source part of the picture stretched over the whole target, the very
// pixels QPainter::drawImage(target's rectangle, picture, source) gives; a
// stretch of a 32-bit picture onto a 32-bit target copies a source row shown
// on several lines once and the lines after it.
void StretchPicture(QImage& target, const QImage& picture, const QRectF& source);

// Paints the whole view into the image (pixels; 15 view twips to a pixel).
void PaintView(QImage& target, const ViewScene& scene);
// One drawing in view twips, on a painter that works in view twips.
void PaintShape(QPainter& painter, const clsBMShape& shape, const ViewState& view, bool blue);
// Paints a token square with its label.
void PaintToken(QPainter& painter, const PaintedToken& token);

struct MiniMapDot {
    PointF world;
    bool minion = false;
};

struct MiniMapScene {
    const QImage* background = nullptr;
    double worldW = 0;
    double worldH = 0;
    const clsBMShapes* shapes = nullptr;
    QList<MiniMapDot> dots;
    std::int32_t foot = 218;
    SizeF viewSize;
    PointF viewOrigin;
};

// Paints the mini-map into the image, the picture stretched over all of it.
void PaintMiniMap(QImage& target, const MiniMapScene& scene);

// A token's picture: the base picture turned by direction x 90 degrees
// clockwise, with the condition overlay (when given) from a quarter of the way
// in, a little over half the token's size. Composed at the picture's own size,
// not the token's: the repaint scales it into the token's square.
QImage ComposeTokenPicture(const QImage& base, const QImage& overlay, int direction);

} // namespace veld::bm
