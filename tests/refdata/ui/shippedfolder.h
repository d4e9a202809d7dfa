#pragma once
// The shipped reference data and help (the source appdata folder) read by the
// windows, while logs and the player database live in a throw-away program
// folder.

#include "refdata/clstables.h"
#include "tests/core/playerdbfolder.h"

class ShippedDataFolder : public PlayerDbFolder {
protected:
    void SetUp() override {
        PlayerDbFolder::SetUp();
        const QString shipped = QStringLiteral(VELD_SOURCE_APPDATA);
        g_sDataPath = shipped + QStringLiteral("Data/");
        g_sHelpPath = shipped + QStringLiteral("Help/");
        g_sGraphicsPath = shipped + QStringLiteral("Graphics/");
        g_sOnlineRefPath = g_sGraphicsPath + QStringLiteral("OnlineRef/");
        g_oTables.Reset();
    }
    void TearDown() override {
        g_oTables.Reset();
        PlayerDbFolder::TearDown(); // BuildFolderPaths at the next SetUp resets the paths
    }
};
