#include "battlemap/bmrender.h"

#include "platform/imagecache.h"

#include "battlemap/bmrules.h"
#include "platform/colors.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

namespace veld::bm {
namespace {

QRectF CentredSquare(const QRectF& box) {
    const double side = std::min(box.width(), box.height());
    return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

QPen BorderPen(std::int32_t colour, double width) {
    QPen pen(PaintColor(colour));
    pen.setWidthF(width);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// One figure of a drawing in a box (or a line between two points).
void PaintFigure(QPainter& p, std::int32_t type, const QRectF& box, QPointF a, QPointF b,
                 std::int32_t border, std::int32_t fill, double penWidth) {
    p.setPen(BorderPen(border, penWidth));
    if (type == kLine) {
        p.drawLine(a, b);
        return;
    }
    p.setBrush(PaintColor(fill));
    const bool square = type == kSquare || type == kCircle || type == kRoundSquare;
    const QRectF r = square ? CentredSquare(box) : box;
    const double radius = std::min(r.width(), r.height()) / 4;
    switch (type) {
    case kOval:
    case kCircle:
        p.drawEllipse(r);
        break;
    case kRoundRect:
    case kRoundSquare:
        p.drawRoundedRect(r, radius, radius);
        break;
    default:
        p.drawRect(r);
        break;
    }
}

} // namespace

QColor PaintColor(std::int32_t number) {
    if (number < 0) // a system colour: only the window-text colour is used here
        return QColor(Qt::black);
    return ColorFromNumber(number);
}

namespace {

// The lines of `text` within `width` (the font's units), broken between words,
// at most `most` of them: a word longer than a line, and the last line when
// the text goes on, cut short with "…".
QStringList WrappedLines(const QString& text, const QFont& font, double width, int most) {
    const QFontMetricsF metrics(font);
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QStringList lines;
    qsizetype next = 0;
    while (next < words.size()) {
        if (lines.size() + 1 == most) {
            lines << metrics.elidedText(words.mid(next).join(u' '), Qt::ElideRight, width);
            break;
        }
        QString line = words[next++];
        while (next < words.size() && metrics.horizontalAdvance(line + u' ' + words[next]) <= width)
            line += u' ' + words[next++];
        lines << metrics.elidedText(line, Qt::ElideRight, width);
    }
    return lines;
}

} // namespace

TokenLabelBox LabelBox(const PaintedToken& token, const QFont& font) {
    const QFontMetricsF metrics(font); // a font sized in the painter's units (twips)
    const bool bounded = token.labelRight > token.labelLeft;
    const double room = token.labelRight - token.labelLeft;
    // A label has a margin of two pixels each side; one kept to a narrow
    // stretch, half a pixel, so that a short name stays whole on its line.
    double padding = 4 * kTwipsPerPixel;
    QStringList lines{token.label};
    if (bounded && metrics.horizontalAdvance(token.label) + padding > room) {
        padding = kTwipsPerPixel;
        lines = WrappedLines(token.label, font, room - padding, kLabelLines);
    }
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const double w = widest + padding;
    const double h = lines.size() * metrics.height() + 2 * kTwipsPerPixel;
    double left = token.rect.center().x() - w / 2;
    if (bounded)
        left = std::clamp(left, token.labelLeft, std::max(token.labelLeft, token.labelRight - w));
    return {QRectF(left, token.rect.top() - h, w, h), lines.join(u'\n')};
}

namespace {

// A drawing as painted: everything its pixels depend on, in view twips.
struct Figure {
    std::int32_t type = 0;
    QRectF box;
    QPointF a;
    QPointF b;
    std::int32_t border = 0;
    std::int32_t fill = 0;
    double penWidth = 0;
};

Figure FigureOf(const clsBMShape& s, const ViewState& view, bool blue) {
    const SizeF size = view.ViewSize();
    Figure f;
    f.type = s.m_nType;
    f.penWidth = ViewBorderWidth(s.m_nWidth, view.worldW, size.w) * kTwipsPerPixel;
    f.border = blue ? kBlue : s.m_nBorderColor;
    f.fill = blue ? kBlue : s.m_nFillColor;
    const PointF s1 = view.WorldToScreen(s.m_nX1, s.m_nY1);
    if (s.m_nType == kLine) {
        const PointF s2 = view.WorldToScreen(s.m_nX2, s.m_nY2);
        f.a = {s1.x, s1.y};
        f.b = {s2.x, s2.y};
        return f;
    }
    const PointF s2 = view.WorldToScreen(s.m_nX1 + s.m_nX2, s.m_nY1 + s.m_nY2);
    f.box = QRectF(s1.x, s1.y, std::abs(s2.x - s1.x), std::abs(s2.y - s1.y));
    return f;
}

void PaintFigure(QPainter& p, const Figure& f) {
    PaintFigure(p, f.type, f.box, f.a, f.b, f.border, f.fill, f.penWidth);
}

// A drawing's pixels on a view of one size: runs of one colour along a row.
// Drawings are painted without antialiasing in opaque colours, so each pixel
// is either the drawing's or the picture's below, and the runs written straight
// into the view give the very pixels the painter would.
struct Run {
    int x;
    int y;
    int n;
    quint32 pixel;
};

using FigureKey = std::tuple<std::int32_t, double, double, double, double, double, double, double,
                             double, std::int32_t, std::int32_t, double, int, int>;

FigureKey KeyOf(const Figure& f, const QSize& view) {
    return {f.type,  f.box.x(),  f.box.y(),    f.box.width(), f.box.height(),
            f.a.x(), f.a.y(),    f.b.x(),      f.b.y(),       f.border,
            f.fill,  f.penWidth, view.width(), view.height()};
}

// The part of the view a figure can touch, in pixels: its box or line with the
// pen's width and two pixels more on every side.
QRect AreaOf(const Figure& f, const QSize& view) {
    const QRectF box = f.type == kLine ? QRectF(f.a, f.b).normalized() : f.box;
    const double margin = f.penWidth + 2 * kTwipsPerPixel;
    const QRectF px = box.adjusted(-margin, -margin, margin, margin);
    const double left = std::floor(px.left() / kTwipsPerPixel);
    const double top = std::floor(px.top() / kTwipsPerPixel);
    const double right = std::ceil(px.right() / kTwipsPerPixel);
    const double bottom = std::ceil(px.bottom() / kTwipsPerPixel);
    if (right < 0 || bottom < 0 || left > view.width() || top > view.height())
        return {};
    const auto clampTo = [](double v, int most) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(most)));
    };
    return QRect(QPoint(clampTo(left, view.width()), clampTo(top, view.height())),
                 QPoint(clampTo(right, view.width()) - 1, clampTo(bottom, view.height()) - 1));
}

// The runs of the drawings last painted. A drawing seen the first time is
// painted as it is (while the view scrolls or zooms, every repaint shows new
// figures); one seen again unchanged is made into runs once and written from
// them after. A repaint keeps what it paints and drops the rest, so a moved,
// changed or scrolled drawing is painted anew. Runs are made on a clear sheet
// of the view's own size with the view's own scale, so the painter fills the
// very pixels it fills on the view; the figure's area is read back and cleared.
class FigureRuns {
public:
    // The figure's runs, or none: paint it on the view.
    const std::vector<Run>* Of(const Figure& f, const QSize& view) {
        const FigureKey key = KeyOf(f, view);
        const auto known = m_last.find(key);
        const bool fresh = !m_now.contains(key);
        auto& kept = m_now[key];
        if (fresh && known != m_last.end())
            kept = known->second ? std::move(known->second)
                                 : std::optional(Paint(f, AreaOf(f, view), view));
        return kept ? &*kept : nullptr;
    }
    void EndRepaint() {
        m_last = std::move(m_now);
        m_now.clear();
        if (m_painter.isActive())
            m_painter.end();
    }

private:
    std::vector<Run> Paint(const Figure& f, const QRect& area, const QSize& view) {
        std::vector<Run> runs;
        if (area.isEmpty())
            return runs;
        if (m_sheet.size() != view) {
            if (m_painter.isActive())
                m_painter.end();
            m_sheet = QImage(view, QImage::Format_ARGB32_Premultiplied);
            m_sheet.fill(0);
        }
        if (!m_painter.isActive()) {
            m_painter.begin(&m_sheet);
            m_painter.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
        }
        PaintFigure(m_painter, f);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* line = reinterpret_cast<quint32*>(m_sheet.scanLine(y));
            for (int x = area.left(); x <= area.right();) {
                const quint32 pixel = line[x];
                int end = x + 1;
                while (end <= area.right() && line[end] == pixel)
                    ++end;
                if (pixel != 0)
                    runs.push_back({x, y, end - x, pixel});
                x = end;
            }
            std::fill(line + area.left(), line + area.right() + 1, 0u);
        }
        return runs;
    }

