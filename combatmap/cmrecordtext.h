#pragma once
// The pieces the combat map's text records share: cutting one marker-ended
// field off the front of a text, reading a whole number strictly, and keeping a
// marker that stands inside a text value from ending a field.

#include <QString>
#include <cstdint>

namespace veld::cm {

// The text before the first marker; rest keeps what follows the marker. A text
// without the marker raises an error from source and leaves rest unchanged.
QString CutField(QString& rest, const QString& marker, const QString& source);

// A decimal whole number of 32 bits ("-12"); anything else raises a type
// mismatch from source.
std::int32_t ReadLong(const QString& text, const QString& source);

// The value with every given marker made harmless (its blank taken out), so a
// name holding "[CM ¶]" cannot end a field when read back.
QString DefuseMarkers(QString value, std::initializer_list<QString> markers);

} // namespace veld::cm
