#pragma once
// The texts of a shown window that do not fit their widget: every visible
// label, button and check box whose text needs more width than it was given.
// Each window's test calls it after loading; an empty answer means nothing is
// clipped at the default font.

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace veldtest {

inline QStringList ClippedTexts(const QWidget& window) {
    QStringList out;
    const auto check = [&](const QWidget& w, const QString& text) {
        if (text.isEmpty() || !w.isVisibleTo(&window))
            return;
        // A push button's size hint has a style minimum wider than short
        // texts; what must fit is the text itself.
        const int needed = qobject_cast<const QPushButton*>(&w)
                               ? w.fontMetrics().horizontalAdvance(QString(text).remove(u'&')) + 4
                               : std::max(w.sizeHint().width(), w.minimumSizeHint().width());
        if (needed > w.width())
            out << (w.objectName().isEmpty() ? text : w.objectName()) +
                       QStringLiteral(" (%1 > %2)").arg(needed).arg(w.width());
    };
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (!label->wordWrap())
            check(*label, label->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        check(*button, button->text());
    return out;
}

} // namespace veldtest
