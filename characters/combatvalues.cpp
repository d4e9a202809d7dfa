// The character's combat values: ability adjustments from the reference tables,
// item bonuses, the weapon item, initiative, armour class, damage and THAC0.
// AD&D signs: lower initiative, armour class and THAC0 are better, so bonuses
// that help are subtracted from armour class and THAC0.

#include "characters/classrules.h"
#include "characters/clscharacter.h"
#include "characters/rulestables.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/random.h"
#include "platform/trap.h"

#include <algorithm>

using rules::Num;

namespace {

// AC passes this text to GetWeapProfLevel as its lookup key, so altering it changes which
// proficiency earns the fixed bonus of 2.
const QString kSingleWeaponProficiency = QStringLiteral("Single Weapon Proficiency");

// One ability adjustment: the cell of (key, column) in the node's table; the
// zero word (when given) reads as 0, any other cell as a signed number.
std::int32_t AbilityAdjustment(const QString& sNode, const QVariant& vKey, const QString& sColumn,
                               const QString& sZeroWord, const QString& sFailure,
                               const QString& sSource) {
    // The key picks the row and the column name picks the column, so one routine serves both
    // ability tables and all four adjustments read below.
    const clsTable& table = rules::TableByNode(sNode);
    const int nRow = table.FindRow(vKey, 1);
    const int nCol = table.FindColumn(sColumn, 1);
    // Both searches answer -1 when nothing matches, so this test has to come before the cell is
    // read.
    if (nRow == -1 || nCol == -1)
        veld::RaiseError(sFailure, sSource);
    const QString sCell = table.Data(nCol, nRow);
    // An empty zero word switches this test off, as the dexterity callers do; the strength callers
    // pass the word their column uses for no adjustment, "Normal" for hitting and "None" for
    // damage.
    if (!sZeroWord.isEmpty() && sCell == sZeroWord)
        return 0;
    return vb::CLng(sCell);
}

// The text is built on each call, because it is passed as an argument, but it is used only when
// the row or column is missing.
QString DexFailure(std::int32_t nDex) {
    return QStringLiteral("Unable to locate your dex <") + Num(nDex) +
           QStringLiteral("> on the deterity table");
}

// Names the raw score and the exceptional part, so 18 and "50" give "<18/50>", even where
// StrengthKey looked up the plain score.
QString StrFailure(std::int32_t nStr, const QString& sExceptionalStr) {
    return QStringLiteral("Unable to locate your CStr <") + Num(nStr) + u'/' + sExceptionalStr +
           QStringLiteral("> on the strength table");
}

// Exceptional strength counts for warriors only: the key, and the strength the
// explanations name, are the plain score for everyone else.
QString StrengthKey(const clsCharacter& c) {
    // Lookups and explanation texts both go through here, so the strength named in a text is the
    // one whose row was read.
    return rules::StrengthKeyOf(c);
}

// Chooses what SumItemBonuses counts. Armour class, initiative and saves use Worn; THAC0 uses
// NonWeapon, because GetTHACO adds the bonus of the weapon itself and would otherwise count it
// twice.
enum class ItemRule {
    Worn,      // active, identified, no weapon or the weapon in hand, bonus above 0
    NonWeapon, // active, identified, no weapon at all, any bonus but 0
};

// Sums one bonus of the counted items, appending "Name = bonus" per item to the
// text when one is given.
std::int32_t SumItemBonuses(const clsCharacter& c, std::int32_t clsItem::*bonus, ItemRule rule,
                            QString* sText) {
    // The bonus is a pointer to a member of clsItem, so this one loop serves every kind of bonus.
    // The text is only appended to, never cleared: a caller that wants a fresh text must clear it
    // first.
    std::int32_t sum = 0;
    for (const auto& [key, oItem] : c.m_oItems.Col()) {
        // An inactive or unidentified item is missing from the explanation text as well as from
        // the sum.
        if (!oItem->m_bActive || !oItem->m_bIdentified)
            continue;
        const std::int32_t value = (*oItem).*bonus;
        bool counts = false;
        // Penalties pass this rule: a value of -1 lowers the sum and is listed as "Name = -1",
        // whereas the Worn branch drops it.
        if (rule == ItemRule::NonWeapon) {
            counts = !oItem->IsWeapon() && value != 0;
        } else {
            // A weapon counts only while it is in hand; an id of 0 is no weapon in hand.
            const bool inHand = (c.IsItemWeapon1User() && oItem->m_nItemID == c.nWeaponID1) ||
                                (c.IsItemWeapon2User() && oItem->m_nItemID == c.nWeaponID2);
            // Anything that is not a weapon needs no hand. An item matching both weapon ids still
            // counts once, since the two tests are joined by "or" and the loop visits each item
            // once.
            counts = (!oItem->IsWeapon() || inHand) && value > 0;
        }
        if (!counts)
            continue;
        sum += value;
        if (sText) {
            // The comma depends on the text and not on the loop position, so it also comes out
            // right behind text the caller passed in. Items worth 1 and 2 on an empty text give "A
            // = 1, B = 2" and a sum of 3.
            if (!sText->isEmpty())
                *sText += QStringLiteral(", ");
            *sText += oItem->ItemName() + QStringLiteral(" = ") + Num(value);
        }
    }
    return sum;
}

// "+1", "-1" or nothing: the damage addition after the dice.
QString AdditionText(std::int32_t nAdd) {
    // Only a positive number needs its sign added, as Num already writes the minus. Zero gives an
    // empty text, so dice read "1D8" and not "1D8+0".
    if (nAdd > 0)
        return u'+' + Num(nAdd);
    if (nAdd < 0)
        return Num(nAdd);
    return {};
}

} // namespace

