#pragma once
// Small layout pieces the sheet's tabs share.

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

// The widgets side by side, the rest of the line empty.
inline QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch(1);
    return row;
}

} // namespace charsheet::ui
