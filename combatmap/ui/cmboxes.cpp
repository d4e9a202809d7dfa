/*
 * Two widgets that paint a stored picture over their whole area and pass mouse events on to
 * replaceable callbacks. The setters store new state and ask for an update, so Qt repaints later
 * and can merge several changes into one paint. The paint methods read that state and change
 * nothing. An event whose callback is unset is dropped.
 */
#include "combatmap/ui/cmboxes.h"

#include <QMouseEvent>
#include <QPainter>

namespace veld::cm {

CMMapBox::CMMapBox(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // area itself; that is why a null image is painted as white.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive with no button held too, so handlers must look at the buttons they are given.
    setMouseTracking(true);
}

void CMMapBox::SetImage(const QImage& image) {
    m_image = image;
    update();
}

void CMMapBox::SetBand(const std::optional<QRect>& band) {
    m_band = band;
    update();
}

void CMMapBox::SetMouseHandlers(std::function<void(Qt::MouseButton, double, double)> down,
                                std::function<void(Qt::MouseButtons, double, double)> move,
                                std::function<void(Qt::MouseButton, double, double)> up) {
    // Replaces whatever was in onPress, onMove and onRelease. The three functions are called
    // unchecked, so an empty one would throw at the first event.
    onPress = [down = std::move(down)](QMouseEvent* e) {
        down(e->button(), e->position().x(), e->position().y());
    };
    onMove = [move = std::move(move)](QMouseEvent* e) {
        move(e->buttons(), e->position().x(), e->position().y());
    };
    onRelease = [up = std::move(up)](QMouseEvent* e) {
        up(e->button(), e->position().x(), e->position().y());
    };
}

void CMMapBox::SetTargetOutline(const std::optional<QRect>& outline, const QColor& color) {
    m_target = outline;
    m_targetColor = color;
    update();
}

void CMMapBox::SetTargetLine(const std::optional<QLine>& line, const QColor& color) {
    m_line = line;
    m_lineColor = color;
    update();
}

void CMMapBox::SetCursorCircle(const std::optional<QRect>& circle) {
    m_circle = circle;
    update();
}

// Later shapes cover earlier ones: picture, band, line, target, then circle.
void CMMapBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_image.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawImage(rect(), m_image);
    if (m_band) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // A drag to the left or upwards gives a negative width or height, which normalized turns
        // round.
        painter.drawRect(m_band->normalized());
    }
    if (m_line) {
        painter.setPen(QPen(m_lineColor, 2));
        painter.drawLine(*m_line);
    }
    if (m_target) {
        painter.setPen(QPen(m_targetColor, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_target->normalized());
    }
    if (m_circle) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(*m_circle);
    }
}

void CMMapBox::mousePressEvent(QMouseEvent* e) {
    if (onPress)
        onPress(e);
}
void CMMapBox::mouseMoveEvent(QMouseEvent* e) {
    if (onMove)
        onMove(e);
}
void CMMapBox::mouseReleaseEvent(QMouseEvent* e) {
    if (onRelease)
        onRelease(e);
}
void CMMapBox::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (onResize)
        onResize();
}

CMOverviewBox::CMOverviewBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CMOverviewBox::SetImage(const QImage& image, const std::optional<QRect>& outline) {
    m_image = image;
    m_outline = outline;
    update();
}

void CMOverviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_image.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawImage(rect(), m_image);
    if (m_outline) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, so 30 is cut
        // to 29 to cover 30 pixels.
        painter.drawRect(m_outline->adjusted(0, 0, -1, -1));
    }
}

void CMOverviewBox::mousePressEvent(QMouseEvent* e) {
    // The single button converts to a set of buttons, so one kind of handler serves both press and
    // move.
    if (onMouseDown)
        onMouseDown(e->button(), e->position().x(), e->position().y());
}

void CMOverviewBox::mouseMoveEvent(QMouseEvent* e) {
    if (onMouseMove)
        onMouseMove(e->buttons(), e->position().x(), e->position().y());
}

} // namespace veld::cm
