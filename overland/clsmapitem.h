#pragma once
// One place on an overland map: its name, texts, picture and rectangle in world
// units, stored as a MapItems row and carried inside a map's text record.

#include "platform/database.h"
#include "platform/teskrecord.h"

#include <QRect>
#include <QString>
#include <cstdint>

// Ends each field of a place's text record, and each place inside a map's.
inline const QString kMapItemFieldEnd = QStringLiteral("<MI ]>");
inline const QString kMapItemEnd = QStringLiteral("<MI +>");

namespace overland {
// Cuts the text before the next terminator off the front of rest; raises when
// there is none, so a reader under the trap stops at the first missing field.
QString CutField(QString& rest, const QString& terminator);
} // namespace overland

class clsMapItem {
public:
    std::int32_t m_nMapItemID = 0;
    std::int32_t m_nMapID = 0; // -1 for a place read from a record and not stored yet
    QString m_sName;
    QString m_sDescription;
    QString m_sHistory;
    QString m_sPicture;
    std::int32_t m_nX = 0;
    std::int32_t m_nY = 0;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;

    void Load(const veld::ConnectionPtr& oDB, std::int32_t nMapItemID);
    // Inserts or updates the row and sets m_nMapItemID; false when it failed.
    bool Save(const veld::ConnectionPtr& dbVLD);
    void Delete(const veld::ConnectionPtr& dbVLD);
    bool IsStored() const { return m_oRecord.IsLoaded(); }
    QString Serialize() const;
    // Reads a record from the front of the text; answers the text after it ("" on a fault).
    QString DeSerialize(const QString& sSerializedMapItem);

    // The place's rectangle with a negative width or height turned round, so that
    // a place dragged up or to the left covers what the user dragged over.
    QRect Rect() const;
    // Stores the rectangle that way round.
    void Normalise();

private:
    TeskRecord& Record(const veld::ConnectionPtr& db);
    TeskRecord m_oRecord;
};
