#include "emotes_macros/clsmacro.h"
#include "platform/errors.h"
#include "platform/trap.h"

// The spell tables' lookup (GlobalFunctions::FindSpell) belongs to the reference
// data; until it is there, every spell key is reported as not found.
void clsMacro::LoadSpell(const QString& sSpellKey, int nCharMacroID) {
    veld::Trap(QStringLiteral("clsMacro.LoadSpell"), [&] {
        m_nCharMacroID = nCharMacroID;
        veld::RaiseError(QStringLiteral("Unable to locate spell <") + sSpellKey + u'>',
                         QStringLiteral("Veldmoran.clsMacro.LoadSpell"));
    });
}
