/*
 * Paints the buffer first and the overlays over it, and turns mouse events into signals without
 * interpreting them. Its owner works in twips and Qt in pixels, so kPx multiplies on the way out
 * and divides when painting. paintEvent only reads the public overlay fields, so whoever changes
 * them must call update() afterwards.
 */
#include "overland/ui/mapcanvas.h"

#include "overland/overlandview.h"

#include <QMouseEvent>
#include <QPainter>

namespace overland {

namespace {
constexpr double kPx = kTwipsPerPixel;
}

MapCanvas::MapCanvas(QWidget* parent)
    : QWidget(parent), lblScale(new ScaleLabel(QStringLiteral("1 Day"), this)),
      lblMeasuring(new QLabel(QStringLiteral("Distance"), this)),
      Label1(new QLabel(QStringLiteral("Loading..."), this)) {
    setObjectName(QStringLiteral("picMap"));
    // Without tracking, Qt reports moves only while a button is held, and the window needs the
    // pointer's position at other times too.
    setMouseTracking(true);
    setMinimumSize(200, 150);
    lblScale->setObjectName(QStringLiteral("lblScale"));
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    lblScale->setFont(bold);
    lblScale->setStyleSheet(QStringLiteral("color: rgb(255,255,0); background: transparent;"));
    lblScale->move(int(75 / kPx), int(120 / kPx));
    lblScale->hide();
    lblMeasuring->setObjectName(QStringLiteral("lblMeasuring"));
    lblMeasuring->setStyleSheet(
        QStringLiteral("background: rgb(255,255,192); border: 1px solid black; color: black;"));
    // The label follows close to the pointer, so mouse events over it must go through to the
    // canvas.
    lblMeasuring->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblMeasuring->hide();
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(13.5);
    Label1->setFont(big);
    Label1->adjustSize();
    Label1->move(8, 8);
    Label1->hide(); // shown only while a map loads
}

double MapCanvas::Wc() const {
    return width() * kPx;
}

double MapCanvas::Hc() const {
    return height() * kPx;
}

void MapCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The buffer is null until the window has given it an image; the overlays are painted either
    // way.
    if (!m_buffer.isNull())
        p.drawImage(0, 0, m_buffer);
    if (outline) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(outline->x() / kPx, outline->y() / kPx, outline->width() / kPx,
                          outline->height() / kPx));
    }
    if (measuring) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawLine(QLineF(measuring->p1() / kPx, measuring->p2() / kPx));
    }
    if (scaleBarShown) {
        p.setPen(QPen(QColor(255, 255, 0), 2));
        // The bar has a fixed length of 840 - 120 = 720 twips, 48 pixels at 15 twips each, with an
        // upright at both ends. Zooming changes the caption, not the bar.
        p.drawLine(QLineF(120 / kPx, 480 / kPx, 840 / kPx, 480 / kPx));
        p.drawLine(QLineF(120 / kPx, 360 / kPx, 120 / kPx, 600 / kPx));
        p.drawLine(QLineF(840 / kPx, 360 / kPx, 840 / kPx, 600 / kPx));
    }
}

void MapCanvas::mousePressEvent(QMouseEvent* e) {
    emit MouseDown(e->button(), e->position().x() * kPx, e->position().y() * kPx);
}

void MapCanvas::mouseMoveEvent(QMouseEvent* e) {
    emit MouseMove(e->position().x() * kPx, e->position().y() * kPx);
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* e) {
    emit MouseUp(e->button(), e->position().x() * kPx, e->position().y() * kPx);
}

// The release that follows a double-click still arrives as MouseUp, without a MouseDown of its
// own.
void MapCanvas::mouseDoubleClickEvent(QMouseEvent*) {
    emit DblClick();
}

void MapCanvas::resizeEvent(QResizeEvent*) {
    emit Resized();
}

} // namespace overland
