#pragma once
// Weapon specialisation: the bonuses of a proficiency level are the sums of the
// rows of SpecialistBonuses.DAT from the first data row down to the level's row.

namespace GlobalFunctions {

inline constexpr const char* kSpecialistBonusesFile = "SpecialistBonuses.DAT";

// Sets the three results (0 first, whatever they held); an unknown level or a
// cell that is no number is logged and reported, the sums so far stay.
void GetWeapSpecializedBonuses(int nSpecLevel, int& nDamageBonus, int& nTHACOBonus,
                               int& nInitBonus);

} // namespace GlobalFunctions
