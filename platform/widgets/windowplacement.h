#pragma once
// Where and how wide a window opens: every top-level window opens wholly on the
// screen that holds the main window, its frame inside the work area (placed
// again once the window manager has told its real frame, and whenever it grows
// past the screen), at least as wide as its title needs in the title bar, and a
// window the user must answer first (a modal box, the login) comes to the front
// with the focus.

#include <QRect>
#include <QString>

class QApplication;
class QWidget;

namespace veld {

// The screen area a window of the program may take: the available area of the
// screen that holds the main window ("frmMain" in the window registry), else of
// the primary screen.
QRect ProgramScreenArea();

// Moves `window` (its frame estimated before it is mapped) so that it lies
// wholly in `area`; a window larger than the area keeps its top-left corner in it.
void KeepOnScreen(QWidget* window, const QRect& area);

// Widens `window` to its title's width where it is narrower.
void FitTitle(QWidget* window);

// Installs the placement for every top-level window the application shows.
void InstallWindowPlacement(QApplication& app);

} // namespace veld
