/*
 * Keeps keyed entries with optional check marks in a QListWidget and decides which changes raise
 * Click and ItemCheck. Text, key and mark are stored on the entries themselves. Adding, removing,
 * clearing and SetListIndex run with m_quiet set, which holds back the Click of the list's own
 * signals; SetListIndex then raises its own. onItemChanged compares the box shown with the stored
 * mark, so clicks, keys and SetSelected all end in the same ItemCheck.
 */
#include "platform/widgets/tesklistcontrol.h"

#include "platform/widgets/keycodes.h"
#include "platform/widgets/keyedentries.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <memory>

namespace {

// The mark of an entry, kept apart from the shown check box so that it stays
// while the boxes are hidden and so that a changed box can be told from other edits.
constexpr int kMarkRole = veld::kKeyRole + 1;

bool Marked(const QListWidgetItem& item) {
    return item.data(kMarkRole).toBool();
}

} // namespace

TeskListControl::TeskListControl(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemChanged, this, &TeskListControl::onItemChanged);
    connect(this, &QListWidget::currentRowChanged, this, [this] {
        if (!m_quiet && m_multiSelect == 0)
            emit Click();
    });
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_quiet && m_multiSelect != 0)
            emit Click();
    });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // With entry 2 current, a click on 2 raises Click here. A click on 4 has already raised it
        // through currentRowChanged, and 4 differs from the 2 noted at the press, so it is not
        // raised twice.
        if (m_multiSelect == 0 && row(item) == m_currentAtPress)
            emit Click(); // the current entry clicked again
    });
    connect(this, &QListWidget::itemDoubleClicked, this, &TeskListControl::DblClick);
}

void TeskListControl::AddItemWithKey(const QString& text, const QString& key) {
    // The entry is completed before it joins the list, so setting its key, mark and box causes no
    // itemChanged.
    auto item = std::make_unique<QListWidgetItem>(text);
    item->setData(veld::kKeyRole, key);
    item->setData(kMarkRole, false);
    if (checkStyle())
        showCheckBox(*item);
    const QScopedValueRollback quiet(m_quiet, true);
    insertItem(insertRow(text), item.release()); // the list owns it now
}

int TeskListControl::insertRow(const QString& text) const {
    if (!m_sorted)
        return count();
    // Walks up from the end past greater texts: "pear" added to "apple", "Pear", "plum" passes
    // "plum", stops at the equal "Pear" and gets row 2. Entries already there are never moved.
    int row = count();
    while (row > 0 && QString::compare(item(row - 1)->text(), text, Qt::CaseInsensitive) > 0)
        --row;
    return row;
}

void TeskListControl::RemoveItem(int index) {
    if (!validIndex(index))
        return;
    const QScopedValueRollback quiet(m_quiet, true);
    // Has to be read before takeItem, which moves the current row.
    const bool wasCurrent = index == currentRow();
    std::unique_ptr<QListWidgetItem> gone(takeItem(index));
    if (wasCurrent) {
        // QListWidget would make a neighbour current; ours keeps none.
        setCurrentRow(-1);
        clearSelection();
    }
}

void TeskListControl::Clear() {
    const QScopedValueRollback quiet(m_quiet, true);
    clear();
}

int TeskListControl::ListCount() const {
    return count();
}

int TeskListControl::IndexOfKey(const QString& key) const {
    return veld::RowOfKey(*model(), key);
}

QString TeskListControl::ItemKey(int index) const {
    return veld::KeyOfRow(*model(), index);
}

QString TeskListControl::List(int index) const {
    return validIndex(index) ? item(index)->text() : QString();
}

void TeskListControl::SetList(int index, const QString& text) {
    // The entry keeps its place even in a sorted list, and no ItemCheck follows, because its box
    // and mark still agree.
    if (validIndex(index))
        item(index)->setText(text);
}

int TeskListControl::ListIndex() const {
    return currentRow();
}

void TeskListControl::SetListIndex(int index) {
    {
        // The scope ends before Click is raised, so changes a Click slot makes to the list raise
        // their own events again. An index out of range leaves no entry current and raises
        // nothing.
        const QScopedValueRollback quiet(m_quiet, true);
        if (!validIndex(index)) {
            setCurrentRow(-1);
            clearSelection();
            return;
        }
        setCurrentRow(index);
    }
    emit Click();
}

