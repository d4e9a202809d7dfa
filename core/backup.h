#pragma once
// The daily backup of the logged-in player's database: one zip archive per
// database and day in the backups folder, a later backup on the same day
// replacing the database's entry in that day's archive.

#include <QDate>
#include <QString>

namespace GlobalFunctions {

// Backs up g_sPlayerDBPath into g_sBackupsPath when g_bBackupDB is set. Called
// once at exit, after the database is closed. A failure is logged and reported,
// never raised.
void MakeValidSaveToPath();

} // namespace GlobalFunctions

namespace veld {

// The archive for a database and a day: backupsFolder & base & "_" & yyyymmdd &
// ".Zip", base being the file name cut before its first ".".
QString DatabaseBackupPath(const QString& databasePath, const QString& backupsFolder,
                           const QDate& day);

// MakeValidSaveToPath for a given day.
void BackupPlayerDatabase(const QDate& day);

} // namespace veld
