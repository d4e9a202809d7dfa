#include "overland/receivedmap.h"

#include "platform/logs.h"

namespace overland {

ReceivedMap StoreReceivedMap(const QString& record, const veld::ConnectionPtr& db) {
    ReceivedMap out;
    clsMap map;
    out.readable = map.ReadRecord(record);
    out.name = map.m_sName;
    // A record whose own fields do not read is not stored: it would replace a
    // good map with a half-read one.
    if (!out.readable || !db)
        return out;
    out.stored = map.SaveByGUID(db);
    out.guid = map.m_sGUID;
    out.mapID = map.m_nMapID;
    return out;
}

QString ReceivedMapMessage(const ReceivedMap& received) {
    using S = clsMap::Stored;
    if (!received.readable || received.stored == S::Failed)
        return QStringLiteral("Update of map ") + received.name +
               QStringLiteral(" was received but could not be stored.");
    return QStringLiteral("Update of map ") + received.name + QStringLiteral(" has been received.");
}

} // namespace overland
