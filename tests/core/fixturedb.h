#pragma once
// A player database file for tests that need only its schema version: the
// table DBInfo with one row.

#include "platform/database.h"

#include <QDir>
#include <QFileInfo>

inline veld::ConnectionPtr CreateDatabaseOfVersion(const QString& path, int version) {
    QDir().mkpath(QFileInfo(path).path());
    auto db = veld::Connection::Create(path);
    db->Execute(QStringLiteral("CREATE TABLE DBInfo (Version INTEGER)"));
    db->Execute(QStringLiteral("INSERT INTO DBInfo (Version) VALUES (?)"), {version});
    return db;
}
