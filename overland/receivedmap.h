#pragma once
// A whole map received from another copy: read from its record and stored by
// its GUID in this player's database.

#include "overland/clsmap.h"

namespace overland {

struct ReceivedMap {
    clsMap::Stored stored = clsMap::Stored::Failed;
    bool readable = false;
    QString name;
    QString guid; // as stored
    std::int32_t mapID = 0;
};

ReceivedMap StoreReceivedMap(const QString& record, const veld::ConnectionPtr& db);

// The user's box text for a received map.
QString ReceivedMapMessage(const ReceivedMap& received);

} // namespace overland
