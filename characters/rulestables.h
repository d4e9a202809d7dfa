#pragma once
// What the character's rules computations share: the reference tables and
// classes they read (a missing one raises, for the caller's trap), and the
// number texts of their explanations.

#include "refdata/clsclass.h"
#include "refdata/clstable.h"

#include <QString>
#include <cstdint>
#include <memory>

class clsCharacter;
class clsItem;

namespace rules {

const clsTable& TableByNode(const QString& sNodeName);
const clsTable& TableByFile(const QString& sFileName);
// The class of that id in g_oClasses; none raises error 91 like any use of nothing.
const clsClass& ClassByID(std::int32_t nClassID);

// A cell as a whole number (halves to even); a cell that is no number raises.
std::int32_t WholeCell(const clsTable& table, int nCol, int nRow);

// Plain decimal, the minus sign when negative.
inline QString Num(std::int32_t n) {
    return QString::number(n);
}

// The strength as the sheet writes it: 16, or 18/76 with exceptional strength.
QString StrengthText(std::int32_t nStr, const QString& sExceptionalStr);

// The item of an item weapon (nWeapon 1, else 2); an id that no carried item has
// raises "Unable to find item currently assigned as primary/secondary weapon.".
std::shared_ptr<clsItem> WeaponItemOrRaise(const clsCharacter& oChar, std::int32_t nWeapon);

// The specialisation bonuses of an item weapon at the character's proficiency
// level in its type; the initiative one is already negated.
struct SpecialisationBonuses {
    int nDamage = 0;
    int nTHACO = 0;
    int nInit = 0;
};
SpecialisationBonuses SpecialisationOf(const clsCharacter& oChar, const clsItem& oWeapon);

} // namespace rules
