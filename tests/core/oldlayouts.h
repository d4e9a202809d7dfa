#pragma once
// Player database files of older schema versions, built in code with the
// layouts those versions had (as far as the upgrade steps act on them). Written
// out by hand, independent of the program's own schema code.

#include "platform/database.h"

#include <QString>

namespace oldlayouts {

struct OldCharacter {
    QString name;
    QString class1;
    QString class2;
};

struct OldItem {
    QString name;
    QString value;
    int damageBonus;
    int characterId;
};

// A file at the given version (11, 12, 15, 22, 23, 29 or 36) with the
// characters (and, from 15 on, the items) given.
veld::ConnectionPtr Build(const QString& path, int version,
                          const std::vector<OldCharacter>& characters = {},
                          const std::vector<OldItem>& items = {});

// A file whose DBInfo has no Version column.
void BuildWithoutVersion(const QString& path);

} // namespace oldlayouts
