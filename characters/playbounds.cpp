#include "characters/playbounds.h"

#include "refdata/clsitem.h"

#include <cstdlib>

namespace rules {
namespace {

std::optional<QString> Beyond(const QString& what, std::int64_t value, std::int32_t most) {
    if (value <= most)
        return std::nullopt;
    return QStringLiteral("%1 %2 (at most %3)").arg(what).arg(value).arg(most);
}

} // namespace

std::optional<QString> BeyondPlay(const WeaponNumbers& weapon, int number) {
    const QString of = QStringLiteral(" of weapon %1").arg(number);
    if (auto why = Beyond(QStringLiteral("the dice") + of, weapon.dice, kMostDice))
        return why;
    if (auto why = Beyond(QStringLiteral("the die sides") + of, weapon.sides, kMostSides))
        return why;
    return Beyond(QStringLiteral("the attacks") + of, weapon.attacks, kMostAttacks);
}

std::optional<QString> BeyondPlay(const clsItem& item) {
    if (auto why = Beyond(QStringLiteral("the item's dice"), item.m_nWeapon_NumDice, kMostDice))
        return why;
    if (auto why =
            Beyond(QStringLiteral("the item's die sides"), item.m_nWeapon_DiceSides, kMostSides))
        return why;
    return Beyond(QStringLiteral("the item's plus"), std::llabs(item.m_nWeapon_Damage),
                  kMostWeaponPlus);
}

} // namespace rules
