#pragma once
// A combo box or list whose entries show whole: it is kept at least as wide as its
// longest entry, whenever entries are added, changed or removed. (A combo box's
// own minimum width is worked out once, before its entries are in.)

class QComboBox;
class QListView;
class QTableView;

namespace veld {

void KeepEntriesWhole(QComboBox* combo);
// The same for a list: at least as wide as its longest entry and a scroll bar.
void KeepEntriesWhole(QListView* list);
// A table's rows one line of its font high, as a grid of single-line cells is.
void KeepRowsOneLine(QTableView* table);

} // namespace veld
