#pragma once
// How long a received value may be, by its kind, checked when a message is
// decoded and before anything reads it: a GUID or number is short, a name
// fits a list line, a chat text or record may be long but bounded, and a
// character record has at most its 77 fields. A peer can therefore not make
// any copy lay out, parse or log megabytes from one value.

#include "network/netmessage.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace veld::msg {

struct CatalogEntry;

inline constexpr qsizetype kMaxGUIDLength = 128;
inline constexpr qsizetype kMaxCharacterNameLength = 256;
inline constexpr qsizetype kMaxShortValueLength = 256;
inline constexpr qsizetype kMaxLongValueLength = 4 * 1024 * 1024;
inline constexpr int kCharacterRecordFields = 77;

// The longest value of that name (the catalog's value names).
qsizetype MaxValueLength(const QString& valueName);
// Why the message's values do not fit their kinds, or nothing.
std::optional<QString> ValueProblem(const CatalogEntry& entry, const NetMessage& message);

// A character record's terminated fields (any text after the last one is not
// a field); the first is the GUID, the 58th the owner number.
QStringList CharacterRecordFields(const QString& record);
// The owner number a character record carries; -1 when it has none or it is
// no number.
std::int32_t CharacterRecordOwner(const QStringList& fields);
// Why a character record's weapons (its item weapons included) go beyond the
// game, from above or below, or are no whole numbers, or nothing: every copy
// that holds the character may roll them, the DM's for every minion in every
// round.
std::optional<QString> CharacterRecordBeyondPlay(const QStringList& fields);
// The same for one item's record (its weapon's dice, die sides and plus).
std::optional<QString> ItemRecordBeyondPlay(const QString& record);

} // namespace veld::msg
