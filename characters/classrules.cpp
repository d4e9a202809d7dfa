/*
 * Sorts a class record into kinds by comparing its text fields and spell flags, and derives
 * turning levels and spell tables from the kind. The private predicates build on one another: the
 * ranger test is what remains of the warrior casters once paladins are taken out, so a change to
 * the paladin test moves classes between the two. The strength helpers at the end work on the
 * character alone and do not look at its class.
 */
#include "characters/classrules.h"

#include "characters/clscharacter.h"
#include "characters/rulestables.h"
#include "refdata/clsclasses.h"

namespace rules {

namespace {

// Blanks around the value and differences in case are ignored, so " priest" matches "Priest".
bool Is(const QString& value, const char* expected) {
    return value.trimmed().compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// The class's own proficiency groups, a comma or "<S>" list.
bool HasProficiencyGroup(const clsClass& oClass, const char* group) {
    // Works on a copy, leaving the record unchanged. "Rogue<S>Priest" becomes "Rogue,Priest" and
    // is split at the comma.
    const QString groups =
        QString(oClass.m_sProficiencies).replace(QStringLiteral("<S>"), QStringLiteral(","));
    for (const QString& g : groups.split(u','))
        if (Is(g, group))
            return true;
    return false;
}

bool IsPaladin(const clsClass& oClass) {
    return IsWarriorClass(oClass) && oClass.m_bPriestSpells &&
           HasProficiencyGroup(oClass, "Priest");
}

bool IsRanger(const clsClass& oClass) {
    return IsWarriorClass(oClass) && oClass.m_bPriestSpells && !IsPaladin(oClass);
}

bool IsDruid(const clsClass& oClass) {
    return Is(oClass.m_sLevels, "DruidLevels.DAT");
}

// The specialist wizards of the Handbook, by the names they go by.
bool IsSpecialistName(const QString& name) {
    for (const char* specialist : {"Abjurer", "Conjurer", "Diviner", "Enchanter", "Illusionist",
                                   "Invoker", "Necromancer", "Transmuter"})
        if (Is(name, specialist))
            return true;
    return false;
}

constexpr std::int32_t kPaladinTurnsFrom = 3;
constexpr std::int32_t kPaladinLevelsBelowPriest = 2;

} // namespace

bool IsWarriorClass(const clsClass& oClass) {
    return Is(oClass.m_sTHACO, "Warrior");
}

std::int32_t TurningLevel(const clsClass& oClass, std::int32_t nLevel) {
    if (Is(oClass.m_sTHACO, "Priest") && !IsDruid(oClass))
        return nLevel > 0 ? nLevel : 0;
    // Level 3 turns as level 1; levels 1 and 2 fall through to 0.
    if (IsPaladin(oClass) && nLevel >= kPaladinTurnsFrom)
        return nLevel - kPaladinLevelsBelowPriest;
    return 0;
}

std::vector<SpellPointTable> SpellPointTablesOf(const clsClass& oClass) {
    // Paladins and rangers have no Wisdom bonus spells.
    if (IsPaladin(oClass))
        return {{QStringLiteral("PaladinSpellPoints.DAT"), false, false}};
    if (IsRanger(oClass))
        return {{QStringLiteral("RangerSpellPoints.DAT"), false, false}};
    // A class with both spell flags gets two tables, mage first. Paladins and rangers have
    // returned by now, so their mage flag has no effect.
    std::vector<SpellPointTable> tables;
    if (oClass.m_bMageSpells) {
        QString file = QStringLiteral("MageSpellPoints.DAT");
        if (Is(oClass.m_sTHACO, "Rogue"))
            file = QStringLiteral("BardSpellPoints.DAT");
        else if (Is(oClass.m_sTHACO, "Wizard") && IsSpecialistName(oClass.m_sClassName))
            file = QStringLiteral("SpecialistSpellPoints.DAT");
        tables.push_back({file, true, false});
    }
    if (oClass.m_bPriestSpells)
        tables.push_back({QStringLiteral("PriestSpellPoints.DAT"), false, true});
    return tables;
}

bool ChoosesExceptionalStr(const clsCharacter& oChar) {
    return oChar.nStr == 18;
}

void ClearExceptionalStrUnless18(clsCharacter& oChar) {
    if (oChar.nStr != 18)
        oChar.sExceptionalStr.clear();
}

QString StrengthKeyOf(const clsCharacter& oChar) {
    return StrengthText(oChar.nStr, oChar.sExceptionalStr);
}

} // namespace rules
