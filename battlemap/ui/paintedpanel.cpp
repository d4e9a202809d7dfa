#include "battlemap/ui/paintedpanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PaintedPanel::PaintedPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (onPaint)
        onPaint(painter);
}

void PaintedPanel::mousePressEvent(QMouseEvent* event) {
    if (onPress)
        onPress(event);
}

void PaintedPanel::mouseMoveEvent(QMouseEvent* event) {
    if (onMove)
        onMove(event);
}

void PaintedPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (onRelease)
        onRelease(event);
}

void PaintedPanel::keyPressEvent(QKeyEvent* event) {
    if (onKey)
        onKey(event);
    else
        QWidget::keyPressEvent(event);
}

void PaintedPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (onResize)
        onResize();
}
