/*
 * Builds the text rows of the derived statistics by asking the character for its totals and parts
 * and turning the numbers into strings. ComputeDerivedStats calls one row builder for each
 * statistic, and for THACO and damage once per weapon. The rules arithmetic stays in clsCharacter,
 * apart from the initiative total, which is added up here.
 */
#include "charsheet/derivedstats.h"

#include "characters/clscharacter.h"

namespace charsheet {
namespace {

QString N(std::int32_t n) {
    return QString::number(n);
}

DerivedRow ACRow(const clsCharacter& c) {
    ACParts p;
    // The call returns the total and fills p, so it has to come before the row reads the parts.
    const std::int32_t total = c.AC(p);
    return {N(total),
            {QStringLiteral("10"), kACBaseTip},
            {N(p.nDexBonus), p.sDexBonusSrc},
            {N(p.nItemBonus), p.sItemBonusSrc},
            {N(p.nCharModifier), p.sCharModifierSrc}};
}

// The sheet shows the initiative without a die: the sum of the three parts.
DerivedRow InitRow(const clsCharacter& c) {
    InitParts p;
    c.GetInitParts(p);
    return {N(p.nStatBonus + p.nItemBonus + p.nCharModifier),
            {QStringLiteral("0"), kInitBaseTip},
            {N(p.nStatBonus), p.sStatBonusSrc},
            {N(p.nItemBonus), p.sItemBonusSrc},
            {N(p.nCharModifier), p.sCharModifierSrc}};
}

DerivedRow THACORow(const clsCharacter& c, std::int32_t weapon) {
    THACOParts p;
    const std::int32_t total = c.GetTHACO(weapon, p);
    // A level-0 character has only the total: it stands as the base too.
    const std::int32_t base = p.sBase.isEmpty() && p.nBase == 0 ? total : p.nBase;
    return {N(total),
            {N(base), p.sBase},
            {N(p.nStatBonus), p.sStat},
            {N(p.nItemBonus), p.sItem},
            {N(p.nCharModifier), p.sChar}};
}

DerivedRow DamageRow(const clsCharacter& c, std::int32_t weapon) {
    DamageParts p;
    c.GetDamage(weapon, p);
    return {RangeText(p.nTotalMin, p.nTotalMax),
            {RangeText(p.nWeaponMin, p.nWeaponMax), p.sWeaponDesc},
            {N(p.nStrBonus), p.sStrDesc},
            {N(p.nProf), p.sProfDesc},
            {N(p.nCharMod), p.sCharModDesc}};
}

} // namespace

DerivedStats ComputeDerivedStats(const clsCharacter& c) {
    DerivedStats s;
    s.ac = ACRow(c);
    s.init = InitRow(c);
    // Weapons are numbered from 1, the array from 0: weapon 2 is at index 1.
    s.thaco[0] = THACORow(c, 1);
    s.thaco[1] = THACORow(c, 2);
    s.damage[0] = DamageRow(c, 1);
    s.damage[1] = DamageRow(c, 2);
    s.dualWeapon = c.IsDualWeaponUser();
    s.weaponSlots =
        MakeSlotCaption(kWeapSlotsPrefix, c.GetNumUsedWeapProf(), c.GetNumMaxWeapProf());
    return s;
}

} // namespace charsheet
