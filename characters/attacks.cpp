// Attack resolution: attacks per round, the critical number, one attack roll
// with its damage, the result text, and every attack of a round.

#include "characters/clscharacter.h"
#include "characters/playbounds.h"
#include "characters/rulestables.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/random.h"
#include "platform/trap.h"

#include <algorithm>
#include <cstdint>

using rules::Num;

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Whole-number division as the rules do it: the fraction dropped, a zero divisor
// an error rather than a crash.
std::int32_t WholeDivide(std::int32_t a, std::int32_t b) {
    // The check comes before the division, so a caller that goes on to take a remainder by the
    // same divisor does not reach that step with zero.
    if (b == 0)
        throw veld::VeldError(11, QStringLiteral("Division by zero"));
    return a / b;
}

// A single-digit count from an "N/M" cell.
std::int32_t Digit(const QString& sCell, int index) {
    // The callers read positions 0 and 2, so "3/2" gives 3 and 2. Both counts must be one digit
    // long, or the slash moves and position 2 no longer holds M.
    return vb::CLng(sCell.mid(index, 1));
}

// Having the proficiency is not enough: if either of the two second-weapon checks is true, the
// style does not count and CritOn uses 20 for it.
bool HasSingleWeaponStyle(const clsCharacter& c) {
    return c.GetWeapProfLevel(QStringLiteral("Single Weapon Proficiency")) > 0 &&
           !c.IsItemWeapon2User() && !c.IsDualWeaponUser();
}

} // namespace

// Finds how many attacks one weapon gets in the given round. With a weapon item, its proficiency
// type leads to a group column and the level to a row of the attacks table. Without one, the
// character's own pair of numbers is used. Both ways give the whole quotient each round and hand
// out the remainder one attack at a time.
std::int32_t clsCharacter::GetNumAttacksThisRound(std::int32_t nWeaponNum,
                                                  std::int32_t nRound) const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.GetNumAttacksThisRound"), [&] {
        // A dual-classed character is looked up by the higher of the two levels; otherwise nLevel2
        // plays no part.
        const std::int32_t nLevel = IsDualClassed() ? std::max(nLevel1, nLevel2) : nLevel1;
        const int weapon = nWeaponNum == 2 ? 2 : 1;
        if (const auto oItem = rules::WeaponItemOrRaise(*this, weapon)) {
            const clsTable& profs =
                rules::TableByFile(QStringLiteral("Table37_WeaponProficiencies.DAT"));
            const int nProfRow = profs.FindRow(oItem->m_sWeapProfType, 1);
            // One attack is the answer for both early returns below: a weapon type with no row in
            // the proficiency table, and a proficiency level under 2.
            result = 1;
            if (nProfRow == -1)
                return;
            const QString sGroup = profs.Data(2, nProfRow);
            const clsTable& perRound =
                rules::TableByFile(QStringLiteral("Table35_SpecialistAttacksPerRound.DAT"));
            const int nCol = perRound.FindColumn(sGroup, 1);
            const int nRow = perRound.FindRow(nLevel, 1);
            // Column and row are checked before the proficiency level, so a gap in the table is
            // reported even for a character who would get the single attack anyway.
            if (nCol == -1)
                veld::RaiseError(QStringLiteral("Unable to find specialty type ") + sGroup +
                                     QStringLiteral(" to determine the number of attacks."),
                                 QStringLiteral("Veldmoran.clsCharacter.GetNumAttacksThisRound"));
            if (nRow == -1)
                veld::RaiseError(QStringLiteral("Unable to find level ") + Num(nLevel) +
                                     QStringLiteral(" to determine the number of attacks."),
                                 QStringLiteral("Veldmoran.clsCharacter.GetNumAttacksThisRound"));
            if (GetWeapProfLevel(oItem->m_sWeapProfType) < 2)
                return;
            // N/M: N attacks every M rounds, the extra one in the odd rounds.
            const QString sCell = perRound.Data(nCol, nRow);
            const std::int32_t n = Digit(sCell, 0);
            const std::int32_t m = Digit(sCell, 2);
            const std::int32_t base = WholeDivide(n, m);
            const std::int32_t rest = n - m * base;
            // For "3/2", base is 1 and rest is 1. Round 1 gives 2 % 2 = 0, below rest, so 2
            // attacks; round 2 gives 3 % 2 = 1, so 1 attack.
            result = (nRound + 1) % m < rest ? base + 1 : base;
            return;
        }
        const std::int32_t a = weapon == 1 ? nCombatNumOfAttacks1 : nCombatNumOfAttacks2;
        const std::int32_t e = weapon == 1 ? nCombatNumOfAttacksEvery1 : nCombatNumOfAttacksEvery2;
        const std::int32_t base = WholeDivide(a, e);
        const std::int32_t rest = a - e * base;
        // The round is not shifted by one here: 3 attacks every 2 rounds give 1 in round 1 (1 % 2
        // is not below 1) and 2 in round 2.
        result = nRound % e < rest ? base + 1 : base;
    });
    return result;
}

