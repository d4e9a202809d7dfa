#pragma once
// An overland map of the player's database: its picture, texts, the party's
// position, its travel scale and its places, stored in the Maps and MapItems
// tables and sent to other players whole as one text record.

#include "overland/clsmapitem.h"

#include <memory>
#include <vector>

// Ends each of the map's own fields in its text record.
inline const QString kMapFieldEnd = QStringLiteral("<M \u00F9>");

class clsMap {
public:
    using Items = std::vector<std::unique_ptr<clsMapItem>>;

    clsMap(); // a fresh GUID, key 0, no places

    std::int32_t m_nMapID = 0;
    QString m_sName;
    QString m_sDescription;
    QString m_sPicture;
    std::int32_t m_nPartyX = 0;
    std::int32_t m_nPartyY = 0;
    std::int32_t m_nVersion = 0;
    QString m_sGUID;
    double m_nLenEqualOneDay = 0; // world units travelled in one day; 0 = no scale

    clsMapItem& Add(std::unique_ptr<clsMapItem> oMapItem);
    const Items& Col() const { return m_oMapItems; }

    void LoadByGUID(const veld::ConnectionPtr& oDB, const QString& sGUID);
    void Load(const veld::ConnectionPtr& oDB, std::int32_t nMapID);
    // Writes only the party position of the row this object holds; a map never
    // stored keeps the position in memory until its first save.
    void SavePartyOnly(const veld::ConnectionPtr& dbVLD);
    // The map's key after writing the map and all its places; 0 when it failed.
    std::int32_t Save(const veld::ConnectionPtr& dbVLD);
    void Delete(const veld::ConnectionPtr& dbVLD);
    bool IsStored() const { return m_oRecord.IsLoaded(); }

    QString Serialize() const;
    QString DeSerialize(const QString& sSerializedMap);
    // Reads like DeSerialize; false when the map's own fields did not all read.
    bool ReadRecord(const QString& sSerializedMap, QString* rest = nullptr);

    enum class Stored { Failed, Replaced, Added };
    // Stores a received map over the stored map of its GUID, whatever either
    // version, or as a new map when none has its GUID.
    Stored SaveByGUID(const veld::ConnectionPtr& oDB);

    // Takes the place out of the list (the same object, or a stored place of the
    // same key) and hands it back; the database is not touched.
    std::unique_ptr<clsMapItem> RemoveMapItem(const clsMapItem& oMapItem);

    static QString GetMapScale(double nDays);

private:
    TeskRecord& Record(const veld::ConnectionPtr& db);
    Items m_oMapItems;
    TeskRecord m_oRecord;
};
