#pragma once
// One item of the game (weapon, armor or anything else) owned by a character, a
// minion, or with character id -1 by the DM's store. It is a record: its fields,
// its CharacterItems row, its ItemRecord text form and field access by name.

#include "platform/database.h"
#include "platform/teskrecord.h"

#include <QString>
#include <QVariant>

namespace veld {
class RecordReader;
}
#include <cstdint>
#include <memory>

class clsItem {
public:
    clsItem();
    ~clsItem();
    clsItem(const clsItem&) = delete;
    clsItem& operator=(const clsItem&) = delete;

    bool m_bIdentified = true;
    QString m_sGUID;
    QString m_sIdentifiedName = QStringLiteral("New Item");
    QString m_sUnIdentifiedName = QStringLiteral("New Item");
    QString m_sDescription;
    std::int32_t m_nItemID = 0;
    std::int32_t m_nWeight = 0;
    std::int32_t m_nBulk = 0;
    QString m_sValue = QStringLiteral("0 gp");
    bool m_bDetectsAsMagic = false;
    QString m_sTypeOfMagic;
    std::int32_t m_nTHACOBonus = 0;
    std::int32_t m_nInitBonus = 0;
    std::int32_t m_nACBonus = 0;
    std::int32_t m_nSavingThrowBonus = 0;
    std::int32_t m_nCharID = 0;
    QString m_sPicture;
    bool m_bActive = true;
    std::int32_t m_nType = 0; // 0 other, 1 armor, 2 weapon
    std::int32_t m_nWeapon_NumDice = 1;
    std::int32_t m_nWeapon_DiceSides = 6;
    std::int32_t m_nWeapon_Damage = 0;
    QString m_sWeapProfType;
    std::int32_t m_nCharges = 0;
    QString m_sMacros;
    QString m_sWeapon_Text;

    void MakeNewGUID();
    bool IsWeapon() const { return m_nType == 2; }
    void IsWeapon(bool bVal);
    bool IsArmor() const { return m_nType == 1; }
    void IsArmor(bool bVal);
    bool IsOther() const { return m_nType == 0; }
    void IsOther(bool bVal);
    // The name to show: identified or unidentified, "[No Name]" when blank.
    QString ItemName() const;
    QString Name() const { return QStringLiteral("clsItem"); }

    // The picture as a bare file name, safe to join to its folder.
    QString PictureFileName() const;

    // Every caller passes g_oDB. Load reads the CharacterItems row of nItemID,
    // Save updates the row held (or inserts one) and keeps its key, Delete
    // removes the row held, if any.
    void Load(const veld::ConnectionPtr& dbVLD, std::int32_t nItemID);
    void Save(const veld::ConnectionPtr& dbVLD);
    void Delete(const veld::ConnectionPtr& dbVLD);

    // The item as one ItemRecord (26 fields, each ended by "[S ¶]").
    QString Serialize() const;
    // Reads one ItemRecord off the front of sItem; returns the rest ("" on failure).
    QString DeSerialize(const QString& sItem);
    // Reads one ItemRecord that must be whole and nothing more: false (with the
    // fields read so far changed) when a field is missing or does not convert
    // or text follows, and nothing is logged, since a peer's broken record is
    // refused, not an error of this copy.
    bool DeSerializeWhole(const QString& sItem);

    // Reads the field named sStatName, first writing vNewVal unless it is the text
    // "<Nothing>" or null. An unknown name answers "[NotAStat]"; a failed
    // conversion answers no value (an invalid QVariant).
    QVariant Item(const QString& sStatName, const QVariant& vNewVal);

private:
    // Bound at first use to the connection given (every caller gives g_oDB); an
    // item that holds no row is bound again should it be given another one.
    TeskRecord& Record(const veld::ConnectionPtr& dbVLD);
    void readFields(veld::RecordReader& r); // raises at the first unreadable field
    TeskRecord m_oRecord;

private:
};

// The value that means "read only" in the Item accessors of the records.
inline const QString kNothing = QStringLiteral("<Nothing>");
inline const QString kNotAStat = QStringLiteral("[NotAStat]");