// The class values and the weapon style are alternatives and do not add up. The smallest wins, so
// a class value of 18 stays 18 beside the style's 19.
std::int32_t clsCharacter::CritOn() const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.CritOn"), [&] {
        const std::int32_t c1 = rules::ClassByID(nClassID1).m_nCritOn;
        // The 20 used without a second class cannot change the result, since the style value below
        // is already 20 at most.
        const std::int32_t c2 = IsDualClassed() ? rules::ClassByID(nClassID2).m_nCritOn : 20;
        const std::int32_t s = HasSingleWeaponStyle(*this) ? 19 : 20;
        result = std::min(std::min(c1, c2), s);
    });
    return result;
}

// Words the outcome from the unmodified d20 roll. No target armour class is passed in, so an
// ordinary roll reports the class it reaches rather than a miss. On a roll of 1 more dice are
// thrown, so two calls with the same arguments can give different texts.
QString clsCharacter::ACHitToText(std::int32_t nACHit, std::int32_t nDmg,
                                  std::int32_t nTHACOHit) const {
    QString result;
    veld::Trap(QStringLiteral("clsCharacter.ACHitToText"), [&] {
        // The scale shown stops at -10, with the computed value kept beside it: -13 reads "-10 (
        // -13 )".
        const QString sAC = nACHit < -10
                                ? QStringLiteral("-10 ( ") + Num(nACHit) + QStringLiteral(" )")
                                : Num(nACHit);
        if (nTHACOHit >= CritOn()) {
            result = QStringLiteral("[ Critically Hits AC ") + sAC + QStringLiteral(" for ") +
                     Num(nDmg) + QStringLiteral(" damage ]");
        } else if (nTHACOHit == 1) {
            // The mishap exists only as text: no weapon is dropped and no damage is applied to
            // anyone here.
            QString sEnding;
            switch (veld::RollDie(6)) {
            case 1:
                sEnding = QStringLiteral("breaks the weapon ]");
                break;
            case 2:
                sEnding = QStringLiteral("throws the weapon ") + Num(veld::RollDie(20)) +
                          QStringLiteral(" yards ]");
                break;
            case 3:
                sEnding = QStringLiteral("throws the weapon ") + Num(veld::RollDie(10)) +
                          QStringLiteral(" yards ]");
                break;
            case 4:
                sEnding = QStringLiteral("misses ]");
                break;
            case 5:
                // RollAttack has already put the Strength bonus into the damage, so it is taken
                // out again: 9 damage with a bonus of 2 reads as 7.
                sEnding = QStringLiteral("hits themself for ") + Num(nDmg - GetStrDamBonus()) +
                          QStringLiteral(" ]");
                break;
            default:
                sEnding = QStringLiteral("hits a party member for ") +
                          Num(nDmg - GetStrDamBonus()) + QStringLiteral(" ]");
                break;
            }
            result = QStringLiteral("[ Critically Fails The attack and ") + sEnding;
        } else {
            result = QStringLiteral("[ Hits AC ") + sAC + QStringLiteral(" for ") + Num(nDmg) +
                     QStringLiteral(" damage ]");
        }
    });
    return result;
}

