#pragma once
// What the main window needs of the player's database (its schema version at
// load, closing it and the daily backup at exit), reached through hooks until
// the database layer provides them directly. Without a hook the schema version
// raises an error, the database counts as closed, and close and backup do
// nothing.

#include <functional>

namespace veld {

struct PlayerDBHooks {
    std::function<long()> schemaVersion;
    std::function<bool()> isOpen;
    std::function<void()> close;
    std::function<void()> dailyBackup;
};
PlayerDBHooks& PlayerDB();

long PlayerDBSchemaVersion();
bool IsPlayerDBOpen();
void ClosePlayerDB();
void MakeDailyBackup();

} // namespace veld
