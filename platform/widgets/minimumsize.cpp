/*
 * Holds a window's minimum size at what its layout needs, but not below the designed size, through
 * an event filter that lives as long as the window.
 */
#include "platform/widgets/minimumsize.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace veld {
namespace {

class MinimumKeeper : public QObject {
public:
    MinimumKeeper(QWidget* window, QSize designed) : QObject(window), m_designed(designed) {
        window->installEventFilter(this);
        Apply(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends this event when the layout has to be redone, for instance after a child is
        // shown or hidden.
        if (event->type() == QEvent::LayoutRequest)
            Apply(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void Apply(QWidget* window) const {
        QLayout* layout = window->layout();
        // Width and height are compared separately: a designed 400x300 and a layout needing
        // 350x320 give 400x320.
        const QSize needs = layout ? m_designed.expandedTo(layout->totalMinimumSize()) : m_designed;
        if (window->minimumSize() != needs)
            window->setMinimumSize(needs); // a smaller window grows to it
    }

    QSize m_designed;
};

} // namespace

void KeepMinimumSize(QWidget* window, QSize designed) {
    new MinimumKeeper(window, designed); // owned by the window
}

} // namespace veld
