// The composition root: the real dialogs, the windows start-up reaches, then
// the start-up sequence. The program lives on in its windows' events.
#include "core/duplicatesessions.h"
#include "core/globals.h"
#include "core/startup.h"
#include "core/startuphooks.h"
#include "emotes_macros/clsemotes.h"
#include "mainwindow/ui/windowhooks.h"
#include "platform/teskmacrostore.h"
#include "platform/textfile.h"
#include "platform/widgets/qtdialogs.h"
#include "platform/widgets/textstart.h"
#include "platform/widgets/windowplacement.h"

#include <QApplication>
#include <QIcon>
#include <algorithm>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veldmoran"));
    veld::SetDialogService(std::make_unique<veld::QtDialogs>());
    veld::InstallWindowPlacement(app);
    veld::InstallTextStarts(app);
    veld::InstallWindowHooks();
    veld::Hooks().loadOldMacros = [](const QString& path) { TeskMacroStore::Global().Load(path); };
    veld::Hooks().createEmotes = [] { CreateGlobalEmotes(g_sAppPath, g_sEmotesPath); };
    const QString appPath = QCoreApplication::applicationDirPath() + u'/';
    QApplication::setWindowIcon(
        QIcon(veld::ResolvePath(appPath + QStringLiteral("Graphics/Veldmoran.ico"))));

    // Start-up runs before the event loop: with no window left (a cancelled
    // login) the program ends here.
    GlobalFunctions::Main(appPath);
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool anyShown = std::any_of(windows.begin(), windows.end(),
                                      [](const QWidget* w) { return w->isVisible(); });
    const int result = anyShown && !veld::ProgramEnded() ? app.exec() : 0;
    // The session's socket and lock go while the application still exists.
    veld::OwnSessionBeacon().Stop();
    return result;
}
