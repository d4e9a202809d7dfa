#pragma once
// The texts of a shown window that do not fit their widget: every visible
// label, button and check box whose text needs more width than it was given.
// Each window's test calls it after loading; an empty answer means nothing is
// clipped at the default font.

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace veldtest {

inline QStringList ClippedTexts(const QWidget& window) {
    QStringList out;
    const auto check = [&](const QWidget& w, const QString& text) {
        if (text.isEmpty() || !w.isVisibleTo(&window))
            return;
        if (w.sizeHint().width() > w.width() || w.minimumSizeHint().width() > w.width())
            out << (w.objectName().isEmpty() ? text : w.objectName()) +
                       QStringLiteral(" (%1 > %2)").arg(w.sizeHint().width()).arg(w.width());
    };
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (!label->wordWrap())
            check(*label, label->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        check(*button, button->text());
    return out;
}

} // namespace veldtest
