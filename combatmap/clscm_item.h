#pragma once
// One token on a combat map: the place and size of a character's or minion's
// picture in world pixels, the GUID of that character (also its key in the
// map) and one status code.

#include <QString>
#include <cstdint>

// Status codes: 0 Normal, 1..5 the combat statuses (index + 1), 6..10 the
// states (index + 6).
namespace veld::cm {
inline constexpr std::int32_t kStatusNormal = 0;
inline constexpr std::int32_t kFirstCombatStatus = 1;
inline constexpr std::int32_t kFirstStateStatus = 6;
inline constexpr std::int32_t kStatusDead = 9;
// "[I ¬]" ends each field of a token record.
inline const QString kTokenFieldEnd = QStringLiteral("[I \u00AC]");
} // namespace veld::cm

class clsCM_Item {
public:
    std::int32_t Status() const { return m_nStatus; }
    void SetStatus(std::int32_t nVal) { m_nStatus = nVal; }
    std::int32_t X() const { return m_nX; }
    void SetX(std::int32_t nVal) { m_nX = nVal; }
    std::int32_t Y() const { return m_nY; }
    void SetY(std::int32_t nVal) { m_nY = nVal; }
    std::int32_t Height() const { return m_nHeight; }
    void SetHeight(std::int32_t nVal) { m_nHeight = nVal; }
    std::int32_t Width() const { return m_nWidth; }
    void SetWidth(std::int32_t nVal) { m_nWidth = nVal; }
    const QString& GUID() const { return m_sGUID; }
    void SetGUID(const QString& sVal) { m_sGUID = sVal; }

    // The CombatTokenRecord: X, Y, Height, Width, GUID, Status, each ended by "[I ¬]".
    QString Serialize() const;
    // Reads one record from the front of sShape and answers the text after it.
    // A record that cannot be read changes nothing (its error is trapped and
    // reported) and answers "".
    QString DeSerialize(const QString& sShape);
    // The same reading without the trap: a record that cannot be read raises
    // its error and changes nothing.
    QString ReadRecord(const QString& sShape);

    // The status properties only switch a status on: setting one to false
    // raises an error and keeps the status.
    bool Status_Normal() const { return m_nStatus == veld::cm::kStatusNormal; }
    void SetStatus_Normal(bool bVal);
    bool Status_Combat(std::int16_t nIndex) const {
        return m_nStatus == nIndex + veld::cm::kFirstCombatStatus;
    }
    void SetStatus_Combat(std::int16_t nIndex, bool bVal);
    bool Status_State(std::int16_t nIndex) const {
        return m_nStatus == nIndex + veld::cm::kFirstStateStatus;
    }
    void SetStatus_State(std::int16_t nIndex, bool bVal);

private:
    std::int32_t m_nX = 0;
    std::int32_t m_nY = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nWidth = 0;
    QString m_sGUID;
    std::int32_t m_nStatus = 0;
};
