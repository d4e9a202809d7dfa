/*
 * Holds the program's folder paths and derives them from the program folder in one pass. The paths
 * are empty strings until BuildFolderPaths has run.
 */
#include "core/globals.h"

QString g_sGraphicsPath;
QString g_sLogsPath;
QString g_sMapsPath;
QString g_sPortraitsPath;
QString g_sOnlineRefPath;
QString g_sSoundsPath;
QString g_sHelpPath;
QString g_sPlayersPath;
QString g_sBackupsPath;
QString g_sDataPath;
QString g_sEmotesPath;

QString g_sPlayerDBPath;

void BuildFolderPaths(const QString& appPath) {
    // "/opt/veld" and "/opt/veld/" both give "/opt/veld/", and the maps path becomes
    // "/opt/veld/Graphics/Maps/". Parents are set before the folders built on them, so the order
    // of these lines matters.
    g_sAppPath = appPath.endsWith(QLatin1Char('/')) ? appPath : appPath + QLatin1Char('/');
    g_sGraphicsPath = g_sAppPath + QStringLiteral("Graphics/");
    g_sLogsPath = g_sAppPath + QStringLiteral("Logs/");
    g_sMapsPath = g_sGraphicsPath + QStringLiteral("Maps/");
    g_sPortraitsPath = g_sGraphicsPath + QStringLiteral("Portraits/");
    g_sOnlineRefPath = g_sGraphicsPath + QStringLiteral("OnlineRef/");
    g_sSoundsPath = g_sAppPath + QStringLiteral("Sounds/");
    g_sHelpPath = g_sAppPath + QStringLiteral("Help/");
    g_sPlayersPath = g_sAppPath + QStringLiteral("Players/");
    g_sBackupsPath = g_sPlayersPath + QStringLiteral("Backups/");
    g_sDataPath = g_sAppPath + QStringLiteral("Data/");
    g_sEmotesPath = g_sGraphicsPath + QStringLiteral("Emotes/");
}
