#pragma once
// A plain widget whose painting and mouse and key events are handed to its
// window: the battle map's view, its waiting area and its mini-map, each of
// which the window draws itself.

#include <QWidget>
#include <functional>

class QMouseEvent;
class QKeyEvent;

class PaintedPanel : public QWidget {
    Q_OBJECT
public:
    explicit PaintedPanel(QWidget* parent = nullptr);

    std::function<void(QPainter&)> onPaint;
    std::function<void(QMouseEvent*)> onPress;
    std::function<void(QMouseEvent*)> onMove;
    std::function<void(QMouseEvent*)> onRelease;
    std::function<void(QKeyEvent*)> onKey;
    std::function<void()> onResize;
    // The tip to show at a point of the panel; none when it answers "".
    std::function<QString(QPoint)> onToolTip;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
