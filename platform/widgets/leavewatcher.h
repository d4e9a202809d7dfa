#pragma once
// Runs a piece of code each time a widget loses the focus, as the original's
// LostFocus events do (a multi-line box commits or saves when it is left).
// The watcher is a child of the widget and ends with it.

#include <QObject>
#include <functional>

class QWidget;

namespace veld {

class LeaveWatcher : public QObject {
public:
    LeaveWatcher(QWidget* box, std::function<void()> onLeave);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onLeave;
};

} // namespace veld
