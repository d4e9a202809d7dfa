#pragma once
// The bounds of any attack of the game, far outside what its tables and dice
// ever give: the monster table's largest damage is 10 dice and its most
// attacks 10 a round, the weapon table's largest 3d6, the specialists' table
// at most 6 attacks a round, the largest die a d100, and a magic weapon's
// plus a few points either way. A record or item outside these is no
// character or weapon of this game; a copy refuses it at receipt, so that no
// peer makes it roll billions of dice (or a negative count of them), and
// judges a weapon it cannot see by them. The character sheet holds its own
// fields to the same bounds, so that what an honest player types is what
// every peer accepts.

#include <QString>
#include <cstdint>
#include <optional>

class clsItem;
class clsCharacter;

namespace rules {

inline constexpr std::int32_t kMostDice = 100;       // dice one attack rolls
inline constexpr std::int32_t kMostSides = 100;      // sides of one die
inline constexpr std::int32_t kMostAttacks = 100;    // attacks of one weapon in a round
inline constexpr std::int32_t kMostWeaponPlus = 100; // a weapon's plus, either way

// A weapon's numbers (a character's own weapon 1 or 2, or an item), wide
// enough to hold whatever a record's text gave. A weapon that rolls no dice
// may have no sides; one that rolls dice has a die of at least one side.
struct WeaponNumbers {
    std::int64_t dice = 0;
    std::int64_t sides = 0;
    std::int64_t attacks = 0; // an item has none of its own
    std::int64_t plus = 0;
};

// Why the weapon goes beyond the game, or nothing; `what` names it in the
// reason ("weapon 1", "the item").
std::optional<QString> BeyondPlay(const WeaponNumbers& weapon, const QString& what);
std::optional<QString> BeyondPlay(const clsItem& item);

// A number as records and messages write it: an optional "-" and decimal
// digits, nothing else ("1e2", "2.0", " 5" and "0x10" are none), within 64
// bits; nothing when the text is no such number.
std::optional<std::int64_t> WholeNumber(const QString& text);

// Why setting the character's field of that tag (the sheet's and the field
// access's names, in any letter case) to the value would put one of its own
// weapons beyond the game, or nothing, also for a field that is no weapon's.
std::optional<QString> FieldBeyondPlay(const clsCharacter& character, const QString& tag,
                                       std::int64_t value);
// Is the tag one of the weapon fields bounded above?
bool IsBoundedField(const QString& tag);

} // namespace rules
