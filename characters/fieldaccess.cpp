// Field access by name: the one place that turns a field name (a control's Tag,
// a roll button, a macro's data name) into a field of the character.

#include "characters/clscharacter.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/trap.h"

#include <variant>
#include <vector>

namespace {

using NumberField = std::int32_t clsCharacter::*;
using TextField = QString clsCharacter::*;
using BoolField = bool clsCharacter::*;
// A marker for a name with no stored field behind it: reading it calls AC() and writing it raises
// an error.
struct ArmourClass {};
// Carries which of the two attack texts is meant; 1 picks sAttackText1 and any other number
// sAttackText2.
struct AttackText {
    int which;
};
using FieldRef = std::variant<NumberField, TextField, BoolField, ArmourClass, AttackText>;

// Ties one accepted name to its target. The member's type selects the variant alternative, and
// with it the conversion used on writing, so a new plain field needs just one row in the table.
// Two names may share a field, as nLevel and nLevel1 do.
struct NamedField {
    const char16_t* name;
    FieldRef field;
};

// Every accepted name, in the order they are tested.
const NamedField kNamedFields[] = {
    {u"sName", &clsCharacter::sName},
    {u"nHP", &clsCharacter::nHP},
    {u"nMaxHP", &clsCharacter::nMaxHP},
    {u"nSP", &clsCharacter::nSP},
    {u"nMaxSP", &clsCharacter::nMaxSP},
    {u"nExperience1", &clsCharacter::nExperience1},
    {u"nLevel1", &clsCharacter::nLevel1},
    {u"nLevel", &clsCharacter::nLevel1},
    {u"nExpForNextLevel1", &clsCharacter::nExpForNextLevel1},
    {u"nExperience2", &clsCharacter::nExperience2},
    {u"nLevel2", &clsCharacter::nLevel2},
    {u"nExpForNextLevel2", &clsCharacter::nExpForNextLevel2},
    {u"nPhysicialAge", &clsCharacter::nPhysicialAge},
    {u"nActualAge", &clsCharacter::nActualAge},
    {u"sRace", &clsCharacter::sRace},
    {u"nHeight", &clsCharacter::nHeight},
    {u"nWeight", &clsCharacter::nWeight},
    {u"sMarks", &clsCharacter::sMarks},
    {u"sEyeColor", &clsCharacter::sEyeColor},
    {u"sHairColor", &clsCharacter::sHairColor},
    {u"nStr", &clsCharacter::nStr},
    {u"sExceptionalStr", &clsCharacter::sExceptionalStr},
    {u"nDex", &clsCharacter::nDex},
    {u"nCon", &clsCharacter::nCon},
    {u"nInt", &clsCharacter::nInt},
    {u"nWis", &clsCharacter::nWis},
    {u"nChr", &clsCharacter::nChr},
    {u"nCom", &clsCharacter::nCom},
    {u"nPer", &clsCharacter::nPer},
    {u"nDeath", &clsCharacter::nDeath},
    {u"nRod", &clsCharacter::nRod},
    {u"nPoly", &clsCharacter::nPoly},
    {u"nBreath", &clsCharacter::nBreath},
    {u"nSpell", &clsCharacter::nSpell},
    {u"nTHACOBonus", &clsCharacter::nTHACOBonus},
    {u"sNotes", &clsCharacter::sNotes},
    {u"sPicture", &clsCharacter::sPicture},
    {u"sSex", &clsCharacter::sSex},
    {u"sAlignment", &clsCharacter::sAlignment},
    {u"nCombatNumDice1", &clsCharacter::nCombatNumDice1},
    {u"nCombatDice1", &clsCharacter::nCombatDice1},
    {u"nCombatDamagePlus1", &clsCharacter::nCombatDamagePlus1},
    {u"nCombatTHACOBonus1", &clsCharacter::nCombatTHACOBonus1},
    {u"nCombatNumOfAttacks1", &clsCharacter::nCombatNumOfAttacks1},
    {u"nCombatNumOfAttacksEvery1", &clsCharacter::nCombatNumOfAttacksEvery1},
    {u"nCombatNumDice2", &clsCharacter::nCombatNumDice2},
    {u"nCombatDice2", &clsCharacter::nCombatDice2},
    {u"nCombatDamagePlus2", &clsCharacter::nCombatDamagePlus2},
    {u"nCombatTHACOBonus2", &clsCharacter::nCombatTHACOBonus2},
    {u"nCombatNumOfAttacks2", &clsCharacter::nCombatNumOfAttacks2},
    {u"nCombatNumOfAttacksEvery2", &clsCharacter::nCombatNumOfAttacksEvery2},
    {u"nCombatInitModifier", &clsCharacter::nCombatInitModifier},
    {u"nCombatACBonus", &clsCharacter::nCombatACBonus},
    {u"nAC", ArmourClass{}},
    {u"sAttackText1", AttackText{1}},
    {u"sAttackText2", AttackText{2}},
    {u"bCombatAIOn", &clsCharacter::bCombatAIOn},
    {u"bWillAttackParty", &clsCharacter::bWillAttackParty},
    {u"bRangedCombat", &clsCharacter::bRangedCombat},
    {u"nTargetChoice", &clsCharacter::nTargetChoice},
    {u"nOwnerNumber", &clsCharacter::nOwnerNumber},
    {u"nClassID1", &clsCharacter::nClassID1},
    {u"nClassID2", &clsCharacter::nClassID2},
    {u"sProficiencies", &clsCharacter::sProficiencies},
    {u"sLanguages", &clsCharacter::sLanguages},
    {u"nWeaponID1", &clsCharacter::nWeaponID1},
    {u"nWeaponID2", &clsCharacter::nWeaponID2},
    {u"nCombatDamageBonus", &clsCharacter::nCombatDamageBonus},
    {u"sWeapProf", &clsCharacter::sWeapProf},
    {u"nMR", &clsCharacter::nMR},
};

// Case does not matter in the search, and the first match wins. The result points into the static
// table, so the caller neither owns nor frees it.
const NamedField* FindNamedField(const QString& sStatName) {
    // The names upper-cased once: a macro asks for fields at every step.
    static const std::vector<QString> upperNames = [] {
        // Filled once, on the first call, in table order. The search relies on this: position i
        // here must be position i in kNamedFields.
        std::vector<QString> names;
        for (const NamedField& f : kNamedFields)
            names.push_back(QString::fromUtf16(f.name).toUpper());
        return names;
    }();
    const QString upper = sStatName.toUpper();
    for (size_t i = 0; i < upperNames.size(); ++i) {
        if (upper == upperNames[i])
            return &kNamedFields[i];
    }
    // Null means an unknown name; both callers test for it before they touch the field.
    return nullptr;
}

// Tells whether the passed value asks for a read only: a null variant, or a string equal to
// kNothing. The type is tested first, so a number is never turned into text for the comparison.
bool IsReadOnly(const QVariant& vNewVal) {
    return vNewVal.isNull() ||
           (vNewVal.typeId() == QMetaType::QString && vNewVal.toString() == kNothing);
}

} // namespace

