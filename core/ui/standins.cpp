#include "core/ui/standins.h"
#include "core/globals.h"
#include "core/startuphooks.h"
#include "platform/textfile.h"
#include "platform/windowregistry.h"

#include <QTextEdit>

namespace veld {
namespace {

// Registers a new top-level window under its name; it is destroyed when closed.
template <typename W> W* makeWindow(const QString& name, const QString& title) {
    auto* w = new W; // owned by Qt: deleted on close
    w->setObjectName(name);
    w->setWindowTitle(title);
    w->setAttribute(Qt::WA_DeleteOnClose);
    WindowRegistry::Instance().Add(w);
    return w;
}

struct StandIns {
    void showVersionNotes() {
        auto* w = makeWindow<QTextEdit>(QStringLiteral("frmViewer"), QStringLiteral("Viewer"));
        w->setReadOnly(true);
        w->setPlainText(ReadTextFile(g_sAppPath + QStringLiteral("VerChg.txt")));
        w->resize(560, 400);
        w->show();
    }
};

StandIns& standIns() {
    static StandIns s;
    return s;
}

} // namespace

void InstallStandInHooks() {
    StandIns& s = standIns();
    StartupHooks& h = Hooks();
    h.showVersionNotes = [&s] { s.showVersionNotes(); };
}

} // namespace veld
