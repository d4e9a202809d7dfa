#pragma once
// A new player database at the current schema in a throw-away folder, open for
// one benchmark; and a bare Qt SQL connection to such a file, for the floors
// (no helper of ours between the benchmark and SQLite).

#include "core/playerdbschema.h"
#include "platform/database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

struct BenchDatabase {
    BenchDatabase() {
        PlayerDatabase::CreateNewDatabase(dir.filePath(QStringLiteral("bench.PL2")));
        db = veld::Connection::Open(dir.filePath(QStringLiteral("bench.PL2")));
    }
    QTemporaryDir dir;
    veld::ConnectionPtr db;
};

struct BareDatabase {
    BareDatabase() {
        PlayerDatabase::CreateNewDatabase(dir.filePath(QStringLiteral("bare.PL2")));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(dir.filePath(QStringLiteral("bare.PL2")));
        db.open();
    }
    ~BareDatabase() {
        QSqlDatabase::database(kName).close();
        QSqlDatabase::removeDatabase(kName);
    }
    QSqlDatabase Handle() const { return QSqlDatabase::database(kName); }
    static inline const QString kName = QStringLiteral("bench_bare");
    QTemporaryDir dir;
};
