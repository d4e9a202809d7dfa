#pragma once
// The ten column texts of an item's row in the sheet's item list. An item that
// is not identified shows only its unidentified name, its type of magic (when it
// detects as magic) and "False"; the picture column is written by the editor.

#include <QStringList>

class clsItem;

namespace charsheet {

inline constexpr int kItemColumns = 10;

enum ItemColumn {
    kColName = 0,
    kColDescription = 1,
    kColMagic = 2,
    kColSaveBonus = 3,
    kColACBonus = 4,
    kColInitBonus = 5, // headed "Dam. Bonus"
    kColTHACOBonus = 6,
    kColValue = 7,
    kColIdentified = 8,
    kColPicture = 9,
};

// The column headers, in order.
QStringList ItemColumnHeaders();
// The texts a newly listed row shows for the item.
QStringList ItemRowTexts(const clsItem& item);
// "True" or "False".
QString TrueFalse(bool value);

} // namespace charsheet
