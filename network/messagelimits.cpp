#include "network/messagelimits.h"

#include "characters/playbounds.h"
#include "network/messagecatalog.h"
#include "network/messagecodes.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "refdata/clsitems.h"
#include "refdata/recordtext.h"

#include <QHash>

namespace veld::msg {
namespace {

// The owner is the 58th field of a character record.
constexpr int kOwnerField = 57;
// Each weapon's dice, die sides and attacks a round, and the item part.
constexpr int kWeapon1Fields[] = {38, 39, 42};
constexpr int kWeapon2Fields[] = {44, 45, 48};
constexpr int kItemsField = 76;

// A record's number as the record's reader takes it; 0 when it is none (the
// reader then fails on its own).
std::int32_t RecordNumber(const QStringList& fields, int index) {
    if (fields.size() <= index)
        return 0;
    try {
        return vb::CLng(fields[index]);
    } catch (const VeldError&) {
        return 0;
    }
}

const QHash<QString, qsizetype>& Limits() {
    static const QHash<QString, qsizetype> limits = {
        {QStringLiteral("guid"), kMaxGUIDLength},
        {QStringLiteral("speaker"), kMaxGUIDLength},
        {QStringLiteral("from"), kMaxGUIDLength},
        {QStringLiteral("to"), kMaxGUIDLength},
        {QStringLiteral("attacker"), kMaxGUIDLength},
        {QStringLiteral("target"), kMaxGUIDLength},
        {QStringLiteral("giver"), kMaxCharacterNameLength},
        {QStringLiteral("text"), kMaxLongValueLength},
        {QStringLiteral("question"), kMaxLongValueLength},
        {QStringLiteral("record"), kMaxLongValueLength},
        {QStringLiteral("list"), kMaxLongValueLength},
    };
    return limits;
}

} // namespace

qsizetype MaxValueLength(const QString& valueName) {
    return Limits().value(valueName, kMaxShortValueLength);
}

std::optional<QString> ValueProblem(const CatalogEntry& entry, const NetMessage& message) {
    for (int i = 0; i < entry.values.size(); ++i) {
        const QString& name = entry.values[i];
        const qsizetype length = message.Value(i + 1).size();
        if (length > MaxValueLength(name))
            return QStringLiteral("its %1 holds %2 characters (at most %3)")
                .arg(name)
                .arg(length)
                .arg(MaxValueLength(name));
    }
    for (int i = 0; i < entry.values.size(); ++i) {
        if (entry.values[i] != QStringLiteral("record") ||
            (entry.code != codes::kPlayerAllStats && entry.code != codes::kMinionAllStats))
            continue;
        const qsizetype fields = message.Value(i + 1).count(veld::kFieldEnd);
        if (fields > kCharacterRecordFields)
            return QStringLiteral("its record holds %1 fields (at most %2)")
                .arg(fields)
                .arg(kCharacterRecordFields);
    }
    return std::nullopt;
}

QStringList CharacterRecordFields(const QString& record) {
    QStringList fields = record.split(veld::kFieldEnd);
    fields.removeLast(); // the text after the last terminator
    return fields;
}

std::int32_t CharacterRecordOwner(const QStringList& fields) {
    if (fields.size() <= kOwnerField)
        return -1;
    try {
        return vb::CLng(fields[kOwnerField]); // as the record's reader takes it
    } catch (const VeldError&) {
        return -1;
    }
}

std::optional<QString> CharacterRecordBeyondPlay(const QStringList& fields) {
    int number = 1;
    for (const auto& at : {kWeapon1Fields, kWeapon2Fields}) {
        const rules::WeaponNumbers weapon{RecordNumber(fields, at[0]), RecordNumber(fields, at[1]),
                                          RecordNumber(fields, at[2])};
        if (auto why = rules::BeyondPlay(weapon, number++))
            return why;
    }
    if (fields.size() <= kItemsField)
        return std::nullopt;
    clsItems items;
    items.DeSerialize(vb::ReplaceAll(fields[kItemsField], veld::kItemFieldEnd, veld::kFieldEnd));
    for (const auto& [key, item] : items.Col())
        if (auto why = rules::BeyondPlay(*item))
            return why;
    return std::nullopt;
}

} // namespace veld::msg
