/*
 * Fetches what the rules code works from, namely reference tables, classes, carried items and
 * specialisation bonuses, and turns a failed lookup into a raised error. Callers can therefore use
 * a returned reference without testing it, provided they run inside a trap. Tables come from the
 * shared g_oTables and classes from the shared g_oClasses.
 */
#include "characters/rulestables.h"

#include "characters/clscharacter.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "refdata/clsclasses.h"
#include "refdata/clstables.h"
#include "refdata/specialistbonuses.h"

namespace rules {

const clsTable& TableByNode(const QString& sNodeName) {
    return veld::RequireTable(g_oTables->GetTableByNode(sNodeName));
}

const clsTable& TableByFile(const QString& sFileName) {
    return veld::RequireTable(g_oTables->GetTableByFile(sFileName));
}

const clsClass& ClassByID(std::int32_t nClassID) {
    const std::shared_ptr<clsClass> oClass = g_oClasses.GetClassByID(nClassID);
    if (!oClass)
        throw veld::VeldError(91, QStringLiteral("Object variable or With block variable not set"));
    // The local shared pointer ends here, so the reference is good only while another owner still
    // holds the class.
    return *oClass;
}

std::int32_t WholeCell(const clsTable& table, int nCol, int nRow) {
    return vb::CLng(table.Data(nCol, nRow));
}

QString StrengthText(std::int32_t nStr, const QString& sExceptionalStr) {
    return sExceptionalStr.isEmpty() ? Num(nStr) : Num(nStr) + u'/' + sExceptionalStr;
}

std::shared_ptr<clsItem> WeaponItemOrRaise(const clsCharacter& oChar, std::int32_t nWeapon) {
    const bool primary = nWeapon == 1;
    const std::int32_t nID = primary ? oChar.nWeaponID1 : oChar.nWeaponID2;
    // No weapon assigned is not an error: the result is null, which the caller must test for
    // before using it.
    if (nID <= 0)
        return nullptr;
    std::shared_ptr<clsItem> oItem = oChar.m_oItems.GetItemByID(nID);
    if (!oItem)
        veld::RaiseError(
            primary ? QStringLiteral("Unable to find item currently assigned as primary weapon.")
                    : QStringLiteral("Unable to find item currently assigned as secondary weapon."),
            QStringLiteral("Veldmoran.clsCharacter.GetItemWeapon"));
    return oItem;
}

SpecialisationBonuses SpecialisationOf(const clsCharacter& oChar, const clsItem& oWeapon) {
    SpecialisationBonuses bonuses;
    // All three targets are int, so swapping two of them would still compile; the order is damage,
    // THACO, initiative.
    GlobalFunctions::GetWeapSpecializedBonuses(oChar.GetWeapProfLevel(oWeapon.m_sWeapProfType),
                                               bonuses.nDamage, bonuses.nTHACO, bonuses.nInit);
    return bonuses;
}

} // namespace rules
