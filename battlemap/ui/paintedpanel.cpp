/*
 * Forwards each Qt event to the matching callback if its owner has set one. Unset callbacks are
 * skipped; tips and keys then fall back to QWidget's own handling.
 */
#include "battlemap/ui/paintedpanel.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

PaintedPanel::PaintedPanel(QWidget* parent) : QWidget(parent) {
    // Qt no longer erases the background before a paint, so onPaint must cover the whole exposed
    // area or old pixels stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool PaintedPanel::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip || !onToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = onToolTip(help->pos());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this);
    return true;
}

void PaintedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (onPaint)
        onPaint(painter);
}

void PaintedPanel::mousePressEvent(QMouseEvent* event) {
    // The base class is not called, so even without a callback the press stays accepted and does
    // not travel on to the parent.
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
