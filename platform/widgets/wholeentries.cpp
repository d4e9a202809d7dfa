#include "platform/widgets/wholeentries.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QStyle>
#include <QTableView>

namespace veld {

namespace {

// Calls `fit` now and whenever the entries of `model` change.
template <typename Fit> void FitOnChanges(QAbstractItemModel* model, QObject* owner, Fit fit) {
    QObject::connect(model, &QAbstractItemModel::rowsInserted, owner, fit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, owner, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, owner, fit);
    QObject::connect(model, &QAbstractItemModel::modelReset, owner, fit);
    fit();
}

} // namespace

void KeepEntriesWhole(QComboBox* combo) {
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FitOnChanges(combo->model(), combo,
                 [combo] { combo->setMinimumWidth(combo->sizeHint().width()); });
}

void KeepEntriesWhole(QListView* list) {
    const int designed = list->minimumWidth();
    // A list's model empties itself while the list is destroyed, after the
    // viewport has gone: the list is not measured then.
    const QPointer<QWidget> viewport = list->viewport();
    FitOnChanges(list->model(), list, [list, designed, viewport] {
        if (!viewport)
            return;
        const int entries = list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                            list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        list->setMinimumWidth(std::max(designed, entries));
    });
}

void KeepRowsOneLine(QTableView* table) {
    const int line = table->fontMetrics().height() + 4;
    table->verticalHeader()->setMinimumSectionSize(line);
    table->verticalHeader()->setDefaultSectionSize(line);
}

} // namespace veld
