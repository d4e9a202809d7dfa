#pragma once
// Small layout pieces the sheet's tabs share.

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <initializer_list>

namespace charsheet::ui {

inline QLabel* Caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

// A number box a few digits wide.
inline void NarrowBox(QLineEdit* box, const QString& sample) {
    const int width = box->fontMetrics().horizontalAdvance(sample) + 16;
    box->setMinimumWidth(width);
    box->setMaximumWidth(width + 24);
}

// A button whose caption keeps some air on both sides: the style's own margin
// alone leaves a long caption pressed against the frame.
inline void RoomyButton(QPushButton* button) {
    button->setMinimumWidth(button->sizeHint().width() +
                            2 * button->fontMetrics().averageCharWidth());
}

// The widgets side by side, the rest of the line empty.
inline QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch(1);
    return row;
}

} // namespace charsheet::ui
