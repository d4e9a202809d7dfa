#pragma once
// The parts of the character's combat numbers with their explanation texts, as
// the character sheet shows them (each text is the tool tip of its part). Texts
// that a computation appends to are kept as passed in.

#include <QString>
#include <cstdint>

struct InitParts {
    std::int32_t nRolled = 0;
    std::int32_t nStatBonus = 0;
    std::int32_t nCharModifier = 0;
    std::int32_t nItemBonus = 0;
    QString sStatBonusSrc;
    QString sCharModifierSrc;
    QString sItemBonusSrc;
};

struct ACParts {
    std::int32_t nDexBonus = 0;
    std::int32_t nCharModifier = 0;
    std::int32_t nItemBonus = 0;
    QString sDexBonusSrc;
    QString sCharModifierSrc; // appended to
    QString sItemBonusSrc;    // appended to
};

struct DamageParts {
    std::int32_t nTotalMin = 0;
    std::int32_t nTotalMax = 0;
    std::int32_t nWeaponMin = 0;
    std::int32_t nWeaponMax = 0;
    QString sWeaponDesc;
    std::int32_t nStrBonus = 0;
    QString sStrDesc;
    std::int32_t nProf = 0;
    QString sProfDesc;
    std::int32_t nCharMod = 0;
    QString sCharModDesc;
};

struct THACOParts {
    std::int32_t nBase = 0;
    std::int32_t nStatBonus = 0;
    std::int32_t nCharModifier = 0;
    std::int32_t nItemBonus = 0;
    QString sBase;
    QString sStat;
    QString sChar;
    QString sItem;
};
