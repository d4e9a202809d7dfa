#pragma once
// A new player database at the current schema in a throw-away folder, open for
// one benchmark.

#include "core/playerdbschema.h"
#include "platform/database.h"

#include <QTemporaryDir>

struct BenchDatabase {
    BenchDatabase() {
        PlayerDatabase::CreateNewDatabase(dir.filePath(QStringLiteral("bench.PL2")));
        db = veld::Connection::Open(dir.filePath(QStringLiteral("bench.PL2")));
    }
    QTemporaryDir dir;
    veld::ConnectionPtr db;
};
