#pragma once
// Rules that depend on what kind of class a character has, decided from the
// class record alone (group, spell flags, levels table, proficiency groups,
// name), so that a class made in the class editor follows the same rules as the
// seed class it resembles:
//
// - priests (group "Priest") turn undead at their own level, except classes
//   that advance on the druid's levels table, which do not turn;
// - a warrior class with priest spells whose own proficiency groups include
//   "Priest" is a paladin: it turns as a priest two levels lower, from 3rd level,
//   and casts from the paladin's table; any other warrior class with priest
//   spells is a ranger and casts from the ranger's table;
// - a rogue class with mage spells is a bard and casts from the bard's table;
// - a wizard class named as one of the Handbook's eight specialists (Abjurer,
//   Conjurer, Diviner, Enchanter, Illusionist, Invoker, Necromancer,
//   Transmuter) gets one more spell of each level it can cast;
// - exceptional strength counts for warrior classes only.

#include "refdata/clsclass.h"

#include <QString>
#include <cstdint>
#include <vector>

class clsCharacter;

namespace rules {

bool IsWarriorClass(const clsClass& oClass);

// The priest level at which a class of that level turns undead; 0 when it does not.
std::int32_t TurningLevel(const clsClass& oClass, std::int32_t nLevel);

// The spell-point table a class reads and which ability bonus applies to it.
struct SpellPointTable {
    QString sFile;
    bool bMageBonus = false;
    bool bPriestBonus = false;
};
std::vector<SpellPointTable> SpellPointTablesOf(const clsClass& oClass);

// True when the exceptional strength may be chosen: at a strength of 18,
// whatever the class.
bool ChoosesExceptionalStr(const clsCharacter& oChar);

// Exceptional strength belongs to a strength of 18: at any other strength the
// character has none (in memory; the caller saves when it saves).
void ClearExceptionalStrUnless18(clsCharacter& oChar);

// The Strength table's key for the character, whatever its class: 16, or
// 18/76 when it has an exceptional strength.
QString StrengthKeyOf(const clsCharacter& oChar);

} // namespace rules
