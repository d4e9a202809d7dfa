/*
 * Finds entries by scanning the keys in column 0 from the top, so the first of several equal keys
 * wins.
 */
#include "platform/widgets/keyedentries.h"

namespace veld {

int RowOfKey(const QAbstractItemModel& model, const QString& key) {
    const int rows = model.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (KeyOfRow(model, row) == key)
            return row;
    }
    return -1;
}

QString KeyOfRow(const QAbstractItemModel& model, int row) {
    // An entry without a key also gives the empty text.
    if (row < 0 || row >= model.rowCount())
        return {};
    return model.index(row, 0).data(kKeyRole).toString();
}

} // namespace veld
