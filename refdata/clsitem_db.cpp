// The item's CharacterItems row. Seven short texts are stored with one blank
// appended and read back trimmed; the macros and the weapon text go as they are.

#include "refdata/clsitem.h"

#include "core/playerdbschema.h"
#include "platform/basic.h"
#include "platform/trap.h"
#include "refdata/recordtext.h"

#include <QHash>

namespace {
const QString kTable = QStringLiteral("CharacterItems");
const QString kKey = QStringLiteral("ItemID");

// The table keeps no GUID, yet the game keys items by GUID (chat-room item
// macros, the sheet's list, gifts). So that a stored item is the same item for
// the whole run, each row keeps the GUID it was first given in this run: a
// character loaded again (unloaded and loaded, or read by another window) finds
// its items under the same keys.
QHash<QString, QString>& RunGuids() {
    static QHash<QString, QString> guids;
    return guids;
}

QString RowKey(const veld::ConnectionPtr& db, std::int32_t nItemID) {
    return db->Path() + u'#' + QString::number(nItemID);
}

// The item trims before padding, so blanks typed around a name never pile up.
QString Stored(const QString& text) {
    return PlayerDatabase::BlankPadded(vb::Trim(text));
}
} // namespace

TeskRecord& clsItem::Record(const veld::ConnectionPtr& dbVLD) {
    m_oRecord.BindTo(dbVLD, kTable, kKey);
    return m_oRecord;
}

void clsItem::Load(const veld::ConnectionPtr& dbVLD, std::int32_t nItemID) {
    veld::Trap(QStringLiteral("clsItem.Load"), [&] {
        TeskRecord& r = Record(dbVLD);
        r.LoadWhere(QStringLiteral("WHERE ItemID = ?"), {nItemID});
        const auto text = [&](const char* column) {
            return PlayerDatabase::UnPadded(r.FieldValue(QString::fromLatin1(column)).toString());
        };
        const auto number = [&](const char* column) {
            return vb::CLng(r.FieldValue(QString::fromLatin1(column)));
        };
        const auto flag = [&](const char* column) {
            return vb::CBool(r.FieldValue(QString::fromLatin1(column)));
        };
        m_bIdentified = flag("bIdentified");
        m_sIdentifiedName = text("IdentifiedName");
        m_sUnIdentifiedName = text("UnIdentifiedName");
        m_sDescription = text("Description");
        m_nItemID = nItemID;
        m_nWeight = number("Weight");
        m_nBulk = number("Bulk");
        m_sValue = text("sNewValue");
        m_bDetectsAsMagic = flag("DetectsAsMagic");
        m_sTypeOfMagic = text("TypeOfMagic");
        m_nTHACOBonus = number("ToHitBonus");
        m_nInitBonus = number("InitBonus");
        m_nACBonus = number("ACBonus");
        m_nSavingThrowBonus = number("SavingThrowBonus");
        m_nCharID = number("CharacterID");
        m_sPicture = veld::RecordFileName(text("sPicture"));
        m_bActive = flag("bActive");
        m_nType = number("nType");
        m_nWeapon_NumDice = number("nWeapon_NumDice");
        m_nWeapon_DiceSides = number("nWeapon_DiceSides");
        m_nWeapon_Damage = number("nWeapon_Damage");
        m_sWeapProfType = text("sWeapProfType");
        m_nCharges = number("nCharges");
        m_sMacros = r.FieldValue(QStringLiteral("sMacros")).toString();
        m_sWeapon_Text = r.FieldValue(QStringLiteral("sWeapon_Text")).toString();
        const QString row = RowKey(dbVLD, nItemID);
        if (const auto known = RunGuids().constFind(row); known != RunGuids().constEnd())
            m_sGUID = *known;
        else
            RunGuids().insert(row, m_sGUID);
    });
}

void clsItem::Save(const veld::ConnectionPtr& dbVLD) {
    veld::Trap(QStringLiteral("clsItem.Save"), [&] {
        TeskRecord& r = Record(dbVLD);
        r.SetField(QStringLiteral("bIdentified"), m_bIdentified);
        r.SetField(QStringLiteral("IdentifiedName"), Stored(m_sIdentifiedName));
        r.SetField(QStringLiteral("UnIdentifiedName"), Stored(m_sUnIdentifiedName));
        r.SetField(QStringLiteral("Description"), Stored(m_sDescription));
        r.SetField(QStringLiteral("Weight"), m_nWeight);
        r.SetField(QStringLiteral("Bulk"), m_nBulk);
        r.SetField(QStringLiteral("sNewValue"), Stored(m_sValue));
        r.SetField(QStringLiteral("DetectsAsMagic"), m_bDetectsAsMagic);
        r.SetField(QStringLiteral("TypeOfMagic"), Stored(m_sTypeOfMagic));
        r.SetField(QStringLiteral("ToHitBonus"), m_nTHACOBonus);
        r.SetField(QStringLiteral("InitBonus"), m_nInitBonus);
        r.SetField(QStringLiteral("ACBonus"), m_nACBonus);
        r.SetField(QStringLiteral("SavingThrowBonus"), m_nSavingThrowBonus);
        r.SetField(QStringLiteral("CharacterID"), m_nCharID);
        r.SetField(QStringLiteral("sPicture"), Stored(m_sPicture));
        r.SetField(QStringLiteral("bActive"), m_bActive);
        r.SetField(QStringLiteral("nType"), m_nType);
        r.SetField(QStringLiteral("nWeapon_NumDice"), m_nWeapon_NumDice);
        r.SetField(QStringLiteral("nWeapon_DiceSides"), m_nWeapon_DiceSides);
        r.SetField(QStringLiteral("nWeapon_Damage"), m_nWeapon_Damage);
        r.SetField(QStringLiteral("sWeapProfType"), Stored(m_sWeapProfType));
        r.SetField(QStringLiteral("nCharges"), m_nCharges);
        r.SetField(QStringLiteral("sMacros"), m_sMacros);
        r.SetField(QStringLiteral("sWeapon_Text"), m_sWeapon_Text);
        r.Save();
        m_nItemID = vb::CLng(r.FieldValue(kKey));
        RunGuids().insert(RowKey(dbVLD, m_nItemID), m_sGUID);
    });
}

void clsItem::Delete(const veld::ConnectionPtr& dbVLD) {
    veld::Trap(QStringLiteral("clsItem.Delete"), [&] {
        TeskRecord& r = Record(dbVLD);
        if (r.IsLoaded()) {
            r.Delete();
            RunGuids().remove(RowKey(dbVLD, m_nItemID));
        }
    });
}