namespace {

// What one attack with a weapon rolls: dice of those sides, plus the bonuses.
struct AttackDice {
    std::int32_t count = 0;
    std::int32_t sides = 0;
    std::int32_t add = 0; // the weapon's own plus (and specialisation)
    QString blurb;
};

// The weapon's dice: the weapon item when one is assigned, else the
// character's own combat values.
AttackDice DiceOf(const clsCharacter& c, bool second, const clsItem* oItem) {
    // Specialisation is added only to an item's plus; the character's own values are used as they
    // stand. An item's text may be empty, while AttackText1 and AttackText2 supply a default.
    if (oItem)
        return {oItem->m_nWeapon_NumDice, oItem->m_nWeapon_DiceSides,
                oItem->m_nWeapon_Damage + rules::SpecialisationOf(c, *oItem).nDamage,
                oItem->m_sWeapon_Text};
    return second ? AttackDice{c.nCombatNumDice2, c.nCombatDice2, c.nCombatDamagePlus2,
                               c.AttackText2()}
                  : AttackDice{c.nCombatNumDice1, c.nCombatDice1, c.nCombatDamagePlus1,
                               c.AttackText1()};
}

} // namespace

// Rolls one attack and returns its text, handing back the armour class hit, the damage and the
// bare d20 through the references.
QString clsCharacter::RollAttack(std::int32_t& nACHit, std::int32_t& nDamage,
                                 std::int32_t& nTHACORolled, std::int32_t nWeaponNum,
                                 QString* sAttackBlurb) const {
    QString result;
    veld::Trap(QStringLiteral("clsCharacter.RollAttack"), [&] {
        const bool second = nWeaponNum == 2;
        const auto oItem = rules::WeaponItemOrRaise(*this, second ? 2 : 1);
        const AttackDice dice = DiceOf(*this, second, oItem.get());
        const std::int32_t nAdd = dice.add;
        const std::int32_t nSides = dice.sides;
        const std::int32_t nCount = dice.count;
        // A null pointer skips the lead-in. Text that is present ends in exactly one blank, so "
        // Attacks " becomes "Attacks "; empty text gains no blank.
        if (sAttackBlurb)
            *sAttackBlurb = dice.blurb.isEmpty() ? dice.blurb : vb::Trim(dice.blurb) + u' ';

        nTHACORolled = veld::RollDie(20);
        THACOParts parts;
        // The armour class reached is the THACO less the roll: 15 with a roll of 12 hits AC 3, and
        // a higher roll reaches a lower class.
        nACHit = GetTHACO(nWeaponNum, parts) - nTHACORolled;
        const std::int32_t nStrBonus = GetStrDamBonus();
        // Summed wide and kept within the field: a record may carry any dice.
        std::int64_t nSum = std::int64_t(nStrBonus) + nAdd + nCombatDamageBonus;
        // A count of zero or less throws no dice. With 2d6, a plus of 1, a Strength bonus of 2 and
        // dice totalling 7, the sum is 10; a critical adds 12 + 1 + 2 = 15, making 25.
        for (std::int32_t die = 0; die < nCount; ++die)
            nSum += veld::RollDie(nSides);
        // A critical hit adds the normal maximum once more.
        if (nTHACORolled >= CritOn())
            nSum += std::int64_t(nCount) * nSides + nAdd + nStrBonus + nCombatDamageBonus;
        // Penalties can leave the damage below zero, and it is returned and worded that way.
        nDamage = static_cast<std::int32_t>(std::clamp<std::int64_t>(nSum, INT32_MIN, INT32_MAX));
        result = ACHitToText(nACHit, nDamage, nTHACORolled);
    });
    return result;
}