    std::map<FigureKey, std::optional<std::vector<Run>>> m_last;
    std::map<FigureKey, std::optional<std::vector<Run>>> m_now;
    QImage m_sheet;
    QPainter m_painter;
};

// Only a figure of real numbers can be a key and be placed on whole pixels; a
// broken one from a peer or a file is painted as it is.
bool Keepable(const Figure& f) {
    const double v[] = {f.box.x(), f.box.y(), f.box.width(), f.box.height(), f.a.x(),
                        f.a.y(),   f.b.x(),   f.b.y(),       f.penWidth};
    return std::all_of(std::begin(v), std::end(v),
                       [](double d) { return std::isfinite(d) && std::abs(d) < 1e12; });
}

bool TakesRuns(const QImage& target) {
    return target.format() == QImage::Format_RGB32 || target.format() == QImage::Format_ARGB32 ||
           target.format() == QImage::Format_ARGB32_Premultiplied;
}

void WriteRuns(QImage& target, const std::vector<Run>& runs) {
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (const Run& run : runs)
        std::fill_n(reinterpret_cast<quint32*>(bits + run.y * stride) + run.x, run.n, run.pixel);
}

} // namespace

void PaintShape(QPainter& p, const clsBMShape& s, const ViewState& view, bool blue) {
    PaintFigure(p, FigureOf(s, view, blue));
}

