#pragma once
// Opening a player database at login: reading its schema version, refusing a
// file of version 11 or less, and bringing a file of version 12 to 39 up to 40
// by numbered steps. Each step runs in its own transaction together with the
// new version number, so a failed or interrupted upgrade leaves the file at the
// version of its last finished step, and the next login resumes there.

#include "platform/database.h"

namespace DBUpgrade {

inline const QString kRefusedMessage =
    QStringLiteral("Your database is version 11 or before, you must run Vorlimar_3_0_0.EXE first.");

// The open connection on the file, or nothing when the file is refused or its
// upgrade failed (the user is told why). Errors while opening or reading the
// version are not trapped: they reach the caller's trap.
veld::ConnectionPtr OpenCheckAndUpdateDB(const QString& path);

// Runs every step from the stored version up to the step from 39 (none for 40 or
// more). False when a step failed: it is rolled back, logged and reported;
// reachedVersion receives the version the file is left at.
bool UpgradeFrom(veld::ConnectionPtr& connection, int storedVersion, int* reachedVersion = nullptr);

} // namespace DBUpgrade