// Tells whether a damage figure lies within the range RollAttack can give this character,
// criticals included. Fitting either weapon is enough.
bool clsCharacter::CanRollDamage(std::int32_t nDamage) const {
    bool can = false;
    const auto within = [&](bool second) {
        // The lookup does not go through WeaponItemOrRaise, because an id that finds no item has
        // to reach the unseen case below.
        const std::int32_t id = second ? nWeaponID2 : nWeaponID1;
        const auto oItem = id > 0 ? m_oItems.GetItemByID(id) : nullptr;
        // Another player's items never travel with his character, so his
        // item weapon is judged as the strongest weapon the game can hold,
        // with no dice at all for its least roll.
        const bool unseen = id > 0 && !oItem;
        const AttackDice d =
            unseen ? AttackDice{rules::kMostDice, rules::kMostSides, rules::kMostWeaponPlus, {}}
                   : DiceOf(*this, second, oItem.get());
        const std::int64_t bonus = std::int64_t(GetStrDamBonus()) + d.add + nCombatDamageBonus;
        // A negative count means no dice, as in RollAttack's loop. Sides are at least 1, so least
        // cannot exceed most.
        const std::int64_t count = std::max(d.count, 0);
        const std::int64_t sides = std::max(d.sides, 1);
        // A roll is kept within the damage field (see RollAttack), so are its
        // bounds; the sums below then stay far inside 64 bits.
        const auto field = [](std::int64_t n) {
            return std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX);
        };
        // For 1d8 with bonuses of 3, least is 4 and most is 11; a critical can reach 22, so 4 to
        // 22 passes. For 1d4 with -3 they are -2 and 1, and the range becomes 0 to 2.
        const std::int64_t least = field(count + bonus);
        const std::int64_t most = field(count * sides + bonus);
        // A critical hit adds the normal maximum once more; a roll below 0 is
        // sent as 0 (a blow never heals).
        const std::int64_t lowest =
            unseen ? 0 : std::clamp<std::int64_t>(std::min(least, least + most), 0, INT32_MAX);
        const std::int64_t highest =
            std::clamp<std::int64_t>(std::max(most, 2 * most), 0, INT32_MAX);
        return nDamage >= lowest && nDamage <= highest;
    };
    veld::Trap(QStringLiteral("clsCharacter.CanRollDamage"),
               [&] { can = within(false) || (nCombatNumOfAttacks2 > 0 && within(true)); });
    return can;
}

// Plays out the round for the first weapon and then, if it has attacks, the second, joining the
// texts. The numbers from each roll are dropped, so the text is the only result besides the stored
// round.
QString clsCharacter::CharacterAttack(std::int32_t nRound) {
    QString result;
    veld::Trap(QStringLiteral("clsCharacter.CharacterAttack"), [&] {
        nLastRoundAttackedFor = nRound;
        auto attackWith = [&](std::int32_t nWeapon, bool bEndWithBreak) {
            const std::int32_t k = GetNumAttacksThisRound(nWeapon, nRound);
            for (std::int32_t i = 1; i <= k; ++i) {
                std::int32_t nACHit = 0;
                std::int32_t nDamage = 0;
                std::int32_t nRolled = 0;
                QString sBlurb;
                const QString sText = RollAttack(nACHit, nDamage, nRolled, nWeapon, &sBlurb);
                result += sBlurb + sText;
                // Breaks separate attacks, and the first weapon's last one gets a break only when
                // a second weapon follows. Two attacks and then one make three lines with no break
                // at the end.
                if (i < k || bEndWithBreak)
                    result += kCRLF;
            }
        };
        attackWith(1, nCombatNumOfAttacks2 > 0);
        if (nCombatNumOfAttacks2 > 0)
            attackWith(2, false);
    });
    return result;
}
