#pragma once
// The number rules of the options window's boxes, free of widgets: which texts
// change a setting and to what.

#include <QString>
#include <cstdint>
#include <optional>

namespace veld::OptionNumbers {

// The most lines a chat box holds: the number rounded half to even, as the
// setting's 32-bit value; nothing for a text that is no number. Beyond 32 bits
// the conversion raises Overflow.
std::optional<std::int32_t> WholeNumber(const QString& text);

// A typing delay in milliseconds, as the box reads it: the number rounded half
// to even into -32768..32767; nothing for a text that is no number. Outside
// that range the conversion raises Overflow, so the setting keeps its value.
std::optional<std::int32_t> Delay(const QString& text);

// The number of lines replayed into a new room: the number bounded to 0..100,
// then rounded half to even; nothing for a text that is no number.
std::optional<std::int32_t> ReplayLines(const QString& text);

// The message shown for a replay count that is no number.
QString ReplayLinesMessage();

} // namespace veld::OptionNumbers
