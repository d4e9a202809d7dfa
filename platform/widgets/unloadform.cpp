/*
 * Keeps the closing mark as a property on the window itself, so that UnloadForm can see a
 * ClosingScope set elsewhere and leave that window alone.
 */
#include "platform/widgets/unloadform.h"

#include <QPointer>

namespace veld {
namespace {

constexpr const char* kClosingProperty = "veldClosing";

} // namespace

bool IsClosing(const QWidget* window) {
    return window && window->property(kClosingProperty).toBool();
}

ClosingScope::ClosingScope(QWidget* window) : m_window(window), m_wasClosing(IsClosing(window)) {
    if (window)
        window->setProperty(kClosingProperty, true);
}

// Restores the earlier value instead of clearing it, so an inner scope does not end the mark of an
// outer one.
ClosingScope::~ClosingScope() {
    if (m_window)
        m_window->setProperty(kClosingProperty, m_wasClosing);
}

bool UnloadForm(QWidget* window) {
    if (!window)
        return true;
    if (IsClosing(window))
        return false; // its running close finishes it
    QPointer<QWidget> guard(window);
    if (!window->close())
        return false;
    delete guard.data(); // a delete-on-close window may already be gone
    return true;
}

} // namespace veld
