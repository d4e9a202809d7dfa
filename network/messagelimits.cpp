#include "network/messagelimits.h"

#include "characters/playbounds.h"
#include "network/messagecatalog.h"
#include "network/messagecodes.h"
#include "network/refusallog.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "refdata/recordtext.h"

#include <QHash>

namespace veld::msg {
namespace {

// The owner is the 58th field of a character record.
constexpr int kOwnerField = 57;
// Each weapon's dice, die sides, attacks a round and plus, and the item part.
constexpr int kWeapon1Fields[] = {38, 39, 42, 40};
constexpr int kWeapon2Fields[] = {44, 45, 48, 46};
constexpr int kItemsField = 76;
// An item record's dice, die sides and plus.
constexpr int kItemWeaponFields[] = {19, 20, 21};

// A bounded field of a record: a whole number, or the reason it is none.
// A field the record does not have is left to the record's reader.
std::optional<QString> Whole(const QStringList& fields, int index, std::int64_t& number) {
    number = 0;
    if (fields.size() <= index)
        return std::nullopt;
    const auto whole = rules::WholeNumber(fields[index]);
    if (!whole)
        return QStringLiteral("its field %1 (%2) is no whole number")
            .arg(index + 1)
            .arg(veld::net::ForLog(fields[index]));
    number = *whole;
    return std::nullopt;
}

// Why the weapon whose fields stand at these places goes beyond the game.
template <size_t N>
std::optional<QString> WeaponBeyondPlay(const QStringList& fields, const int (&at)[N],
                                        const QString& what) {
    std::int64_t numbers[4] = {};
    for (size_t i = 0; i < N; ++i)
        if (auto why = Whole(fields, at[i], numbers[i]))
            return why;
    if constexpr (N == 4)
        return rules::BeyondPlay({numbers[0], numbers[1], numbers[2], numbers[3]}, what);
    else
        return rules::BeyondPlay({numbers[0], numbers[1], 0, numbers[2]}, what);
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

std::optional<QString> ItemRecordBeyondPlay(const QString& record) {
    return WeaponBeyondPlay(CharacterRecordFields(record), kItemWeaponFields,
                            QStringLiteral("the item"));
}

std::optional<QString> CharacterRecordBeyondPlay(const QStringList& fields) {
    if (auto why = WeaponBeyondPlay(fields, kWeapon1Fields, QStringLiteral("weapon 1")))
        return why;
    if (auto why = WeaponBeyondPlay(fields, kWeapon2Fields, QStringLiteral("weapon 2")))
        return why;
    if (fields.size() <= kItemsField)
        return std::nullopt;
    const QString items = vb::ReplaceAll(fields[kItemsField], veld::kItemFieldEnd, veld::kFieldEnd);
    for (const QString& item : items.split(veld::kItemEnd, Qt::SkipEmptyParts))
        if (auto why = ItemRecordBeyondPlay(item))
            return why;
    return std::nullopt;
}

} // namespace veld::msg
