/*
 * Opens each window at most once by asking the registry for it by name before making a new one.
 */
#include "refdata/ui/referencewindows.h"

#include "platform/windowregistry.h"
#include "refdata/ui/frmhelp.h"
#include "refdata/ui/frmonlinereference.h"

namespace veld {

namespace {
template <typename Window> Window& ShowSingle(const QString& name) {
    // The name must match the one the window registers under, or a second window would be made.
    auto* window = qobject_cast<Window*>(WindowRegistry::Instance().Find(name));
    if (!window)
        window = new Window; // owns itself: it is deleted when closed
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}
} // namespace

frmOnlineReference& ShowOnlineReference() {
    return ShowSingle<frmOnlineReference>(QStringLiteral("frmOnlineReference"));
}

frmHelp& ShowHelp() {
    return ShowSingle<frmHelp>(QStringLiteral("frmHelp"));
}

} // namespace veld