void PaintToken(QPainter& p, const PaintedToken& token) {
    p.drawImage(token.rect, token.picture);
    if (!token.labelVisible || token.label.isEmpty())
        return;
    const TokenLabelBox label = LabelBox(token, p.font());
    p.fillRect(label.rect, kLabelBackColor);
    p.setPen(Qt::black);
    p.drawText(label.rect, Qt::AlignCenter, label.text);
}

namespace {

bool IsOpaque32(const QImage& image) {
    return image.format() == QImage::Format_RGB32;
}

// The stretch of the painter's raster engine for an opaque 32-bit picture onto
// the whole of a 32-bit target without transform or clip, step for step: each
// target pixel takes the picture pixel its centre falls on in 16.16 fixed
// steps; a last line or column past the picture is left as it was. Answers
// false where the painter takes another way (a source reaching past the
// picture, which it cuts with the target; no stretch; a source within one
// pixel; sizes beyond its precision): the painter draws it then.
bool StretchAsThePainter(QImage& target, const QImage& picture, const QRectF& source) {
    if (!IsOpaque32(picture) || !IsOpaque32(target) || picture.isNull() || target.isNull())
        return false;
    const double sx = source.x(), sy = source.y(), sw = source.width(), sh = source.height();
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sw) || !std::isfinite(sh) ||
        sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || sx + sw > picture.width() ||
        sy + sh > picture.height())
        return false;
    if (QSizeF(target.size()) == source.size() ||
        (std::floor(sx) == std::ceil(sx + sw) - 1 && std::floor(sy) == std::ceil(sy + sh) - 1) ||
        target.width() > 0x7fff || target.height() > 0x7fff)
        return false;
    const double fx = sw / target.width();
    const double fy = sh / target.height();
    const int ix = static_cast<int>(0x00010000 * fx);
    const int iy = static_cast<int>(0x00010000 * fy);
    int lines = target.height();
    int width = target.width();
    const quint32 basex = static_cast<quint32>(sx * 65536) +
                          static_cast<quint32>(static_cast<int>(std::ceil(0.5 * fx * 65536)) - 1);
    quint32 srcy = static_cast<quint32>(sy * 65536) +
                   static_cast<quint32>(static_cast<int>(std::ceil(0.5 * fy * 65536)) - 1);
    const int pictureWidth = static_cast<int>(picture.bytesPerLine() / 4);
    const int yend =
        static_cast<int>((srcy + static_cast<quint32>(iy) * static_cast<quint32>(lines - 1)) >> 16);
    if (yend < 0 || yend >= picture.height())
        --lines;
    const int xend = static_cast<int>(
        (basex + static_cast<quint32>(ix) * static_cast<quint32>(width - 1)) >> 16);
    if (xend < 0 || xend >= pictureWidth)
        --width;
    if (lines <= 0 || width <= 0)
        return true;
    // The picture column of each pixel of a line, the same on every line.
    std::vector<quint32> columns(static_cast<size_t>(width));
    quint32 srcx = basex;
    for (quint32& column : columns) {
        column = srcx >> 16;
        srcx += static_cast<quint32>(ix);
    }
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const auto bytes = static_cast<size_t>(width) * 4;
    quint32 lastRow = ~0u;
    for (int line = 0; line < lines; ++line, srcy += static_cast<quint32>(iy)) {
        auto* out = reinterpret_cast<quint32*>(bits + line * stride);
        const quint32 row = srcy >> 16;
        if (row == lastRow) { // the picture row of the line above again
            std::memcpy(out, reinterpret_cast<const uchar*>(out) - stride, bytes);
            continue;
        }
        lastRow = row;
        const auto* in =
            reinterpret_cast<const quint32*>(picture.constScanLine(static_cast<int>(row)));
        for (size_t i = 0; i < columns.size(); ++i)
            out[i] = in[columns[i]];
    }
    return true;
}

} // namespace

