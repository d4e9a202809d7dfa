/*
 * Item data reached in two ways: as a serialized record whose fields follow a fixed order, and by
 * stat name through Item(), which looks the name up in a table of member pointers. Serialize and
 * readFields must list the same fields in the same order, since values are matched by position
 * alone. Both ways in pass a picture name through RecordFileName before it is stored.
 */
#include "refdata/clsitem.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "refdata/recordtext.h"

#include <variant>

namespace {

using NumberField = std::int32_t clsItem::*;
using TextField = QString clsItem::*;
using BoolField = bool clsItem::*;
using FieldRef = std::variant<NumberField, TextField, BoolField>;

// Pairs a stat name with a pointer to the member holding it; the variant's alternative tells
// Item() which conversion the value needs.
struct NamedField {
    const char16_t* name;
    FieldRef field;
};

// The names Item() knows; "Name" is handled apart (it writes one name and
// answers the shown one).
const NamedField kNamedFields[] = {
    {u"Charges", &clsItem::m_nCharges},
    {u"WeapProfType", &clsItem::m_sWeapProfType},
    {u"Weapon_Damage", &clsItem::m_nWeapon_Damage},
    {u"Weapon_DiceSides", &clsItem::m_nWeapon_DiceSides},
    {u"Weapon_NumDice", &clsItem::m_nWeapon_NumDice},
    {u"Type", &clsItem::m_nType},
    {u"Active", &clsItem::m_bActive},
    {u"Picture", &clsItem::m_sPicture},
    {u"SavingThrowBonus", &clsItem::m_nSavingThrowBonus},
    {u"ACBonus", &clsItem::m_nACBonus},
    {u"InitBonus", &clsItem::m_nInitBonus},
    {u"THACOBonus", &clsItem::m_nTHACOBonus},
    {u"TypeOfMagic", &clsItem::m_sTypeOfMagic},
    {u"DetectsAsMagic", &clsItem::m_bDetectsAsMagic},
    {u"Value", &clsItem::m_sValue},
    {u"Bulk", &clsItem::m_nBulk},
    {u"Weight", &clsItem::m_nWeight},
    {u"Description", &clsItem::m_sDescription},
    {u"Identified", &clsItem::m_bIdentified},
    {u"Weapon_Text", &clsItem::m_sWeapon_Text},
};

// Matches the exact spelling, case included; nullptr means the name is not in the table.
const NamedField* FindNamedField(const QString& name) {
    for (const NamedField& f : kNamedFields) {
        if (name == QStringView(f.name))
            return &f;
    }
    return nullptr;
}

} // namespace

clsItem::clsItem() {
    // Every new item starts with an id of its own, but reading a record replaces it with the
    // record's. A copy made that way shares the id until MakeNewGUID is called.
    MakeNewGUID();
}

clsItem::~clsItem() = default;

void clsItem::MakeNewGUID() {
    veld::Trap(QStringLiteral("clsItem.MakeNewGUID"),
               [&] { m_sGUID = TeskUtility::NewGUID(QStringLiteral("Item")); });
}

// The three setters share m_nType: 0 other, 1 armor, 2 weapon. Passing false changes the type only
// if the item is of that kind now, so IsWeapon(false) on armor leaves 1.
void clsItem::IsWeapon(bool bVal) {
    if (bVal)
        m_nType = 2;
    else if (m_nType == 2)
        m_nType = 0;
}

void clsItem::IsArmor(bool bVal) {
    if (bVal)
        m_nType = 1;
    else if (m_nType == 1)
        IsOther(true);
}

// Clearing "other" has to pick another kind and picks armor: type 0 becomes 1, while 2 stays 2.
void clsItem::IsOther(bool bVal) {
    if (bVal)
        m_nType = 0;
    else if (m_nType == 0)
        m_nType = 1;
}

QString clsItem::ItemName() const {
    const QString& name = m_bIdentified ? m_sIdentifiedName : m_sUnIdentifiedName;
    // Trimming only decides whether the name is blank; a name with outer spaces is returned with
    // them.
    return vb::Trim(name).isEmpty() ? QStringLiteral("[No Name]") : name;
}

