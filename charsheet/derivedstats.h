#pragma once
// What the sheet's "Derived Stats" frame shows for a character: each row's
// total and its four parts with their explanation texts, all taken from the
// character's own rules computations. Computing them draws no die.

#include "charsheet/slotcaption.h"

#include <QString>

class clsCharacter;

namespace charsheet {

struct DerivedPart {
    QString text;
    QString tip;
};

// Total = base/weapon, stat/strength, item/proficiency, modifier.
struct DerivedRow {
    QString total;
    DerivedPart base;
    DerivedPart stat;
    DerivedPart item;
    DerivedPart mod;
};

struct DerivedStats {
    DerivedRow ac;
    DerivedRow init;
    DerivedRow thaco[2];
    DerivedRow damage[2];
    bool dualWeapon = false; // the weapon-2 rows are shown
    SlotCaption weaponSlots;
};

inline const QString kACBaseTip = QStringLiteral("AC base is always 10");
inline const QString kInitBaseTip = QStringLiteral("Init base is always 0");

DerivedStats ComputeDerivedStats(const clsCharacter& oChar);

} // namespace charsheet
