#pragma once
// Every text of a window that its widget shows cut off: a label, button, check
// box, option button, group title or tab narrower than its text. Only widgets
// shown in the window count, so a test checks each page it brings forward.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace veldtest {

inline QString Describe(const QWidget* w, const QString& text) {
    return (w->objectName().isEmpty() ? QString::fromUtf8(w->metaObject()->className())
                                      : w->objectName()) +
           QStringLiteral(" \"") + text + u'"';
}

inline QStringList ClippedTexts(const QWidget& window) {
    QStringList clipped;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
                continue;
            for (const QString& line : label->text().split(u'\n'))
                if (fm.horizontalAdvance(line) > label->contentsRect().width() ||
                    fm.height() > label->contentsRect().height())
                    clipped << Describe(w, line);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            // A push button's size hint carries a style minimum wider than
            // short texts; what must fit is the text itself.
            const int needed =
                qobject_cast<const QPushButton*>(w)
                    ? fm.horizontalAdvance(QString(button->text()).remove(u'&')) + 4
                    : button->minimumSizeHint().width();
            if (button->width() < needed || button->height() < fm.height())
                clipped << Describe(w, button->text());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            if (fm.horizontalAdvance(group->title()) + 8 > group->width())
                clipped << Describe(w, group->title());
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (fm.horizontalAdvance(tabs->tabText(i)) > tabs->tabRect(i).width())
                    clipped << Describe(w, tabs->tabText(i));
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            if (combo->width() < combo->minimumSizeHint().width())
                clipped << Describe(w, combo->currentText());
        }
    }
    return clipped;
}

} // namespace veldtest