bool TeskListControl::Selected(int index) const {
    if (!validIndex(index))
        return false;
    return checkStyle() ? Marked(*item(index)) : item(index)->isSelected();
}

void TeskListControl::SetSelected(int index, bool on) {
    if (!validIndex(index))
        return;
    if (checkStyle()) {
        // onItemChanged takes the new box state as the mark and raises ItemCheck.
        const QScopedValueRollback fromCode(m_markingFromCode, true);
        item(index)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    } else if (m_multiSelect != 0) {
        item(index)->setSelected(on);
    } else if (on) {
        SetListIndex(index);
    } else if (index == currentRow()) {
        SetListIndex(-1);
    }
}

int TeskListControl::SelCount() const {
    if (!checkStyle())
        return static_cast<int>(selectedItems().size());
    int marked = 0;
    for (int i = 0; i < count(); ++i)
        marked += Marked(*item(i)) ? 1 : 0;
    return marked;
}

void TeskListControl::SetStyle(int style) {
    m_style = style == 1 ? 1 : 0;
    // The block also protects the marks: setting the flags of a marked entry would otherwise reach
    // onItemChanged while its box is still empty, and the mark would be taken off.
    const QSignalBlocker noItemCheck(this); // showing or hiding boxes changes no mark
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem& entry = *item(i);
        if (checkStyle()) {
            showCheckBox(entry);
        } else {
            entry.setFlags(entry.flags() & ~Qt::ItemIsUserCheckable);
            // A null value removes the box; Qt::Unchecked would leave an empty one drawn.
            entry.setData(Qt::CheckStateRole, QVariant());
        }
    }
}

void TeskListControl::showCheckBox(QListWidgetItem& item) const {
    item.setFlags(item.flags() | Qt::ItemIsUserCheckable);
    item.setCheckState(Marked(item) ? Qt::Checked : Qt::Unchecked);
}

void TeskListControl::SetMultiSelect(int mode) {
    // Any other mode becomes 0, which keeps the index into kModes within its three entries.
    m_multiSelect = mode == 1 || mode == 2 ? mode : 0;
    static constexpr QAbstractItemView::SelectionMode kModes[] = {
        QAbstractItemView::SingleSelection, QAbstractItemView::MultiSelection,
        QAbstractItemView::ExtendedSelection};
    setSelectionMode(kModes[m_multiSelect]);
}

void TeskListControl::onItemChanged(QListWidgetItem* item) {
    if (!checkStyle())
        return;
    const bool shown = item->checkState() == Qt::Checked;
    if (shown == Marked(*item))
        return; // a text or flag change, or the mark taken below
    // Stored before the events, so their slots read the new mark through Selected and SelCount.
    // The store itself raises itemChanged again, but that nested call finds box and mark equal and
    // returns.
    item->setData(kMarkRole, shown);
    const int index = row(item);
    if (!m_markingFromCode && index != currentRow())
        SetListIndex(index); // the user's check makes its entry current first
    emit ItemCheck(index);
}

void TeskListControl::keyPressEvent(QKeyEvent* event) {
    // Raised before the list handles the key, so a slot still sees the entry that was current
    // before an arrow key moves it.
    emit KeyDown(veld::VirtualKey(event->key()), veld::ShiftState(event->modifiers()));
    QListWidget::keyPressEvent(event);
}

void TeskListControl::focusInEvent(QFocusEvent* event) {
    // Qt makes the first entry current when the list gets the focus; that
    // chooses nothing here.
    const bool noneCurrent = currentRow() < 0;
    const QScopedValueRollback quiet(m_quiet, true);
    QListWidget::focusInEvent(event);
    // NoUpdate takes away the current entry without touching the highlighting.
    if (noneCurrent && currentRow() >= 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TeskListControl::mousePressEvent(QMouseEvent* event) {
    // Noted first, because the base call already moves the current entry to the one pressed.
    m_currentAtPress = currentRow();
    QListWidget::mousePressEvent(event);
}