QVariant clsCharacter::ReadField(const QString& sStatName) const {
    const NamedField* named = FindNamedField(sStatName);
    // An unknown name gives the marker kNotAStat rather than an empty value, so a caller can tell
    // it from a field that is merely empty.
    if (!named)
        return kNotAStat;
    // The lambda names QVariant as its return type because its branches yield different types,
    // which could not otherwise be deduced as one.
    return std::visit(
        [&](auto member) -> QVariant {
            using M = decltype(member);
            // The choice must be made at compile time: "which" exists only in AttackText, and an
            // ArmourClass cannot be applied as a member pointer. Armour class is worked out anew
            // on each read.
            if constexpr (std::is_same_v<M, ArmourClass>)
                return AC();
            else if constexpr (std::is_same_v<M, AttackText>)
                return member.which == 1 ? sAttackText1 : sAttackText2;
            else
                return this->*member;
        },
        named->field);
}

QVariant clsCharacter::Item(const QString& sStatName, const QVariant& vNewVal) {
    QVariant result;
    veld::Trap(QStringLiteral("clsCharacter.Item"), [&] {
        // Reading and writing share this entry. An unknown name skips the write and ends in
        // ReadField, which answers with kNotAStat.
        const NamedField* named = FindNamedField(sStatName);
        if (named && !IsReadOnly(vNewVal)) {
            std::visit(
                [&](auto member) {
                    using M = decltype(member);
                    // Only a real new value gets this far, so asking for nAC with a null value
                    // still reads it without an error.
                    if constexpr (std::is_same_v<M, ArmourClass>) {
                        veld::RaiseError(QStringLiteral("AC is a read-only value"),
                                         QStringLiteral("Veldmoran.clsCharacter.Item"));
                    } else if constexpr (std::is_same_v<M, AttackText>) {
                        (member.which == 1 ? sAttackText1 : sAttackText2) = vb::CStr(vNewVal);
                    } else if constexpr (std::is_same_v<M, NumberField>) {
                        // The type of the field decides the conversion, not the type of the value:
                        // the text "12" is stored in a number field as 12.
                        this->*member = vb::CLng(vNewVal);
                    } else if constexpr (std::is_same_v<M, BoolField>) {
                        this->*member = vb::CBool(vNewVal);
                    } else {
                        this->*member = vb::CStr(vNewVal);
                    }
                },
                named->field);
        }
        // Reading after the write returns what the field now holds, already converted, and not the
        // value passed in.
        result = ReadField(sStatName);
    });
    return result;
}
