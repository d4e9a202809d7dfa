#pragma once
// The maps window's canvas: shows the back buffer that the window paints, the
// outline of a drag, the measuring line and the scale bar over it, and hands
// its mouse events (in canvas twips) to the window.

#include <QImage>
#include <QLabel>
#include <QLineF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

namespace overland {

// The scale caption: a double-click on it calibrates the map.
class ScaleLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { emit DblClick(); }
};

class MapCanvas : public QWidget {
    Q_OBJECT
public:
    explicit MapCanvas(QWidget* parent = nullptr);

    QImage& Buffer() { return m_buffer; }
    // Canvas size in twips.
    double Wc() const;
    double Hc() const;

    std::optional<QRectF> outline;   // canvas twips
    std::optional<QLineF> measuring; // canvas twips
    bool scaleBarShown = false;

    ScaleLabel* lblScale;
    QLabel* lblMeasuring;
    QLabel* Label1; // "Loading...", seen only while a map loads

signals:
    void MouseDown(Qt::MouseButton button, double x, double y);
    void MouseMove(double x, double y);
    void MouseUp(Qt::MouseButton button, double x, double y);
    void DblClick();
    void Resized();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage m_buffer;
};

} // namespace overland
