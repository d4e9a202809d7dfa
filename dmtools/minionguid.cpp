#include "dmtools/minionguid.h"

#include "characters/clscharacter.h"
#include "core/registry.h"
#include "platform/errors.h"

namespace veld::dm {

void MakeUnregisteredGUID(clsCharacter& minion) {
    // The random part gives 10000 choices per time step: a few tries suffice.
    for (int tries = 0; tries < 1000; ++tries) {
        minion.MakeNewGUID();
        if (!GlobalFunctions::GetCharacter(minion.sGUID))
            return;
    }
    RaiseError(QStringLiteral("No free character GUID could be made."),
               QStringLiteral("Veldmoran.MakeUnregisteredGUID"));
}

} // namespace veld::dm
