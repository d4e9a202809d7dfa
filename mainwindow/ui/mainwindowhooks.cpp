/*
 * Connects start-up and the chat rooms to the windows they open. Each hook looks up its window
 * only when it runs, so installing the hooks creates none.
 */
#include "mainwindow/ui/mainwindowhooks.h"

#include "chat/scriptroom.h"
#include "mainwindow/ui/frmdicecalculator.h"

#include "core/startuphooks.h"
#include "mainwindow/ui/frmmain.h"
#include "mainwindow/ui/frmviewer.h"

#include <QPointer>

namespace veld {

frmMain& MainWindow() {
    // The pointer clears itself when the window is deleted, so a later call makes a new window
    // instead of returning a dangling reference.
    static QPointer<frmMain> main;
    if (!main) {
        main = new frmMain; // owns itself: the stop sequence closes and deletes it
        main->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *main;
}

void InstallMainWindowHooks() {
    StartupHooks& hooks = Hooks();
    hooks.mainWindowTitle = [] { return MainWindow().windowTitle(); };
    hooks.setMainWindowTitle = [](const QString& title) { MainWindow().setWindowTitle(title); };
    hooks.showMainWindow = [] { MainWindow().show(); };
    hooks.showVersionNotes = [] { frmViewer::Instance()->LoadInVersionChangesFile(); };
    // A room's Dice button opens the calculator.
    chat::Services().ShowDiceCalculator = [] { frmDiceCalculator::DisplayMe(); };
}

} // namespace veld
