#pragma once
// The program's folder paths, each ending with "/", fixed once at start-up and
// never changed afterwards. No folder is created here.

#include <QString>

#include "platform/logs.h" // g_sAppPath

extern QString g_sGraphicsPath;
extern QString g_sLogsPath;
extern QString g_sMapsPath;
extern QString g_sPortraitsPath;
extern QString g_sOnlineRefPath;
extern QString g_sSoundsPath;
extern QString g_sHelpPath;
extern QString g_sPlayersPath;
extern QString g_sBackupsPath;
extern QString g_sDataPath;
extern QString g_sEmotesPath;

// Sets g_sAppPath from the program folder (a trailing "/" is added when
// missing) and every other folder path from it.
void BuildFolderPaths(const QString& appPath);

// The full path of the logged-in player's database (Players/<login>.PL2), set at
// login; the daily backup packs this file.
extern QString g_sPlayerDBPath;
