#pragma once
// Unloading a window: its close handlers run and may cancel; when they accept,
// the window is destroyed at once and so leaves the window registry. Windows in
// the registry own themselves (others hold them only through QPointer), so the
// unload is what ends them.

#include <QPointer>
#include <QWidget>

namespace veld {

// True when the window accepted its close and is gone. A window whose close
// handler is running (see ClosingScope) is left to that handler: Qt answers
// true to a second close of a closing window, and destroying it then would pull
// the window out from under its own handler.
bool UnloadForm(QWidget* window);

// Marks a window as closing while its close handler runs, so that a window it
// unloads, which unloads it back (the main window and the connection window
// do), does not destroy it in the middle of its handler.
class ClosingScope {
public:
    explicit ClosingScope(QWidget* window);
    ~ClosingScope();
    ClosingScope(const ClosingScope&) = delete;
    ClosingScope& operator=(const ClosingScope&) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_wasClosing;
};

// True while a ClosingScope for the window is alive.
bool IsClosing(const QWidget* window);

} // namespace veld
