#pragma once
// The options of the settings file Veldmoran.INI: one global per key, filled by
// LoadOptions at start and written back whole by SaveOptions. Windows read and
// change the globals directly; a change reaches the file at the next save.

#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/logs.h" // g_bDebugOn

extern bool g_bSound;
extern QString g_sSendSound;
extern QString g_sReceiveSound;
extern QString g_sEnterSound;
extern QString g_sExitSound;
extern bool g_bAlwaysLoadChar;
extern QString g_sLastLoadedChar;
extern bool g_bSupressFonts;
extern bool g_bSupressColors;
extern std::int32_t g_nYouTypeDelay;
extern std::int32_t g_nTheyListenDelay;
extern bool g_bBroadcastTyping;
extern bool g_bAutoAttackIM;
extern bool g_bAutoAttackAutoDamage;
extern bool g_bStartWithHiddenCharSheet;
extern bool g_bSave;
extern std::int32_t g_nReplayXLines;
extern bool g_bBackupDB;
extern std::int32_t g_nNameFontColor;
extern std::int32_t g_nSuppressFontColor;
extern std::int32_t g_nMyLinesInChat;
extern bool g_bShowCharNamesInChat;
extern bool g_bChatRoom_ForceScroll;
extern bool g_bChatRoom_InstallNewFonts;
extern bool g_bChatRoom_MinimumMacroButtonSize;
extern QString g_sVerChgLastLoaded;
extern bool g_bShowAllLabels;
extern std::int32_t g_nCast_Filter;
extern QString g_sCast_Level;
extern bool g_bCast_Mage;
extern bool g_bCast_Priest;
extern bool g_bCast_AutoSend;
extern bool g_bCast_MarkOff;
extern std::int32_t g_nCast_SortColumn;
extern bool g_bDMItems_AutomaticallyUpdate;
extern bool g_bBM_HideLabelInformation;
extern bool g_bCM_ShowMiniNames;
extern bool g_bCM_KeepAspectRatios;
extern std::int32_t g_nCM_FOWBrushSize;
extern bool g_bCM_FOWTransparent;
extern bool g_bCM_FOWShowTerrain;
// The largest file a player accepts from another, in megabytes.
extern std::int32_t g_nMaxTransferMB;

// The four fonts: two fixed, two from the settings file (each colour apart).
extern QFont g_oDefaultCharFont;
extern std::int32_t g_nDefaultCharFontColor;
extern QFont g_oSystemFont;
extern std::int32_t g_nSystemFontColor;
extern QFont g_oNameFont;
extern QFont g_oSuppressFont;

namespace GlobalFunctions {

// Makes the four fonts and fills every settings global from the file. A value
// that does not convert leaves its key at the default and the others load.
void LoadOptions();
// Writes every settings global; keys of the file it does not know stay.
void SaveOptions();

} // namespace GlobalFunctions

namespace veld {
// g_sAppPath followed by "Veldmoran.INI".
QString SettingsFilePath();
// The settings keys in the order SaveOptions writes them.
QStringList SettingsKeys();
} // namespace veld
