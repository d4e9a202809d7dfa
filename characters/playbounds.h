#pragma once
// The most any attack of the game can use, far above what its tables and
// dice ever give: the monster table's largest damage is 10 dice and its most
// attacks 10 a round, the weapon table's largest 3d6, the specialists' table
// at most 6 attacks a round, the largest die a d100, and a magic weapon's
// plus a few points. A record or item beyond these is no character or
// weapon of this game; a copy refuses it at receipt, so that no peer makes
// it roll billions of dice, and judges a weapon it cannot see by them.

#include <QString>
#include <cstdint>
#include <optional>

class clsItem;

namespace rules {

inline constexpr std::int32_t kMostDice = 100;       // dice one attack rolls
inline constexpr std::int32_t kMostSides = 100;      // sides of one die
inline constexpr std::int32_t kMostAttacks = 100;    // attacks of one weapon in a round
inline constexpr std::int32_t kMostWeaponPlus = 100; // an item weapon's plus, either way

// A character's own weapon (1 or 2), as its record gives it.
struct WeaponNumbers {
    std::int32_t dice = 0;
    std::int32_t sides = 0;
    std::int32_t attacks = 0;
};

// Why the weapon goes beyond the game, or nothing.
std::optional<QString> BeyondPlay(const WeaponNumbers& weapon, int number);
std::optional<QString> BeyondPlay(const clsItem& item);

} // namespace rules