std::int32_t clsCharacter::GetDexACBonus() const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.GetDexACBonus"), [&] {
        // The sign of the table is kept and AC adds the number, so an adjustment of -2 turns a
        // base of 10 into 8.
        result = AbilityAdjustment(QStringLiteral("Dexterity"), nDex,
                                   QStringLiteral("Defensive Adj."), {}, DexFailure(nDex),
                                   QStringLiteral("Veldmoran.clsCharacter.GetDexACBonus"));
    });
    return result;
}

std::int32_t clsCharacter::GetDexTHACOBonus() const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.GetDexTHACOBonus"), [&] {
        // Reads the same Dexterity row as GetDexACBonus but another column. No zero word is given,
        // so the cell is always converted as a number.
        result = AbilityAdjustment(QStringLiteral("Dexterity"), nDex,
                                   QStringLiteral("Reaction Adj."), {}, DexFailure(nDex),
                                   QStringLiteral("Veldmoran.clsCharacter.GetDexTHACOBonus"));
    });
    return result;
}

std::int32_t clsCharacter::GetStrTHACOBonus() const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.GetStrTHACOBonus"), [&] {
        // A positive value helps: GetTHACO subtracts it, so +1 lowers the result by 1.
        result = AbilityAdjustment(QStringLiteral("Strength"), StrengthKey(*this),
                                   QStringLiteral("Hit Prob."), QStringLiteral("Normal"),
                                   StrFailure(nStr, sExceptionalStr),
                                   QStringLiteral("Veldmoran.clsCharacter.GetStrTHACOBonus"));
    });
    return result;
}

std::int32_t clsCharacter::GetStrDamBonus() const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.GetStrDamBonus"), [&] {
        // GetDamage adds this to both the minimum and the maximum, so a negative value lowers
        // both.
        result = AbilityAdjustment(QStringLiteral("Strength"), StrengthKey(*this),
                                   QStringLiteral("Damage Adj."), QStringLiteral("None"),
                                   StrFailure(nStr, sExceptionalStr),
                                   QStringLiteral("Veldmoran.clsCharacter.GetStrDamBonus"));
    });
    return result;
}

std::int32_t clsCharacter::GetItemACBonus(QString& sItemBonus) const {
    // The sum stays positive for helpful items, and AC subtracts it.
    return SumItemBonuses(*this, &clsItem::m_nACBonus, ItemRule::Worn, &sItemBonus);
}

std::int32_t clsCharacter::GetItemInitBonus(QString& sItemBonus) const {
    // The sum is negated here because GetInit adds it and a lower initiative is better. An item
    // bonus of 2 returns -2, while the text still shows "Name = 2".
    return -SumItemBonuses(*this, &clsItem::m_nInitBonus, ItemRule::Worn, &sItemBonus);
}

