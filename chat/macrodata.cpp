// The data names a chat room answers: a script reads CurrentChar.HP,
// Bob.Pronoun_He or EquipedItem1.Weapon_Damage and the room gives the value.
// Reading never changes, saves or sends anything.

#include "chat/scriptanswers.h"

#include "characters/clscharacter.h"
#include "core/registry.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "refdata/clsitem.h"

namespace veld::chat {

namespace {

const QString kTrace = QStringLiteral("frmChatRoom_3_0_0.m_oInter_RequestingData");

// The pronoun of the character's sex: male, female, or anything else.
QString Pronoun(const clsCharacter& who, const char16_t* male, const char16_t* female,
                const char16_t* other) {
    // Upper-casing makes the comparison ignore letter case; an empty or unknown sex falls through
    // to the third form.
    const QString sex = who.sSex.toUpper();
    if (sex == QStringLiteral("MALE") || sex == QStringLiteral("MAN"))
        return QString::fromUtf16(male);
    if (sex == QStringLiteral("FEMALE") || sex == QStringLiteral("WOMAN"))
        return QString::fromUtf16(female);
    return QString::fromUtf16(other);
}

void ItemData(ScriptRoom& room, const QString& object, const QString& name, QString& sValue,
              const QString& instance) {
    // The reports pass sValue on as the expression, so it must keep its incoming text until the
    // item lookup is over; it is cleared only after that.
    const auto fail = [&](const QString& message) {
        room.ReportScriptError(instance, sValue, message);
    };
    std::shared_ptr<clsItem> item;
    // The object arrives in upper case from AnswerData, which these exact comparisons rely on.
    // EQUIPEDITEM and EQUIPEDITEM1 both end in the last branch and mean slot 1.
    if (object == QStringLiteral("CURRENTITEM")) {
        const QString tag = room.ItemMacroTagOf(instance);
        if (tag.isEmpty()) {
            fail(QStringLiteral("CurrentItem can only be used in item macros.  Use "
                                "EquipedItem{1,2} for non-item macros."));
        } else {
            // FindItem gets the tag without its last character. The empty tag was turned away
            // above, so the length cannot go below zero.
            item = TalkingCharacter(room)->m_oItems.FindItem(tag.left(tag.size() - 1));
        }
    } else if (object == QStringLiteral("EQUIPEDITEM2")) {
        const auto who = TalkingCharacter(room);
        if (who->IsItemWeapon2User())
            item = who->m_oItems.GetItemByID(who->nWeaponID2);
        else
            fail(QStringLiteral("Their is no weapon equiped in slot 2"));
    } else {
        const auto who = TalkingCharacter(room);
        if (who->IsItemWeapon1User())
            item = who->m_oItems.GetItemByID(who->nWeaponID1);
        else
            fail(QStringLiteral("Their is no weapon equiped in slot 1"));
    }
    // Cleared whether or not an item was found, so a failed lookup answers with nothing.
    sValue.clear();
    if (!item)
        return;
    // Passing kNothing makes this a read; UpdateItemStat in macrofunctions.cpp writes through the
    // same call by passing a value. An unknown name comes back as the text kNotAStat.
    const QVariant value = item->Item(name, kNothing);
    if (value.toString() == kNotAStat) {
        fail(QStringLiteral("Unable to locate item stat called <") + name + u'>');
        return;
    }
    // Spelled out because QVariant's own text for a Bool is lower case, "true" or "false".
    sValue = value.typeId() == QMetaType::Bool
                 ? (value.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                 : value.toString();
}

void CharacterData(ScriptRoom& room, const QString& object, const QString& name, QString& sValue,
                   const QString& instance) {
    const auto who = NamedCharacter(room, object);
    if (!who) {
        room.ReportScriptError(instance, sValue,
                               QStringLiteral("Character not found with the name <") + object +
                                   u'>');
        return;
    }
    // Computed names are tried first and the character's fields after them, so a field called AC
    // could not hide the computed value. A field name is tried with "s" in front and then with
    // "n": HP is looked up as sHP and, if that is no stat, as nHP. Text answers are passed through
    // Quoted, numbers are not.
    const QString upper = name.toUpper();
    if (upper == QStringLiteral("PRONOUN") || upper == QStringLiteral("PRONOUN_HIS")) {
        sValue = Quoted(Pronoun(*who, u"his", u"her", u"theirs"));
    } else if (upper == QStringLiteral("PRONOUN_HIM")) {
        sValue = Quoted(Pronoun(*who, u"him", u"her", u"them"));
    } else if (upper == QStringLiteral("PRONOUN_HE")) {
        sValue = Quoted(Pronoun(*who, u"he", u"she", u"it"));
    } else if (upper == QStringLiteral("AC")) {
        sValue = QString::number(who->AC());
    } else if (upper == QStringLiteral("THACO1") || upper == QStringLiteral("THACO2")) {
        // The parts are needed for the call only; the script gets just the total. The digit in the
        // name picks the weapon slot.
        THACOParts parts;
        sValue = QString::number(who->GetTHACO(upper == QStringLiteral("THACO2") ? 2 : 1, parts));
    } else if (const QVariant text = who->Item(u's' + name, kNothing);
               text.toString() != kNotAStat) {
        sValue = Quoted(text.toString());
    } else if (const QVariant number = who->Item(u'n' + name, kNothing);
               number.toString() != kNotAStat) {
        sValue = number.toString();
    } else {
        room.ReportScriptError(instance, sValue,
                               QStringLiteral("Unable to locate player stat called <") + name +
                                   u'>');
    }
}

} // namespace

void AnswerData(ScriptRoom& room, const QString& sExpr, QString& sValue,
                const QString& sInstanceGUID) {
    Trap(kTrace, [&] {
        // The first dot splits the expression, and later dots stay in the name: "Bob.Pronoun_He"
        // gives the object "Bob" and the name "Pronoun_He".
        const qsizetype dot = sExpr.indexOf(u'.');
        if (dot < 0) {
            // Without a dot, only text whose first 11 characters spell CURRENTCHAR in any letter
            // case is answered, with the talking character's name; other text leaves sValue
            // untouched.
            if (sExpr.left(11).toUpper() == QStringLiteral("CURRENTCHAR"))
                sValue = TalkingCharacter(room)->sName;
            return;
        }
        const QString object = sExpr.left(dot).trimmed();
        const QString name = sExpr.mid(dot + 1).trimmed();
        // Item objects are recognised before characters, so these four words never reach the
        // search by character name. CharacterData gets the original spelling, which its error
        // message then shows.
        const QString upperObject = object.toUpper();
        if (upperObject == QStringLiteral("CURRENTITEM") ||
            upperObject == QStringLiteral("EQUIPEDITEM") ||
            upperObject == QStringLiteral("EQUIPEDITEM1") ||
            upperObject == QStringLiteral("EQUIPEDITEM2"))
            ItemData(room, upperObject, name, sValue, sInstanceGUID);
        else
            CharacterData(room, object, name, sValue, sInstanceGUID);
    });
}

} // namespace veld::chat
