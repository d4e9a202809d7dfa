/*
 * Checks weapon numbers against the limits of play and answers with a reason for the first number
 * out of range, or with nothing when all fit. An item and a single character field are both turned
 * into a WeaponNumbers and judged by the same BeyondPlay, so one set of limits governs both. The
 * two tag lookups walk one table of member pointers, and nothing here changes the character or the
 * item.
 */
#include "characters/playbounds.h"

#include "characters/clscharacter.h"
#include "refdata/clsitem.h"

namespace rules {
namespace {

// Both ends are inclusive: 100 dice pass, while 101 give "the dice of weapon 1 101 (from 0 to
// 100)".
std::optional<QString> Outside(const QString& what, std::int64_t value, std::int64_t least,
                               std::int64_t most) {
    if (value >= least && value <= most)
        return std::nullopt;
    return QStringLiteral("%1 %2 (from %3 to %4)").arg(what).arg(value).arg(least).arg(most);
}

// A character's own weapon fields, by the number of the weapon.
struct WeaponFields {
    std::int32_t clsCharacter::*dice;
    std::int32_t clsCharacter::*sides;
    std::int32_t clsCharacter::*attacks;
    std::int32_t clsCharacter::*plus;
    const char* tags[4]; // upper-cased, in the order of the members above
};

// The position in this table gives the weapon number shown in the reason.
const WeaponFields kWeapons[] = {
    {&clsCharacter::nCombatNumDice1,
     &clsCharacter::nCombatDice1,
     &clsCharacter::nCombatNumOfAttacks1,
     &clsCharacter::nCombatDamagePlus1,
     {"NCOMBATNUMDICE1", "NCOMBATDICE1", "NCOMBATNUMOFATTACKS1", "NCOMBATDAMAGEPLUS1"}},
    {&clsCharacter::nCombatNumDice2,
     &clsCharacter::nCombatDice2,
     &clsCharacter::nCombatNumOfAttacks2,
     &clsCharacter::nCombatDamagePlus2,
     {"NCOMBATNUMDICE2", "NCOMBATDICE2", "NCOMBATNUMOFATTACKS2", "NCOMBATDAMAGEPLUS2"}},
};

} // namespace

std::optional<QString> BeyondPlay(const WeaponNumbers& weapon, const QString& what) {
    if (auto why = Outside(QStringLiteral("the dice of ") + what, weapon.dice, 0, kMostDice))
        return why;
    if (auto why = Outside(QStringLiteral("the die sides of ") + what, weapon.sides,
                           weapon.dice > 0 ? 1 : 0, kMostSides))
        return why;
    if (auto why =
            Outside(QStringLiteral("the attacks of ") + what, weapon.attacks, 0, kMostAttacks))
        return why;
    return Outside(QStringLiteral("the plus of ") + what, weapon.plus, -kMostWeaponPlus,
                   kMostWeaponPlus);
}

std::optional<QString> BeyondPlay(const clsItem& item) {
    // The 0 for attacks lies within the range, so that check passes for an item.
    return BeyondPlay(
        WeaponNumbers{item.m_nWeapon_NumDice, item.m_nWeapon_DiceSides, 0, item.m_nWeapon_Damage},
        QStringLiteral("the item"));
}

std::optional<std::int64_t> WholeNumber(const QString& text) {
    // The sign is not counted: "-12" has two digits and the loop below starts at index 1, while a
    // lone "-" has none and is refused.
    const qsizetype digits = text.startsWith(u'-') ? text.size() - 1 : text.size();
    if (digits < 1 || digits > 18) // 18 digits always fit 64 bits
        return std::nullopt;
    for (qsizetype i = text.size() - digits; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    return text.toLongLong();
}

std::optional<QString> FieldBeyondPlay(const clsCharacter& character, const QString& tag,
                                       std::int64_t value) {
    const QString upper = tag.toUpper();
    int number = 1;
    for (const WeaponFields& w : kWeapons) {
        // The new value is judged together with the weapon's other current numbers. Setting the
        // dice to 2 while the sides are still 0 is refused because of the sides, so the sides have
        // to be set first.
        WeaponNumbers n{character.*w.dice, character.*w.sides, character.*w.attacks,
                        character.*w.plus};
        std::int64_t* members[] = {&n.dice, &n.sides, &n.attacks, &n.plus};
        for (int i = 0; i < 4; ++i)
            if (upper == QLatin1String(w.tags[i])) {
                *members[i] = value;
                return BeyondPlay(n, QStringLiteral("weapon %1").arg(number));
            }
        ++number;
    }
    return std::nullopt;
}

// Tells apart the two cases for which FieldBeyondPlay answers nothing: a value that fits and a tag
// that is no weapon field.
bool IsBoundedField(const QString& tag) {
    const QString upper = tag.toUpper();
    for (const WeaponFields& w : kWeapons)
        for (const char* t : w.tags)
            if (upper == QLatin1String(t))
                return true;
    return false;
}

} // namespace rules