std::int32_t clsCharacter::GetItemSavesBonus(QString& sItemBonus) const {
    return SumItemBonuses(*this, &clsItem::m_nSavingThrowBonus, ItemRule::Worn, &sItemBonus);
}

std::int32_t clsCharacter::GetItemSaveingThrowsBonus() const {
    // The same sum as GetItemSavesBonus; the null pointer skips the building of the text.
    return SumItemBonuses(*this, &clsItem::m_nSavingThrowBonus, ItemRule::Worn, nullptr);
}

std::int32_t clsCharacter::GetItemTHACOBonus(std::int32_t /*nWeapon*/, QString& sItemBonus) const {
    // The weapon number plays no part, so both weapons get the same item bonus. What differs
    // between them is added in GetTHACO.
    return SumItemBonuses(*this, &clsItem::m_nTHACOBonus, ItemRule::NonWeapon, &sItemBonus);
}

std::shared_ptr<clsItem> clsCharacter::GetItemWeapon(std::int32_t nWeapon) const {
    std::shared_ptr<clsItem> result;
    // An empty pointer sends GetDamage and GetTHACO to the combat numbers kept on the character
    // himself.
    veld::Trap(QStringLiteral("clsCharacter.GetItemWeapon"),
               [&] { result = rules::WeaponItemOrRaise(*this, nWeapon); });
    return result;
}

std::int32_t clsCharacter::GetInit(InitParts& p) const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.GetInit"), [&] {
        // No ability score feeds initiative here: the part is fixed at 0 and the text says so,
        // though the final formula still subtracts it.
        p.nStatBonus = 0;
        p.sStatBonusSrc = QStringLiteral("<No Stat Init Bonuses>");
        p.nCharModifier = nCombatInitModifier;
        // One slot per weapon; a slot stays 0 when that weapon has no item.
        std::int32_t w[2] = {0, 0};
        for (int weapon = 1; weapon <= 2; ++weapon) {
            if (const auto oItem = rules::WeaponItemOrRaise(*this, weapon))
                w[weapon - 1] = rules::SpecialisationOf(*this, *oItem).nInit;
        }
        // Only parts other than 0 are collected, so the joined text has no stray commas and is
        // empty when nothing applies.
        QStringList sources;
        if (nCombatInitModifier != 0)
            sources << QStringLiteral("Char Mod = ") + Num(nCombatInitModifier);
        if (w[0] != 0)
            sources << QStringLiteral("Weap 1 Prof. = ") + Num(w[0]);
        if (w[1] != 0)
            sources << QStringLiteral("Weap 2 Prof. = ") + Num(w[1]);
        p.sCharModifierSrc = sources.join(QStringLiteral(", "));
        p.nCharModifier = nCombatInitModifier + w[0] + w[1];
        // GetItemInitBonus appends, so without this a reused InitParts would carry the items of
        // the previous call.
        p.sItemBonusSrc.clear();
        p.nItemBonus = GetItemInitBonus(p.sItemBonusSrc);
        // The placeholder may only be set after the summing; set earlier, it would become the
        // start of the item list.
        if (p.sItemBonusSrc.isEmpty())
            p.sItemBonusSrc = QStringLiteral("<No Item Init Bonuses>");
        // Each call rolls again, so a caller that needs the same initiative twice must keep the
        // result.
        p.nRolled = veld::RollDie(10);
        // The item part is already negative for helpful items. A roll of 6 with a character part
        // of -1 and an item part of -2 gives 3.
        result = p.nRolled - p.nStatBonus + p.nCharModifier + p.nItemBonus;
    });
    return result;
}

