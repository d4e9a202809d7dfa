#include "platform/widgets/screenfit.h"

#include "platform/widgets/minimumsize.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <vector>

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

bool IsButton(const QWidget* widget) {
    return qobject_cast<const QPushButton*>(widget) ||
           qobject_cast<const QDialogButtonBox*>(widget);
}

// Whether the item holds nothing but buttons (check boxes too), labels and
// spacing; `pushes` is set where one of them is a push button.
bool HoldsOnlyButtons(QLayoutItem* item, bool& pushes) {
    if (item->spacerItem())
        return true;
    if (const QWidget* widget = item->widget()) {
        if (IsButton(widget)) {
            pushes = true;
            return true;
        }
        return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLabel*>(widget);
    }
    QLayout* layout = item->layout();
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i)
        if (!HoldsOnlyButtons(layout->itemAt(i), pushes))
            return false;
    return true;
}

// A row (or column) of the window's own buttons: push buttons, or a button
// box, with nothing beside them but other buttons, labels and spacing.
bool IsButtonRow(QLayoutItem* item) {
    bool pushes = false;
    return HoldsOnlyButtons(item, pushes) && pushes;
}

// The last item of `layout` that is not spacing, or -1.
int LastItem(const QLayout* layout) {
    for (int i = layout->count() - 1; i >= 0; --i)
        if (!layout->itemAt(i)->spacerItem())
            return i;
    return -1;
}

// Takes the item out of its layout; a layout taken is free for another.
QLayoutItem* Detach(QLayout* layout, int index) {
    QLayoutItem* item = layout->takeAt(index);
    if (QLayout* taken = item->layout())
        taken->setParent(nullptr);
    return item;
}

// Adds a taken item to `row`; a widget's own item is not needed after.
void AddTaken(QBoxLayout* row, QLayoutItem* item, int stretch = 0) {
    if (QLayout* layout = item->layout()) {
        row->addLayout(layout, stretch);
        return;
    }
    const Qt::Alignment side = item->alignment();
    if (side & (Qt::AlignRight | Qt::AlignHCenter))
        row->addStretch();
    row->addWidget(item->widget(), stretch);
    if (side & (Qt::AlignLeft | Qt::AlignHCenter))
        row->addStretch();
    delete item;
}

// A grid's buttons: its whole bottom row when that holds nothing but buttons
// (the strip under a map), else its bottom-right cell when that is a row or
// column of buttons.
QLayoutItem* TakeGridButtons(QGridLayout* grid) {
    const int lastRow = grid->rowCount() - 1;
    const int lastColumn = grid->columnCount() - 1;
    std::vector<std::pair<int, int>> bottom; // column, index
    bool whole = true, pushes = false;
    int corner = -1;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        if (row + rows - 1 != lastRow)
            continue;
        whole = whole && row == lastRow && HoldsOnlyButtons(grid->itemAt(i), pushes);
        bottom.emplace_back(column, i);
        if (column + columns - 1 == lastColumn)
            corner = i;
    }
    if (whole && pushes) {
        std::sort(bottom.begin(), bottom.end());
        std::vector<int> stretches;
        for (const auto& [column, index] : bottom)
            stretches.push_back(grid->columnStretch(column));
        // Found first, then taken: each take moves the indexes of the others.
        std::vector<QLayoutItem*> items;
        for (const auto& [column, index] : bottom)
            items.push_back(grid->itemAt(index));
        for (QLayoutItem* item : items)
            grid->removeItem(item);
        for (QLayoutItem* item : items)
            if (QLayout* taken = item->layout())
                taken->setParent(nullptr);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        for (size_t k = 0; k < items.size(); ++k)
            AddTaken(row, items[k], stretches[k]);
        return row;
    }
    if (corner >= 0 && IsButtonRow(grid->itemAt(corner)))
        return Detach(grid, corner);
    return nullptr;
}

// Takes the window's own buttons out of its layout: the rows of buttons at its
// bottom right, where a dialog keeps OK, Cancel, Done and Help. They are found
// down the last column of each layout from the window's own, so that a row of
// buttons that belongs to a list or a panel stays with it.
std::vector<QLayoutItem*> TakeButtonRows(QLayout* layout) {
    std::vector<QLayoutItem*> rows;
    while (layout) {
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            if (QLayoutItem* taken = TakeGridButtons(grid))
                rows.insert(rows.begin(), taken);
            return rows;
        }
        const int last = LastItem(layout);
        if (last < 0)
            return rows;
        if (IsButtonRow(layout->itemAt(last))) {
            rows.insert(rows.begin(), Detach(layout, last));
            auto* box = qobject_cast<QBoxLayout*>(layout);
            if (box && box->direction() == QBoxLayout::TopToBottom)
                continue; // a second row above it
            return rows;
        }
        layout = layout->itemAt(last)->layout();
    }
    return rows;
}

// Moves the window's layout, with every control it manages, onto a page inside
// a scroll area; the window's own buttons stay below it, always in sight. The
// window's designed minimum goes with the page; the window itself may then be
// as small as a scroll area above its buttons.
void ScrollContents(QWidget* window) {
    QLayout* layout = window->layout();
    if (!layout || ScreenFitArea(window))
        return;
    const QMargins margins = layout->contentsMargins();
    const std::vector<QLayoutItem*> buttons = TakeButtonRows(layout);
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
    outer->setSpacing(0);
    outer->addWidget(scroll, 1);
    if (buttons.empty())
        return;
    auto* below = new QVBoxLayout;
    below->setContentsMargins(margins.left(), std::max(layout->spacing(), 6), margins.right(),
                              margins.bottom());
    outer->addLayout(below);
    for (QLayoutItem* row : buttons) {
        // A column of buttons beside the contents becomes a row below them.
        if (auto* box = qobject_cast<QBoxLayout*>(row->layout())) {
            if (box->direction() == QBoxLayout::TopToBottom) {
                box->setDirection(QBoxLayout::LeftToRight);
                box->insertStretch(0);
            }
            below->addLayout(box);
            continue;
        }
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        AddTaken(line, row);
        below->addLayout(line);
    }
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
