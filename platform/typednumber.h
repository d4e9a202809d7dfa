#pragma once
// Numbers as users type them into number boxes and input boxes: read with the
// user's locale (its digit-group and decimal separators: "1.000" and "12,5" in
// German, "1,000" and "12.5" in English), falling back to the plain form the
// program writes itself ("12.5"). What is read is stored and sent in that
// plain, locale-free form; a text that cannot be read is told to the user.

#include <QString>
#include <optional>

namespace veld {

// The typed number, or nothing when the text holds none (blanks around it and
// a sign are allowed).
std::optional<double> ReadTypedNumber(const QString& typed);
// The same, rounded to a whole number (halves to even); nothing also when it
// lies outside the 32-bit range.
std::optional<std::int32_t> ReadTypedWholeNumber(const QString& typed);
// The typed number in the program's own form ("1000", "12.5"), or nothing.
std::optional<QString> TypedNumberAsStored(const QString& typed);
// Tells the user that the text is no number (a message box titled `title`).
void SayNotANumber(const QString& typed, const QString& title);

} // namespace veld