void StretchPicture(QImage& target, const QImage& picture, const QRectF& source) {
    if (StretchAsThePainter(target, picture, source))
        return;
    QPainter p(&target);
    p.drawImage(QRectF(0, 0, target.width(), target.height()), picture, source);
}

void PaintView(QImage& target, const ViewScene& scene) {
    const QRectF whole(0, 0, target.width(), target.height());
    if (scene.background && !scene.background->isNull()) {
        const SizeF s = scene.view.ViewSize();
        const PointF o = scene.view.Origin();
        StretchPicture(target, *scene.background,
                       QRectF(o.x / kTwipsPerPixel, o.y / kTwipsPerPixel, s.w / kTwipsPerPixel,
                              s.h / kTwipsPerPixel));
    }
    QPainter p(&target);
    if (!scene.background || scene.background->isNull())
        p.fillRect(whole, kViewBackColor);
    p.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    QFont font = p.font();
    font.setPointSizeF(font.pointSizeF() * kTwipsPerPixel);
    p.setFont(font);
    if (scene.shapes) {
        // Drawings are kept as their runs of pixels from one repaint to the next
        // (the blue blink, a token moving): stroking their outlines is the
        // dearest part of a repaint.
        thread_local FigureRuns figures;
        const bool runs = TakesRuns(target);
        for (const clsBMShapes::Shape& shape : scene.shapes->Col()) {
            const Figure f =
                FigureOf(*shape, scene.view,
                         !scene.blueShape.isEmpty() && shape->m_sGUID == scene.blueShape);
            // A drawing wholly outside the view leaves every pixel as it is.
            if (Keepable(f) && AreaOf(f, target.size()).isEmpty())
                continue;
            const std::vector<Run>* kept =
                runs && Keepable(f) ? figures.Of(f, target.size()) : nullptr;
            if (kept)
                WriteRuns(target, *kept);
            else
                PaintFigure(p, f);
        }
        figures.EndRepaint();
    }
    for (const PaintedToken& token : scene.tokens)
        PaintToken(p, token);
}

