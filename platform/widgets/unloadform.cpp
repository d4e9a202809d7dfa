#include "platform/widgets/unloadform.h"

#include <QPointer>

namespace veld {

bool UnloadForm(QWidget* window) {
    if (!window)
        return true;
    QPointer<QWidget> guard(window);
    if (!window->close())
        return false;
    delete guard.data(); // a delete-on-close window may already be gone
    return true;
}

} // namespace veld
