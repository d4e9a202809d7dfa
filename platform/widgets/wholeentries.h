#pragma once
// A combo box or list whose entries show whole: it is kept at least as wide as its
// longest entry, whenever entries are added, changed or removed, up to the width
// of a long name (about forty letters). Wider entries do not widen it further, so
// no window grows with a name: they show shortened with "…", and each entry
// carries its whole text as a tool tip. (A combo box's own minimum width is
// worked out once, before its entries are in.)

class QComboBox;
class QListView;
class QTableView;
class QWidget;

namespace veld {

void KeepEntriesWhole(QComboBox* combo);
// The same for a list: at least as wide as its longest entry and a scroll bar.
void KeepEntriesWhole(QListView* list);
// A list of names that keeps its width: an entry wider than the list shows
// shortened with "…", its whole text a tool tip.
void ElideLongEntries(QListView* list);
// A table's rows one line of its font high, as a grid of single-line cells is.
void KeepRowsOneLine(QTableView* table);

// The widest a box or list grows for its entries at `widget`'s font.
int LongestNameWidth(const QWidget* widget);

} // namespace veld
