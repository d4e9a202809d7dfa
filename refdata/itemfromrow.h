#pragma once
// An item made from a row of an equipment table of the reference data: the
// row's first cell names it, Cost, Picture, Weight, Damage and AC fill their
// fields, and every other column becomes a line of its description.

#include "refdata/clsitem.h"

#include <memory>

class clsTable;

namespace veld {

// A new item (the defaults of a new clsItem, a new GUID, character id 0) from
// row nRow of the table; it is not saved.
std::shared_ptr<clsItem> ItemFromTableRow(const clsTable& oTable, int nRow);

} // namespace veld
