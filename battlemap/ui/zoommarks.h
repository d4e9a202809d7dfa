#pragma once
// The zoom slider's marks ("1/10x", "1x", "5x", "10x"), each drawn centred
// under the slider's handle at the value that gives its magnification, so every
// mark shows and stands where the handle gives that zoom.

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class QSlider;

class ZoomMarks : public QWidget {
public:
    struct Mark {
        QString text;
        int value; // the slider value closest to the magnification
    };

    explicit ZoomMarks(QSlider* slider, QWidget* parent = nullptr);

    const QList<Mark>& Marks() const { return m_marks; }
    // Where mark `index` is drawn, in this widget.
    QRect MarkRect(int index) const;
    // The slider handle's centre at `value`, across this widget.
    int HandleCentre(int value) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSlider* m_slider;
    QList<Mark> m_marks;
};
