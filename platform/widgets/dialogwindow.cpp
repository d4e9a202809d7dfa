/*
 * Ties keys to buttons with window-wide shortcuts, so that a plain widget answers Enter and Escape
 * as a QDialog would.
 */
#include "platform/widgets/dialogwindow.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

namespace veld {

namespace {

void ClickOn(QWidget* window, const QKeySequence& key, QAbstractButton* button) {
    auto* shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    // The button is the connection's context: once it is deleted, the lambda holding its pointer
    // no longer runs. The visibility check keeps a key from pressing a hidden button.
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled() && button->isVisible())
            button->click();
    });
}

} // namespace

void MakeDialog(QWidget* window, QAbstractButton* defaultButton, QAbstractButton* cancel) {
    window->setWindowFlags(kDialogFlags);
    if (defaultButton) {
        // Other kinds of button have no default look but still get the keys.
        if (auto* push = qobject_cast<QPushButton*>(defaultButton))
            push->setDefault(true);
        ClickOn(window, QKeySequence(Qt::Key_Return), defaultButton);
        ClickOn(window, QKeySequence(Qt::Key_Enter), defaultButton);
    }
    if (cancel)
        CancelOnEscape(window, cancel);
}

void CancelOnEscape(QWidget* window, QAbstractButton* cancel) {
    ClickOn(window, QKeySequence(Qt::Key_Escape), cancel);
}

} // namespace veld