QString clsItem::Serialize() const {
    QString result;
    veld::Trap(QStringLiteral("clsItem.Serialize"), [&] {
        veld::RecordWriter w;
        w.Text(m_sGUID)
            .Bool(m_bIdentified)
            .Text(m_sIdentifiedName)
            .Text(m_sDescription)
            .Number(m_nItemID)
            .Number(m_nWeight)
            .Number(m_nBulk)
            .Text(m_sValue)
            .Bool(m_bDetectsAsMagic)
            .Text(m_sTypeOfMagic)
            .Number(m_nTHACOBonus)
            .Number(m_nInitBonus)
            .Number(m_nACBonus)
            .Number(m_nSavingThrowBonus)
            .Number(m_nCharID)
            .Text(m_sPicture)
            .Text(m_sUnIdentifiedName)
            .Bool(m_bActive)
            .Number(m_nType)
            .Number(m_nWeapon_NumDice)
            .Number(m_nWeapon_DiceSides)
            .Number(m_nWeapon_Damage)
            .Text(m_sWeapProfType)
            .Number(m_nCharges)
            .Text(m_sMacros)
            .Text(m_sWeapon_Text);
        // Taken only after the last field is written, so the result is never half a record.
        result = w.Result();
    });
    return result;
}

QString clsItem::DeSerialize(const QString& sItem) {
    QString rest;
    veld::Trap(QStringLiteral("clsItem.DeSerialize"), [&] {
        veld::RecordReader r(sItem);
        readFields(r);
        // Text after the last field is handed back, so a caller can go on reading what follows the
        // item in a longer string.
        rest = r.Rest();
    });
    return rest;
}

// The strict form: true only if every field was read and nothing is left over. It reads straight
// into this item, so after false some or all fields may already be overwritten, the id included.
bool clsItem::DeSerializeWhole(const QString& sItem) {
    veld::RecordReader r(sItem);
    try {
        readFields(r);
    } catch (const veld::VeldError&) {
        return false;
    }
    return r.AtEnd();
}

// Each call takes the next value from the reader, so a line moved or added here shifts the meaning
// of all that follow unless Serialize changes alike.
void clsItem::readFields(veld::RecordReader& r) {
    m_sGUID = r.NextText();
    m_bIdentified = r.NextBool();
    m_sIdentifiedName = r.NextText();
    m_sDescription = r.NextText();
    m_nItemID = r.NextNumber();
    m_nWeight = r.NextNumber();
    m_nBulk = r.NextNumber();
    m_sValue = r.NextText();
    m_bDetectsAsMagic = r.NextBool();
    m_sTypeOfMagic = r.NextText();
    m_nTHACOBonus = r.NextNumber();
    m_nInitBonus = r.NextNumber();
    m_nACBonus = r.NextNumber();
    m_nSavingThrowBonus = r.NextNumber();
    m_nCharID = r.NextNumber();
    m_sPicture = veld::RecordFileName(r.NextText());
    m_sUnIdentifiedName = r.NextText();
    m_bActive = r.NextBool();
    m_nType = r.NextNumber();
    m_nWeapon_NumDice = r.NextNumber();
    m_nWeapon_DiceSides = r.NextNumber();
    m_nWeapon_Damage = r.NextNumber();
    m_sWeapProfType = r.NextText();
    m_nCharges = r.NextNumber();
    m_sMacros = r.NextText();
    m_sWeapon_Text = r.NextText();
}

// Reads a stat, or writes it first and then reads it back, so the answer is the value as converted
// and stored. An unknown name gives kNotAStat and changes nothing, even when a value was passed.
QVariant clsItem::Item(const QString& sStatName, const QVariant& vNewVal) {
    QVariant result;
    veld::Trap(QStringLiteral("clsItem.Item"), [&] {
        // A null or invalid variant, or the text kNothing, means read only. A number 0 or a false
        // is a real value and gets written.
        const bool write =
            !vNewVal.isNull() && vNewVal.isValid() &&
            !(vNewVal.typeId() == QMetaType::QString && vNewVal.toString() == kNothing);
        if (sStatName == u"Name") {
            // Writing sets the identified name alone. On an unidentified item named "Ring",
            // writing "Ring of Fire" still answers "Ring".
            if (write)
                m_sIdentifiedName = vb::CStr(vNewVal);
            result = ItemName();
            return;
        }
        const NamedField* named = FindNamedField(sStatName);
        if (!named) {
            result = kNotAStat;
            return;
        }
        // The lambda is compiled once for each member type, and "if constexpr" drops the branches
        // that do not fit. A further field type needs its own branch, as the last one takes
        // whatever is neither number nor bool to be text.
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(this->*member)>;
                if constexpr (std::is_same_v<T, std::int32_t>) {
                    if (write)
                        this->*member = vb::CLng(vNewVal);
                    result = this->*member;
                } else if constexpr (std::is_same_v<T, bool>) {
                    if (write)
                        this->*member = vb::CBool(vNewVal);
                    result = this->*member;
                } else {
                    // The picture is picked out by comparing member pointers, because it shares
                    // the text branch with fields that are stored unaltered.
                    if (write)
                        this->*member = member == &clsItem::m_sPicture
                                            ? veld::RecordFileName(vb::CStr(vNewVal))
                                            : vb::CStr(vNewVal);
                    result = this->*member;
                }
            },
            named->field);
    });
    return result;
}