std::int32_t clsCharacter::AC(ACParts& p) const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.AC"), [&] {
        p.nDexBonus = GetDexACBonus();
        p.sDexBonusSrc =
            QStringLiteral("Dex of ") + Num(nDex) + QStringLiteral(" = ") + Num(p.nDexBonus);
        p.nCharModifier = nCombatACBonus;
        // A penalty counts but is not named.
        if (nCombatACBonus > 0)
            p.sCharModifierSrc = QStringLiteral("Char Mod = ") + Num(nCombatACBonus);
        // The bonus needs the proficiency and a character who neither has an item as second weapon
        // nor fights with two. The 2 stands both in the text and in the sum, so change them
        // together.
        if (GetWeapProfLevel(kSingleWeaponProficiency) > 0 && !IsItemWeapon2User() &&
            !IsDualWeaponUser()) {
            if (!p.sCharModifierSrc.isEmpty())
                p.sCharModifierSrc += QStringLiteral(", ");
            p.sCharModifierSrc += QStringLiteral("Single Weap Prof = 2");
            p.nCharModifier += 2;
        }
        p.nItemBonus = GetItemACBonus(p.sItemBonusSrc);
        // The item text is appended to as passed in, so the placeholder appears only if the
        // caller's text was empty and no item added to it.
        if (p.sItemBonusSrc.isEmpty())
            p.sItemBonusSrc = QStringLiteral("<No Item AC Bonuses>");
        // With a dexterity part of -2, a character part of 3 and an item part of 1 this is 10 - 2
        // - 3 - 1 = 4.
        result = 10 + p.nDexBonus - p.nCharModifier - p.nItemBonus;
    });
    return result;
}

std::int32_t clsCharacter::AC() const {
    // Fresh parts on every call matter because the other overload appends to two of the texts.
    ACParts parts;
    return AC(parts);
}

void clsCharacter::GetDamage(std::int32_t nWeapon, DamageParts& p) const {
    veld::Trap(QStringLiteral("clsCharacter.GetDamage"), [&] {
        // Most of these texts and nProf are filled only under a condition, so they are reset first
        // to keep a reused DamageParts from showing old parts.
        p.sWeaponDesc.clear();
        p.sStrDesc.clear();
        p.sProfDesc.clear();
        p.sCharModDesc.clear();
        p.nProf = 0;
        p.nCharMod = nCombatDamageBonus;
        if (nCombatDamageBonus != 0)
            p.sCharModDesc = QStringLiteral("Char Mod = ") + Num(nCombatDamageBonus);
        p.nStrBonus = GetStrDamBonus();
        if (p.nStrBonus != 0)
            p.sStrDesc = StrengthKey(*this) + QStringLiteral(" = ") + AdditionText(p.nStrBonus);

        std::int32_t nDice = 0;
        std::int32_t nSides = 0;
        std::int32_t nAdd = 0;
        QString sName;
        // The dice come either from the item in that hand or, without one, from the character's
        // own combat fields. A proficiency bonus exists only with an item.
        if (const auto oItem = GetItemWeapon(nWeapon)) {
            p.nProf = rules::SpecialisationOf(*this, *oItem).nDamage;
            if (p.nProf != 0)
                p.sProfDesc = GetWeapProfDesc(oItem->m_sWeapProfType, true) +
                              QStringLiteral(" = +") + Num(p.nProf);
            nDice = oItem->m_nWeapon_NumDice;
            nSides = oItem->m_nWeapon_DiceSides;
            nAdd = oItem->m_nWeapon_Damage;
            sName = oItem->ItemName();
        } else {
            // In this branch any number other than 1 reads the fields of the second weapon.
            const bool first = nWeapon == 1;
            nDice = first ? nCombatNumDice1 : nCombatNumDice2;
            nSides = first ? nCombatDice1 : nCombatDice2;
            nAdd = first ? nCombatDamagePlus1 : nCombatDamagePlus2;
            sName = QStringLiteral("Weap ") + Num(nWeapon);
        }
        // Each die shows at least 1, so the minimum is the number of dice plus the addition: 2D6+1
        // runs from 3 to 13.
        p.nWeaponMin = nDice + nAdd;
        p.nWeaponMax = nDice * nSides + nAdd;
        p.sWeaponDesc =
            sName + QStringLiteral(" = ") + Num(nDice) + u'D' + Num(nSides) + AdditionText(nAdd);
        // Strength, proficiency and character modifier are flat and raise both ends alike: 3 to 13
        // with a strength bonus of 1 and a proficiency bonus of 2 becomes 6 to 16.
        p.nTotalMin = p.nStrBonus + p.nWeaponMin + p.nProf + p.nCharMod;
        p.nTotalMax = p.nStrBonus + p.nWeaponMax + p.nProf + p.nCharMod;
    });
}