void PaintMiniMap(QImage& target, const MiniMapScene& scene) {
    QPainter p(&target);
    const QRectF whole(0, 0, target.width(), target.height());
    if (scene.background && !scene.background->isNull())
        p.drawImage(whole, *scene.background);
    else
        p.fillRect(whole, Qt::white);
    if (scene.worldW <= 0 || scene.worldH <= 0)
        return;
    const MiniMapRect mini{0, 0, whole.width(), whole.height()};
    auto at = [&](double x, double y) {
        const PointF m = WorldToMiniMap(mini, scene.worldW, scene.worldH, x, y);
        return QPointF(m.x, m.y);
    };
    if (scene.shapes)
        for (const clsBMShapes::Shape& s : scene.shapes->Col()) {
            const double pen =
                std::max(1.0, whole.height() * kTwipsPerPixel / scene.worldH * s->m_nWidth);
            if (s->m_nType == kLine) {
                PaintFigure(p, kLine, {}, at(s->m_nX1, s->m_nY1), at(s->m_nX2, s->m_nY2),
                            s->m_nBorderColor, s->m_nFillColor, pen);
            } else {
                const QRectF box(at(s->m_nX1, s->m_nY1),
                                 QSizeF(std::abs(s->m_nX2 / scene.worldW * mini.w),
                                        std::abs(s->m_nY2 / scene.worldH * mini.h)));
                PaintFigure(p, s->m_nType, box, {}, {}, s->m_nBorderColor, s->m_nFillColor,
                            std::max(1.0, pen));
            }
        }
    // The view rectangle above the drawings, the dots above it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRectF(at(scene.viewOrigin.x, scene.viewOrigin.y),
                      QSizeF(scene.viewSize.w / scene.worldW * mini.w,
                             scene.viewSize.h / scene.worldH * mini.h)));
    const double dotW = 2.0 * scene.foot * mini.w / scene.worldW;
    const double dotH = 2.0 * scene.foot * mini.h / scene.worldH;
    p.setPen(QPen(Qt::white, 1));
    for (const MiniMapDot& dot : scene.dots) {
        p.setBrush(dot.minion ? QColor(Qt::red) : QColor(Qt::blue));
        const QPointF c = at(dot.world.x, dot.world.y);
        p.drawEllipse(QRectF(c.x() - dotW / 2, c.y() - dotH / 2, dotW, dotH));
    }
}

namespace {

// Composed token pictures by what they are made of. A picture is composed at
// its own size, whatever the zoom, and drawn scaled into the token's square at
// each repaint: a zoom step composes nothing again.
using ComposedKey = std::tuple<qint64, qint64, int>;
veld::ImageCache<ComposedKey, 512>& ComposedPictures() {
    static veld::ImageCache<ComposedKey, 512> pictures;
    return pictures;
}

QImage Composed(const QImage& base, const QImage& overlay, int direction);

} // namespace

QImage ComposeTokenPicture(const QImage& base, const QImage& overlay, int direction) {
    const ComposedKey key{base.isNull() ? 0 : base.cacheKey(),
                          overlay.isNull() ? 0 : overlay.cacheKey(), ((direction % 4) + 4) % 4};
    if (auto known = ComposedPictures().Find(key))
        return *known;
    QImage picture = Composed(base, overlay, direction);
    ComposedPictures().Keep(key, picture);
    return picture;
}

namespace {

// The side a token's picture is composed at: its base picture's (or else its
// overlay's), within bounds that keep a huge portrait small in memory.
constexpr int kPlainTokenSide = 32;
constexpr int kLargestTokenSide = 512;

int ComposedSide(const QImage& base, const QImage& overlay) {
    const QImage& sized = base.isNull() ? overlay : base;
    const int side = sized.isNull() ? kPlainTokenSide : std::max(sized.width(), sized.height());
    return std::clamp(side, 1, kLargestTokenSide);
}

QImage Composed(const QImage& base, const QImage& overlay, int direction) {
    const int side = ComposedSide(base, overlay);
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(PaintColor(0xC0FFFF));
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!base.isNull()) {
        p.translate(side / 2.0, side / 2.0);
        p.rotate(((direction % 4) + 4) % 4 * 90.0);
        p.drawImage(QRectF(-side / 2.0, -side / 2.0, side, side), base);
        p.resetTransform();
    }
    if (!overlay.isNull()) {
        const double part = side * 1440.0 / 2540.0;
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRectF(side / 4.0, side / 4.0, part, part), overlay);
    }
    return picture;
}

} // namespace

} // namespace veld::bm
