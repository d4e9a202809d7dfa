#pragma once
// A program folder whose "Monster Manual" is either the shipped table or a
// small one written by the test, with empty registries and scripted dialogs.

#include "core/registry.h"
#include "core/sessionglobals.h"
#include "platform/dialogs.h"
#include "platform/textfile.h"
#include "refdata/clstables.h"
#include "tests/core/programfolder.h"

#include <QDir>
#include <QFile>

class MonsterTableTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        QDir().mkpath(g_sDataPath);
        g_colPlayers.Clear();
        g_colMinions.Clear();
        g_nMyPlayerNumber = 3;
        g_oTables.Reset();
    }
    void TearDown() override {
        g_oTables.Reset();
        g_colMinions.Clear();
        g_colPlayers.Clear();
        g_nMyPlayerNumber = 0;
        ProgramFolder::TearDown();
    }

    void UseShippedTable() {
        WriteIndex();
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/Monsters.DAT"),
                        g_sDataPath + QStringLiteral("Monsters.DAT")));
    }
    // A table of the shipped layout; each row gives the cells of columns 1 to 13.
    void UseTable(const QStringList& rows) {
        WriteIndex();
        QString text = QStringLiteral("13\r\n\"Creature\",\"AC\",\"Hit Dice\",\"THAC0\","
                                      "\"Movement\",\"Size\",\"No. of Attacks\",\"Damage\","
                                      "\"Damage/Attack\",\"Special Attacks\",\"Special Defenses\","
                                      "\"Magic Resistance\",\"Notes\"\r\n");
        for (const QString& row : rows)
            text += row + QStringLiteral("\r\n");
        ASSERT_TRUE(veld::WriteTextFile(g_sDataPath + QStringLiteral("Monsters.DAT"), text));
    }

    veld::ScopedScriptedDialogs m_dialogs;

private:
    static void WriteIndex() {
        ASSERT_TRUE(veld::WriteTextFile(
            g_sDataPath + QStringLiteral("OnlineR.DAT"),
            QStringLiteral("\"Veldmoran Online Reference\"\r\n8,0,\"Monsters\"\r\n"
                           "138,-8,\"Monster Manual\",\"Monsters.DAT\"\r\n")));
    }
};
