#pragma once
// Basic-compatible helpers: the number, text and pattern rules the data files,
// records and settings rely on. Numbers always use "." as decimal separator.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

namespace vb {

// Rounds halves to the even neighbour, as Basic's conversions do.
double BankersRound(double value);

// True for a text that Basic would convert to a number: optional blanks, an
// optional sign, digits with at most one ".", an optional exponent, or "&H"/"&O"
// whole numbers. Empty and blank texts are not numeric.
bool IsNumeric(const QString& text);
bool IsNumeric(const QVariant& value);

// The leading number of a text, ignoring blanks and tabs between digits, 0 when
// none (Basic's Val).
double Val(const QString& text);

// Conversions that raise "Type mismatch" (13) for a non-number and "Overflow"
// (6) outside the type's range; fractions are rounded half to even.
double CDbl(const QString& text);
double CDbl(const QVariant& value);
std::int32_t CLng(const QString& text);
std::int32_t CLng(const QVariant& value);
std::int32_t CLng(double value);
std::int16_t CInt(const QString& text);
std::int16_t CInt(const QVariant& value);
std::int16_t CInt(double value);
// "True"/"False" in any letter case, or a number (non-zero is True).
bool CBool(const QString& text);
bool CBool(const QVariant& value);

// Basic's text form of a value: Booleans as "True"/"False", numbers without
// locale (a whole double has no ".0").
QString CStr(double value);
QString CStr(bool value);
QString CStr(const QVariant& value);

// Pads the value's text with padChar to width characters, on the left when
// padLeft is set; a longer text is returned whole.
QString Pad(const QString& value, QChar padChar, int width, bool padLeft = true);

// The n-th field (counted from 1) of text split at separator; "" past the end.
QString GetField(const QString& text, const QString& separator, int n);

// Every occurrence of find replaced (case-sensitive); an empty find changes nothing.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);

// Basic's Like operator with binary (case-sensitive) comparison:
// ? one character, * any run, # one digit, [abc] [a-z] a set, [!abc] not in set.
// A malformed pattern (an unclosed "[") raises "Invalid procedure call" (5).
bool Like(const QString& text, const QString& pattern);

// Basic's Trim, LTrim, RTrim: only blanks (character 32) are removed.
QString Trim(const QString& text);
QString RTrim(const QString& text);
QString LTrim(const QString& text);

} // namespace vb
