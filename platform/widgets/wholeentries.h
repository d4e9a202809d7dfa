#pragma once
// A combo box or list of names: as wide as a long name (about thirty letters), so
// that names show whole, and no wider whatever its entries are, so that no window
// grows with a name. A longer entry shows shortened with "…", and each entry
// carries its whole text as a tool tip.

class QComboBox;
class QListView;
class QTableView;
class QWidget;

namespace veld {

void KeepEntriesWhole(QComboBox* combo);
// The same for a list (and a scroll bar).
void KeepEntriesWhole(QListView* list);
// A list of names that keeps its width: an entry wider than the list shows
// shortened with "…", its whole text a tool tip.
void ElideLongEntries(QListView* list);
// A table's rows one line of its font high, as a grid of single-line cells is.
void KeepRowsOneLine(QTableView* table);

// The widest a box or list grows for its entries at `widget`'s font.
int LongestNameWidth(const QWidget* widget);

} // namespace veld