std::int32_t clsCharacter::GetTHACO(std::int32_t nWeapon, THACOParts& p) const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.GetTHACO"), [&] {
        // Besides removing old explanations, this gives GetItemTHACOBonus an empty text to append
        // to.
        p.sBase.clear();
        p.sStat.clear();
        p.sChar.clear();
        p.sItem.clear();
        const clsTable& table = rules::TableByNode(QStringLiteral("THACOs"));
        // A character without a first level gets 20 at once. The return leaves only the lambda,
        // and the number parts stay as the caller passed them.
        if (nLevel1 == 0) {
            result = 20;
            return;
        }
        // The THAC0 of one class at one level: column level + 1 of its group's row.
        auto classTHACO = [&](const clsClass& oClass, std::int32_t nLevel, const QString& which) {
            const int nRow = table.FindRow(oClass.m_sTHACO, 1);
            if (nRow == -1)
                veld::RaiseError(QStringLiteral("Unable to locate ") + which +
                                     QStringLiteral(" <") + oClass.m_sTHACO +
                                     QStringLiteral("> in THACO online reference table."),
                                 QStringLiteral("Veldmoran.clsCharacter.GetTHACO"));
            // The shift by 1 leaves the first column to the group names, so level 7 is read from
            // column 8.
            return rules::WholeCell(table, nLevel + 1, nRow);
        };
        const clsClass& class1 = rules::ClassByID(nClassID1);
        const std::int32_t t1 = classTHACO(class1, nLevel1, QStringLiteral("THACO1"));
        // Class 2 counts only while it has a level.
        const bool secondCounts = IsDualClassed() && nLevel2 > 0;
        // The 20 stands in for a second class that does not count; it cannot beat a first value of
        // 20 or less when the smaller one is taken below.
        const std::int32_t t2 = secondCounts ? classTHACO(rules::ClassByID(nClassID2), nLevel2,
                                                          QStringLiteral("THACO2"))
                                             : 20;

        p.nStatBonus = GetStrTHACOBonus();
        p.sStat = QStringLiteral("Str of ") + StrengthKey(*this) + QStringLiteral(" = ") +
                  Num(p.nStatBonus);
        p.nCharModifier = nTHACOBonus;
        if (nTHACOBonus != 0)
            p.sChar = QStringLiteral("Character Modifier = ") + Num(nTHACOBonus);
        p.nItemBonus = GetItemTHACOBonus(nWeapon, p.sItem);
        p.nBase = std::min(t1, t2);
        // The text names the class that supplied the base: with 16 and 14 it is the second, and on
        // a tie the first.
        if (IsDualClassed() && t1 > t2)
            p.sBase = QStringLiteral("Level ") + Num(nLevel2) + u' ' +
                      rules::ClassByID(nClassID2).m_sClassName + QStringLiteral(" = ") + Num(t2);
        else
            p.sBase = QStringLiteral("Level ") + Num(nLevel1) + u' ' + class1.m_sClassName +
                      QStringLiteral(" = ") + Num(t1);

        // With a nTHACOBonus of 0 the text is still empty here, and a fixed comma would then lead
        // it.
        auto separate = [&] {
            if (!vb::Trim(p.sChar).isEmpty())
                p.sChar += QStringLiteral(", ");
        };
        if (const auto oItem = GetItemWeapon(nWeapon)) {
            const std::int32_t nProf = rules::SpecialisationOf(*this, *oItem).nTHACO;
            // The weapon's own bonus goes into the character part, not the item part, which leaves
            // weapons out.
            p.nCharModifier += oItem->m_nTHACOBonus + nProf;
            separate();
            p.sChar += oItem->ItemName() + QStringLiteral("(Weap ") + Num(nWeapon) +
                       QStringLiteral("'s Bonus) = ") + Num(oItem->m_nTHACOBonus);
            // Only a positive proficiency bonus is named, while the sum above takes it whatever
            // its sign.
            if (nProf > 0)
                p.sChar += QStringLiteral(", Weap ") + Num(nWeapon) + QStringLiteral(" Prof. = ") +
                           Num(nProf);
        } else {
            const std::int32_t b = nWeapon == 1 ? nCombatTHACOBonus1 : nCombatTHACOBonus2;
            p.nCharModifier += b;
            separate();
            p.sChar += QStringLiteral("THACO Bonus = ") + Num(b);
        }
        // All three parts lower the result when positive: a base of 16 with an item part of 1, a
        // character part of 2 and a strength part of 1 gives 12.
        result = p.nBase - p.nItemBonus - p.nCharModifier - p.nStatBonus;
    });
    return result;
}
