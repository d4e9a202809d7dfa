/*
 * Splits the spell key, picks the table by its type and scans the data rows until level and name
 * both match. An error raised on the way ends in the trap, leaving the result False.
 */
#include "refdata/findspell.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "refdata/clsspell.h"
#include "refdata/clstables.h"

namespace GlobalFunctions {

bool FindSpell(const QString& sSpellKey, clsTable*& oTable, int& nRow) {
    bool found = false;
    veld::Trap(QStringLiteral("GlobalFunctions.FindSpell"), [&] {
        const SpellKeyParts key = SplitSpellKey(sSpellKey);
        const std::int32_t level = vb::CLng(key.level);
        oTable =
            g_oTables->GetTableByFile(key.type == u"Priest" ? QStringLiteral("PriestSpells.DAT")
                                                            : QStringLiteral("MageSpells.DAT"));
        const clsTable& table = veld::RequireTable(oTable);
        const int levelColumn = table.FindColumn(QStringLiteral("Level"), 1);
        const int nameColumn = table.FindColumn(QStringLiteral("Spell"), 1);
        if (levelColumn < 1 || nameColumn < 1)
            veld::RaiseError(QStringLiteral("The spell table has no Level or no Spell column."),
                             QStringLiteral("Veldmoran.GlobalFunctions.FindSpell"));
        const int rows = table.Rows();
        // The caller's nRow is the loop counter: an error before this loop leaves it untouched,
        // one inside leaves it on the failing row.
        for (nRow = 2; nRow <= rows; ++nRow) {
            // The level cell is converted before the names are compared, so a non-numeric one
            // raises even where the name differs.
            if (vb::CDbl(table.Data(levelColumn, nRow)) == level &&
                table.Data(nameColumn, nRow) == key.name) {
                found = true;
                return;
            }
        }
    });
    return found;
}

} // namespace GlobalFunctions
