#pragma once
// The ItemMacroList text of an item's two macros: name 1, code 1, name 2 and
// code 2 joined by "<IM ö>", written as they stand (no trimming, no escaping),
// so line breaks in a code survive. The chat rooms read the same text.

#include <QString>
#include <array>

namespace charsheet {

inline const QString kItemMacroSeparator = QStringLiteral("<IM ö>");

using ItemMacroFields = std::array<QString, 4>;

// The four fields joined, with no separator before the first or after the last.
QString JoinItemMacros(const ItemMacroFields& fields);
// Field n (1 to 4) of the text; a field that is not there reads as empty.
QString ItemMacroField(const QString& macros, int n);

} // namespace charsheet
