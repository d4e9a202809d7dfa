/*
 * Adds up table rows to get the three bonuses of a specialisation level. The work after the
 * zeroing runs inside a trap, and the sums are written row by row straight into the caller's
 * variables.
 */
#include "refdata/specialistbonuses.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "refdata/clstables.h"

namespace GlobalFunctions {

void GetWeapSpecializedBonuses(int nSpecLevel, int& nDamageBonus, int& nTHACOBonus,
                               int& nInitBonus) {
    nDamageBonus = 0;
    nTHACOBonus = 0;
    nInitBonus = 0;
    veld::Trap(QStringLiteral("GlobalFunctions.GetWeapSpecializedBonuses"), [&] {
        const clsTable& table = veld::RequireTable(
            g_oTables->GetTableByFile(QString::fromLatin1(kSpecialistBonusesFile)));
        const int found = table.FindRow(nSpecLevel, 1);
        if (found == -1)
            veld::RaiseError(QStringLiteral("Unable to find a specialization bonow for <") +
                                 QString::number(nSpecLevel) +
                                 QStringLiteral("> level of specilization."),
                             QStringLiteral("Veldmoran.GlobalFunctions.GetWeapSpecializedBonuses"));
        // Row 1 holds the headers; a level found in row 4 sums rows 2, 3 and 4. CLng rounds after
        // each row, so two cells of 0.4 add up to 0, not 1.
        for (int row = 2; row <= found; ++row) {
            nDamageBonus = vb::CLng(nDamageBonus + vb::CDbl(table.Data(3, row)));
            nTHACOBonus = vb::CLng(nTHACOBonus + vb::CDbl(table.Data(4, row)));
            // Column 5 is subtracted: a cell of 1 lowers the result by 1.
            nInitBonus = vb::CLng(nInitBonus - vb::CDbl(table.Data(5, row)));
        }
    });
}

} // namespace GlobalFunctions
