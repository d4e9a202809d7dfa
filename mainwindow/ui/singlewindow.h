#pragma once
// The tool windows that exist once: the open one is shown again and brought to
// the front; otherwise a new one is made (it owns itself and is deleted when it
// closes) and shown.

#include "platform/windowregistry.h"

#include <QString>
#include <QWidget>

namespace veld {

inline void BringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

template <typename Window> Window* ShowSingleWindow(const QString& name) {
    auto* window = qobject_cast<Window*>(WindowRegistry::Instance().Find(name));
    if (!window)
        window = new Window; // owned by Qt: deleted when it closes
    BringToFront(window);
    return window;
}

} // namespace veld
