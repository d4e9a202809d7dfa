/*
 * Paints the login banner from scratch on each paint event, with every position taken from the
 * current size so the picture follows the widget. Ridge and Keep turn a size into closed paths,
 * and paintEvent fills them in order from back to front: sky, stars, moon, far ridge, near hill,
 * keep, window, title. Each layer covers the ones before it, so the order of the drawing calls is
 * the depth order. Ridge, Keep and the window share the same fractions of the height and must be
 * changed together to stay aligned.
 */
#include "characters/ui/loginbanner.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// A ridge line across the width: x from 0 to 1, y as a fraction of the height.
QPainterPath Ridge(const QSizeF& size, std::initializer_list<QPointF> points) {
    QPainterPath path;
    // Starting and ending on the bottom edge makes the ridge line a filled area that reaches down
    // to the banner's foot.
    path.moveTo(0, size.height());
    for (const QPointF& p : points)
        path.lineTo(p.x() * size.width(), p.y() * size.height());
    path.lineTo(size.width(), size.height());
    path.closeSubpath();
    return path;
}

// A keep on the near hill: a tall tower between two lower ones, with battlements.
QPainterPath Keep(const QSizeF& size) {
    // One unit is 1/96 of the height, so tower widths also follow the height; only the keep's
    // centre x follows the width.
    const double u = size.height() / 96.0;
    const double base = size.height() * 0.80;
    const double x = size.width() * 0.74;
    QPainterPath path;
    auto tower = [&](double left, double width, double height) {
        path.addRect(QRectF(left, base - height, width, height));
        // Merlons are 2u wide with 2u gaps, and one is placed only if it fits whole: a 10u tower
        // gets three (at 0, 4u, 8u), the 16u tower four. The 0.1 absorbs rounding, without which
        // the last merlon could drop out.
        for (double b = left; b + 2 * u <= left + width + 0.1; b += 4 * u)
            path.addRect(QRectF(b, base - height - 3 * u, 2 * u, 3 * u));
    };
    tower(x - 18 * u, 10 * u, 26 * u);
    tower(x - 8 * u, 16 * u, 40 * u);
    tower(x + 8 * u, 10 * u, 22 * u);
    path.addRect(QRectF(x - 18 * u, base - 14 * u, 36 * u, 14 * u));
    // The wall overlaps all three towers; the default odd-even rule would leave the overlaps as
    // holes.
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace

LoginBanner::LoginBanner(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("Picture1"));
    setMinimumSize(120, 60);
}

void LoginBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = this->size();
    const double h = size.height();

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(14, 20, 48));
    sky.setColorAt(0.55, QColor(58, 46, 92));
    sky.setColorAt(0.85, QColor(196, 110, 70));
    p.fillRect(rect(), sky);

    // Stars at fixed places, thinning towards the horizon.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 250, 230, 200));
    // Taking the fractional part scatters the stars without a random source, so every repaint puts
    // them in the same places. Star 1 lands at 0.748 of the width and 0.218 of the height.
    for (int i = 0; i < 40; ++i) {
        const double sx = std::fmod(i * 0.6180339 + 0.13, 1.0) * size.width();
        const double sy = std::fmod(i * 0.4142135 + 0.07, 1.0) * h * 0.45;
        p.drawEllipse(QPointF(sx, sy), 0.6 + (i % 3) * 0.3, 0.6 + (i % 3) * 0.3);
    }

    // The moon with a soft glow.
    const QPointF moon(size.width() * 0.16, h * 0.26);
    QRadialGradient glow(moon, h * 0.28);
    glow.setColorAt(0, QColor(255, 240, 200, 120));
    glow.setColorAt(1, QColor(255, 240, 200, 0));
    p.setBrush(glow);
    p.drawEllipse(moon, h * 0.28, h * 0.28);
    p.setBrush(QColor(250, 236, 200));
    p.drawEllipse(moon, h * 0.09, h * 0.09);

    p.setBrush(QColor(44, 36, 70));
    p.drawPath(Ridge(size, {{0, 0.66},
                            {0.12, 0.52},
                            {0.22, 0.62},
                            {0.36, 0.46},
                            {0.5, 0.6},
                            {0.63, 0.5},
                            {0.8, 0.64},
                            {0.92, 0.54},
                            {1, 0.6}}));
    p.setBrush(QColor(16, 12, 26));
    p.drawPath(
        Ridge(size, {{0, 0.86}, {0.2, 0.8}, {0.45, 0.84}, {0.66, 0.8}, {0.85, 0.78}, {1, 0.82}}));
    p.drawPath(Keep(size));
    // One lit window in the keep.
    p.setBrush(QColor(255, 190, 90));
    // This is the same unit as in Keep: the window is centred on the middle tower, from 30u to 25u
    // above its base, clear of the 14u wall.
    const double u = h / 96.0;
    p.drawRect(QRectF(size.width() * 0.74 - 1.5 * u, h * 0.80 - 30 * u, 3 * u, 5 * u));

    // The name, with a shadow so it reads on every part of the sky.
    QFont title(QStringLiteral("Times New Roman"));
    title.setBold(true);
    title.setPixelSize(std::max(12, int(h * 0.36)));
    p.setFont(title);
    const QRectF band(0, h * 0.04, size.width(), h * 0.5);
    // The shadow goes first, two pixels right and down, so that the gold text covers it.
    p.setPen(QColor(0, 0, 0, 170));
    p.drawText(band.translated(2, 2), Qt::AlignCenter, QStringLiteral("Veldmoran"));
    p.setPen(QColor(238, 206, 128));
    p.drawText(band, Qt::AlignCenter, QStringLiteral("Veldmoran"));
}
