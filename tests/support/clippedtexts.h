#pragma once
// Every text of a window that its widget is too narrow to show: buttons, check
// boxes and single-line labels narrower than their smallest size hint. A
// window's test calls it after loading and expects an empty list.

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

inline QStringList ClippedTexts(const QWidget& window) {
    QStringList out;
    const auto check = [&](const QWidget* w, const QString& text) {
        if (w->isVisibleTo(&window) && !text.isEmpty() && w->width() < w->minimumSizeHint().width())
            out << QStringLiteral("%1 \"%2\": %3 < %4")
                       .arg(w->objectName(), text)
                       .arg(w->width())
                       .arg(w->minimumSizeHint().width());
    };
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>())
        check(b, b->text());
    for (const QLabel* l : window.findChildren<QLabel*>())
        if (!l->wordWrap())
            check(l, l->text());
    return out;
}
