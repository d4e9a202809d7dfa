/*
 * Watches one widget through an event filter and calls onLeave, which must not be empty, at each
 * focus loss.
 */
#include "platform/widgets/leavewatcher.h"

#include <QEvent>
#include <QWidget>

namespace veld {

LeaveWatcher::LeaveWatcher(QWidget* box, std::function<void()> onLeave)
    : QObject(box), m_onLeave(std::move(onLeave)) {
    box->installEventFilter(this);
}

bool LeaveWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        m_onLeave();
    // The box still handles the event itself.
    return QObject::eventFilter(watched, event);
}

} // namespace veld
