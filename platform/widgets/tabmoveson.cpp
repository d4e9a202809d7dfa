/*
 * Gives a text box Tab for moving the focus and Ctrl+Tab for typing a tab: the constructor sets
 * the first on the box, and the event filter handles the second, claiming the key from shortcuts
 * before the key press arrives.
 */
#include "platform/widgets/tabmoveson.h"

#include <QKeyEvent>
#include <QTextEdit>

namespace veld {

TabMovesOn::TabMovesOn(QTextEdit* box) : QObject(box), m_box(box) {
    box->setTabChangesFocus(true);
    box->installEventFilter(this);
}

bool TabMovesOn::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_box ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrlTab = key->key() == Qt::Key_Tab &&
                         (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (!ctrlTab)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // the box takes Ctrl+Tab before any shortcut
        return true;
    }
    // insertPlainText would change a read-only box too; there the key is swallowed and nothing is
    // typed.
    if (!m_box->isReadOnly())
        m_box->insertPlainText(QStringLiteral("\t"));
    return true;
}

} // namespace veld
