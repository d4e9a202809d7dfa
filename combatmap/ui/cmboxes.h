#pragma once
// The two picture boxes of a combat map window: the map box shows the drawn
// map stretched over its whole area (so after a resize the old view fills the
// new box until the next redraw) with the zoom rubber band drawn over it; the
// overview shows the whole background with the view's outline. The mouse's
// shapes (drag outline, target outline, targeting line) are an overlay drawn
// on each repaint, never written into the map's image.

#include <QColor>
#include <QImage>
#include <QLine>
#include <QWidget>
#include <functional>
#include <optional>

namespace veld::cm {

class CMMapBox : public QWidget {
public:
    explicit CMMapBox(QWidget* parent = nullptr);
    void SetImage(const QImage& image);
    const QImage& Image() const { return m_image; }
    // The rubber band of a zoom drag, in view pixels; none hides it.
    void SetBand(const std::optional<QRect>& band);
    const std::optional<QRect>& Band() const { return m_band; }
    // The target outline and the targeting line (two pixels wide, in that
    // colour); none hides them.
    void SetTargetOutline(const std::optional<QRect>& outline, const QColor& color = Qt::red);
    void SetTargetLine(const std::optional<QLine>& line, const QColor& color = Qt::red);
    const std::optional<QRect>& TargetOutline() const { return m_target; }
    const std::optional<QLine>& TargetLine() const { return m_line; }
    const QColor& TargetColor() const { return m_targetColor; }
    // A brush outline (a circle in its bounding rectangle); none hides it.
    void SetCursorCircle(const std::optional<QRect>& circle);
    const std::optional<QRect>& CursorCircle() const { return m_circle; }

    std::function<void(QMouseEvent*)> onPress, onMove, onRelease;
    // The mouse as the windows' handlers take it: on down and up the button
    // pressed or released, on move the buttons held; view pixels.
    void SetMouseHandlers(std::function<void(Qt::MouseButton, double, double)> down,
                          std::function<void(Qt::MouseButtons, double, double)> move,
                          std::function<void(Qt::MouseButton, double, double)> up);
    std::function<void()> onResize;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QImage m_image;
    std::optional<QRect> m_band;
    std::optional<QRect> m_target;
    std::optional<QLine> m_line;
    std::optional<QRect> m_circle;
    QColor m_targetColor = Qt::red;
    QColor m_lineColor = Qt::red;
};

class CMOverviewBox : public QWidget {
public:
    explicit CMOverviewBox(QWidget* parent = nullptr);
    void SetImage(const QImage& image, const std::optional<QRect>& outline);
    const std::optional<QRect>& Outline() const { return m_outline; }

    // Button: the button pressed (down) or the buttons held (move).
    std::function<void(Qt::MouseButtons buttons, double x, double y)> onMouseDown, onMouseMove;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QImage m_image;
    std::optional<QRect> m_outline;
};

} // namespace veld::cm
