/*
 * Forwards each call to a std::function in one table shared by the whole program; the hook is
 * looked up anew at every call, so one set later takes effect from then on.
 */
#include "core/playerdbhooks.h"

#include "platform/errors.h"

namespace veld {

PlayerDBHooks& PlayerDB() {
    static PlayerDBHooks hooks;
    return hooks;
}

long PlayerDBSchemaVersion() {
    if (!PlayerDB().schemaVersion)
        RaiseError(QStringLiteral("No player database is open"),
                   QStringLiteral("Veldmoran.PlayerDB.SchemaVersion"));
    return PlayerDB().schemaVersion();
}

bool IsPlayerDBOpen() {
    return PlayerDB().isOpen && PlayerDB().isOpen();
}

void ClosePlayerDB() {
    if (PlayerDB().close)
        PlayerDB().close();
}

void MakeDailyBackup() {
    if (PlayerDB().dailyBackup)
        PlayerDB().dailyBackup();
}

} // namespace veld
