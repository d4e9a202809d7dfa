#pragma once
// Finds the row of a SpellKey in the shipped spell tables.

#include <QString>

class clsTable;

namespace GlobalFunctions {

// Looks the key's spell up in PriestSpells.DAT (type exactly "Priest") or
// MageSpells.DAT (any other type): True with the table and the first row whose
// Level equals the key's level as a number and whose Spell equals the key's name
// exactly. The table is handed back also when no row matches; the row then is
// the row count plus 1. False through the error trap for a key whose level is
// no number, a missing table, a table without "Level" or "Spell", or a level
// cell that is no number.
bool FindSpell(const QString& sSpellKey, clsTable*& oTable, int& nRow);

} // namespace GlobalFunctions
