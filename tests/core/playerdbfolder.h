#pragma once
// A throw-away program folder with a new player database at the current schema
// open as g_oDB (closed again after the test).

#include "core/playerdbschema.h"
#include "platform/database.h"
#include "tests/core/programfolder.h"

class PlayerDbFolder : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        QDir().mkpath(g_sPlayersPath);
        m_dbPath = g_sPlayersPath + QStringLiteral("Tester.PL2");
        PlayerDatabase::CreateNewDatabase(m_dbPath);
        g_oDB = TeskUtility::OpenDatabase(m_dbPath);
    }
    void TearDown() override {
        if (g_oDB)
            g_oDB->Close();
        g_oDB.reset();
        ProgramFolder::TearDown();
    }
    // The first column of every row the query gives.
    QVariantList Column(const QString& sql, const QVariantList& values = {}) const {
        QVariantList out;
        for (const QSqlRecord& row : g_oDB->Select(sql, values))
            out << row.value(0);
        return out;
    }

    QString m_dbPath;
};
