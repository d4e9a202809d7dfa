/*
 * Joins and splits the macro text; fields count from 0 in the array but from 1 in ItemMacroField.
 */
#include "charsheet/itemmacrolist.h"

#include "platform/basic.h"

namespace charsheet {

QString JoinItemMacros(const ItemMacroFields& fields) {
    return fields[0] + kItemMacroSeparator + fields[1] + kItemMacroSeparator + fields[2] +
           kItemMacroSeparator + fields[3];
}

QString ItemMacroField(const QString& macros, int n) {
    return vb::GetField(macros, kItemMacroSeparator, n);
}

} // namespace charsheet
