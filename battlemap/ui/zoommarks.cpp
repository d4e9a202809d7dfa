/*
 * Places text marks under a slider by asking the slider's own style where its handle would stand
 * at each mark's value. The constructor fixes the marks, MarkRect turns a value into a rectangle
 * through HandleCentre, and painting uses those rectangles. The slider is held by plain pointer
 * and must outlive any call that measures or paints.
 */
#include "battlemap/ui/zoommarks.h"

#include "battlemap/bmview.h"

#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cmath>

namespace {

// The slider value whose zoom comes closest to `magnification` times.
int ValueFor(double magnification) {
    // Magnification is the reciprocal of ZoomValue. The strict comparison below keeps the lower
    // slider value on a tie.
    int best = veld::bm::kSliderMin;
    for (int v = veld::bm::kSliderMin; v <= veld::bm::kSliderMax; ++v)
        if (std::abs(1.0 / veld::bm::ZoomValue(v) - magnification) <
            std::abs(1.0 / veld::bm::ZoomValue(best) - magnification))
            best = v;
    return best;
}

} // namespace

ZoomMarks::ZoomMarks(QSlider* slider, QWidget* parent) : QWidget(parent), m_slider(slider) {
    setObjectName(QStringLiteral("lblScale"));
    // Keep these in ascending value order: minimumSizeHint measures the gap between neighbours.
    m_marks = {{QStringLiteral("1/10x"), veld::bm::kSliderMin},
               {QStringLiteral("1x"), veld::bm::kSliderOneToOne},
               {QStringLiteral("5x"), ValueFor(5)},
               {QStringLiteral("10x"), ValueFor(10)}};
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int ZoomMarks::HandleCentre(int value) const {
    QStyleOptionSlider opt;
    opt.initFrom(m_slider);
    opt.orientation = m_slider->orientation();
    opt.minimum = m_slider->minimum();
    opt.maximum = m_slider->maximum();
    // The style places the handle by sliderPosition, so a hypothetical value can be measured
    // without moving the real slider.
    opt.sliderPosition = value;
    opt.sliderValue = value;
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect handle = m_slider->style()->subControlRect(QStyle::CC_Slider, &opt,
                                                           QStyle::SC_SliderHandle, m_slider);
    // Both points go through the shared window's coordinates, since slider and marks may have
    // different parents.
    return m_slider->mapTo(window(), handle.center()).x() - mapTo(window(), QPoint()).x();
}

QRect ZoomMarks::MarkRect(int index) const {
    const Mark& mark = m_marks.at(index);
    const int width = fontMetrics().horizontalAdvance(mark.text);
    // Centred under the handle, kept inside the widget at both ends.
    int left = HandleCentre(mark.value) - width / 2;
    // The outer max wins when the text is wider than the widget, so its start stays visible.
    left = std::max(0, std::min(left, this->width() - width));
    return {left, 0, width, fontMetrics().height()};
}

QSize ZoomMarks::minimumSizeHint() const {
    // Wide enough that the closest marks do not run into each other: the slider
    // spreads its values over about the widget's width.
    const int span = veld::bm::kSliderMax - veld::bm::kSliderMin;
    int width = 0;
    for (qsizetype i = 0; i + 1 < m_marks.size(); ++i) {
        const int gap = m_marks[i + 1].value - m_marks[i].value;
        // Centred neighbours each reach half their width into the gap, plus one space between
        // them.
        const int needs = (fontMetrics().horizontalAdvance(m_marks[i].text) +
                           fontMetrics().horizontalAdvance(m_marks[i + 1].text)) /
                              2 +
                          fontMetrics().horizontalAdvance(u' ');
        // Scales the need up to the full range: 40 pixels between marks 10 values apart on a span
        // of 30 asks for 120. The max avoids dividing by zero when two marks share a value.
        width = std::max(width, needs * span / std::max(gap, 1));
    }
    const int handle = m_slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, m_slider);
    // The handle's centre travels less than the full width, hence the added handle length.
    return {width + handle + fontMetrics().horizontalAdvance(m_marks.first().text),
            fontMetrics().height()};
}

QSize ZoomMarks::sizeHint() const {
    return minimumSizeHint();
}

void ZoomMarks::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    for (qsizetype i = 0; i < m_marks.size(); ++i)
        painter.drawText(MarkRect(static_cast<int>(i)), Qt::AlignCenter, m_marks[i].text);
}
