#include "platform/widgets/screenfit.h"

#include "platform/widgets/minimumsize.h"

#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace veld {
namespace {

const QString kScrollName = QStringLiteral("screenFitArea");

// The smallest size the window's own layout and minimum allow.
QSize SmallestSize(const QWidget* window) {
    QSize smallest = window->minimumSize();
    if (const QLayout* layout = window->layout())
        smallest = smallest.expandedTo(layout->totalMinimumSize());
    return smallest;
}

// Moves the window's layout, with every control it manages, onto a page inside
// a scroll area that becomes the window's only content. The window's designed
// minimum goes with the page; the window itself may then be as small as a
// scroll area.
void ScrollContents(QWidget* window) {
    QLayout* layout = window->layout();
    if (!layout || ScreenFitArea(window))
        return;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("screenFitPage"));
    const QSize designed = window->minimumSize();
    page->setLayout(layout); // takes the layout and its widgets from the window
    KeepMinimumSize(page, designed);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(kScrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    window->setMinimumSize(0, 0);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

} // namespace

QScrollArea* ScreenFitArea(const QWidget* window) {
    return window->findChild<QScrollArea*>(kScrollName, Qt::FindDirectChildrenOnly);
}

void FitToArea(QWidget* window, const QRect& area, const QMargins& frame) {
    if (area.isEmpty())
        return;
    const QSize room = area.size().shrunkBy(frame);
    if (window->width() <= room.width() && window->height() <= room.height())
        return;
    const QSize smallest = SmallestSize(window);

    if (smallest.width() > room.width() || smallest.height() > room.height())
        ScrollContents(window);
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    window->resize(window->size().boundedTo(room));
}

} // namespace veld
