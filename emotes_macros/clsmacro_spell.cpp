#include "emotes_macros/clsmacro.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "refdata/clstable.h"
#include "refdata/findspell.h"

// A spell macro is the spell table's row of the key: its name and its macro
// cell (kept in the table's one-line form), a button macro with no Macros row.
void clsMacro::LoadSpell(const QString& sSpellKey, int nCharMacroID) {
    veld::Trap(QStringLiteral("clsMacro.LoadSpell"), [&] {
        m_nCharMacroID = nCharMacroID;
        clsTable* table = nullptr;
        int row = 0;
        if (!GlobalFunctions::FindSpell(sSpellKey, table, row))
            veld::RaiseError(QStringLiteral("Unable to locate spell <") + sSpellKey + u'>',
                             QStringLiteral("Veldmoran.clsMacro.LoadSpell"));
        m_sMacroName = table->Data(table->FindColumn(QStringLiteral("Spell"), 1), row);
        m_sMacroCode = table->Data(table->FindColumn(QStringLiteral("Macro"), 1), row);
        m_sSpellKey = sSpellKey;
    });
}
