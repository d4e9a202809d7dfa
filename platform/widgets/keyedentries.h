#pragma once
// Where the keyed controls keep an entry's key: in the item's data under
// kKeyRole of the control's model. One lookup serves the list and the combo.

#include <QAbstractItemModel>
#include <QString>

namespace veld {

inline constexpr int kKeyRole = Qt::UserRole;

// The first row whose key equals key as a whole text, letter case included; -1 when none.
int RowOfKey(const QAbstractItemModel& model, const QString& key);
// The key of that row; "" outside the model.
QString KeyOfRow(const QAbstractItemModel& model, int row);

} // namespace veld
