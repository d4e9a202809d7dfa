/*
 * Converts between texts, variants, numbers and Booleans by Basic's rules, and adds its field,
 * padding and pattern helpers. Whole-text conversions and the numeric test share parseNumber, so a
 * change to its syntax reaches them together; Val scans by itself because it accepts a leading
 * number followed by other text. CLng and CInt first obtain a double, then round and range-check
 * it in roundedInRange. Variants are sorted by type id, and types without a case of their own go
 * through their text. Only the compiled number expression is kept between calls.
 */
#include "platform/basic.h"
#include "platform/errors.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vb {
namespace {

// Val skips these two between digits, but line breaks only ahead of the number, so "1 2" reads as
// 12 while "1" and "2" on separate lines read as 1.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Parses the Basic number syntax; returns false when the whole text is not a number.
bool parseNumber(const QString& raw, double* out) {
    // The result is written only on success, and out may be null when the caller wants just the
    // answer.
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return false;
    // "&HFF" gives 255 and "&O17" gives 15. A bare "&H" fails the length test and is turned down
    // further on, since "&" is not part of the decimal syntax.
    if (text.size() > 2 && text[0] == u'&' &&
        (text[1].toUpper() == u'H' || text[1].toUpper() == u'O')) {
        bool ok = false;
        const qlonglong v = text.mid(2).toLongLong(&ok, text[1].toUpper() == u'H' ? 16 : 8);
        if (ok && out)
            *out = static_cast<double>(v);
        return ok;
    }
    // Most texts tested are plain whole numbers or words (table cells, fields):
    // answer those without the expression. Up to nine digits always fit.
    if (text.size() <= 9 &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        if (out) {
            int v = 0;
            for (const QChar c : text)
                v = v * 10 + (c.unicode() - u'0');
            *out = v;
        }
        return true;
    }
    // An ASCII letter or mark the syntax below never takes: no number.
    if (std::any_of(text.begin(), text.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return u > 0x20 && u < 0x7f && !(u >= u'0' && u <= u'9') && u != u'+' && u != u'-' &&
                   u != u'.' && u != u'e' && u != u'E' && u != u'd' && u != u'D';
        }))
        return false;
    static const QRegularExpression re(
        QStringLiteral(R"(^[+-]?\s*(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?$)"));
    if (!re.match(text).hasMatch())
        return false;
    QString normal = text;
    normal.remove(u' ');
    normal.replace(u'd', u'e').replace(u'D', u'e');
    bool ok = false;
    const double v = normal.toDouble(&ok);
    if (ok && out)
        *out = v;
    return ok;
}

// Rounding comes before the range test, so a fraction just past a limit may still fit. NaN needs
// its own test because it compares false with both bounds and would reach the cast; an infinity
// comes back from BankersRound unchanged and fails the comparison.
std::int64_t roundedInRange(double value, double lo, double hi, const QString& source) {
    if (std::isnan(value))
        veld::RaiseOverflow(source);
    const double r = BankersRound(value);
    if (r < lo || r > hi)
        veld::RaiseOverflow(source);
    return static_cast<std::int64_t>(r);
}

// True counts as -1, as in Basic, where a plain C++ conversion would give 1. Types not listed go
// through the text form of CDbl, which raises a type mismatch for text that is neither a number
// nor True or False.
double toDouble(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::Long:
        return value.toDouble();
    default:
        if (!value.isValid() || value.isNull())
            return 0.0; // Basic's Empty converts to 0
        return CDbl(value.toString());
    }
}

} // namespace

// Works from the floor and the distance to it, which also holds below zero: 2.5 gives 2, 3.5 gives
// 4, and -2.5 has floor -3, which is odd, so it gives -2. Infinities and NaN return early, as the
// distance would mean nothing for them.
double BankersRound(double value) {
    if (!std::isfinite(value))
        return value;
    const double fl = std::floor(value);
    const double diff = value - fl;
    if (diff > 0.5)
        return fl + 1.0;
    if (diff < 0.5)
        return fl;
    return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

bool IsNumeric(const QString& text) {
    return parseNumber(text, nullptr);
}

bool IsNumeric(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        if (!value.isValid() || value.isNull())
            return true; // Basic: Empty is numeric
        return IsNumeric(value.toString());
    }
}

// Gathers the characters that can belong to a number and converts them once at the end, stopping
// at the first that cannot: " 1 2.5kg" gives 12.5.
double Val(const QString& text) {
    QString digits;
    int i = 0;
    const int n = static_cast<int>(text.size());
    auto skipBlanks = [&] {
        while (i < n && (isBlank(text[i]) || text[i] == u'\n' || text[i] == u'\r'))
            ++i;
    };
    skipBlanks();
    // Digits are tested one at a time in the chosen base, so "&HFFz" gives 255. Unlike in the
    // decimal part, a blank ends the number here.
    if (i + 1 < n && text[i] == u'&' &&
        (text[i + 1].toUpper() == u'H' || text[i + 1].toUpper() == u'O')) {
        const int base = text[i + 1].toUpper() == u'H' ? 16 : 8;
        i += 2;
        QString h;
        while (i < n) {
            bool ok = false;
            QString(text[i]).toInt(&ok, base);
            if (!ok)
                break;
            h += text[i++];
        }
        return h.isEmpty() ? 0.0 : static_cast<double>(h.toLongLong(nullptr, base));
    }
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        digits += text[i++];
    bool seenDot = false, seenExp = false;
    while (i < n) {
        const QChar c = text[i];
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
        } else if (c == u'.' && !seenDot && !seenExp) {
            seenDot = true;
            digits += c;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && !seenExp) {
            // An exponent counts only when digits follow it.
            int j = i + 1;
            QString exp = QStringLiteral("e");
            if (j < n && (text[j] == u'-' || text[j] == u'+'))
                exp += text[j++];
            if (j < n && text[j].isDigit()) {
                seenExp = true;
                digits += exp;
                i = j;
                continue;
            }
            break;
        } else {
            break;
        }
        ++i;
    }
    // With nothing gathered, or only a sign, the conversion fails and the answer is 0.
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0.0;
}

double CDbl(const QString& text) {
    double v = 0;
    if (!parseNumber(text, &v)) {
        const QString t = text.trimmed();
        // The words are tried only after the number syntax fails, so IsNumeric answers False for
        // "True" although this converts it to -1.
        if (t.compare(u"True", Qt::CaseInsensitive) == 0)
            return -1.0;
        if (t.compare(u"False", Qt::CaseInsensitive) == 0)
            return 0.0;
        veld::RaiseTypeMismatch();
    }
    return v;
}

double CDbl(const QVariant& value) {
    return toDouble(value);
}

// Both limits are exact as doubles, so the comparison is precise; 2147483647.5 rounds to the even
// 2147483648 and overflows.
std::int32_t CLng(double value) {
    return static_cast<std::int32_t>(roundedInRange(value, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max(), {}));
}
std::int32_t CLng(const QString& text) {
    return CLng(CDbl(text));
}
std::int32_t CLng(const QVariant& value) {
    return CLng(toDouble(value));
}

// 32767.5 rounds up to 32768 and overflows, while -32768.5 rounds to the even -32768 and fits.
std::int16_t CInt(double value) {
    return static_cast<std::int16_t>(roundedInRange(value, std::numeric_limits<std::int16_t>::min(),
                                                    std::numeric_limits<std::int16_t>::max(), {}));
}
std::int16_t CInt(const QString& text) {
    return CInt(CDbl(text));
}
std::int16_t CInt(const QVariant& value) {
    return CInt(toDouble(value));
}

// An empty text is no number and raises a type mismatch, whereas an empty variant is False.
bool CBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    double v = 0;
    if (!parseNumber(t, &v))
        veld::RaiseTypeMismatch();
    return v != 0.0;
}

bool CBool(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString)
        return CBool(value.toString());
    return toDouble(value) != 0.0;
}

// Whole values below 1e15 go through an integer so that they print without an exponent; the finite
// test comes first because the cast needs a value that fits. Others get 15 significant digits,
// which hides binary noise: 0.1 + 0.2 prints as "0.3".
QString CStr(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qlonglong>(value));
    return QString::number(value, 'g', 15);
}

QString CStr(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Booleans need their own case because QVariant would write "true" in small letters.
QString CStr(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return CStr(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return CStr(value.toDouble());
    default:
        return value.toString();
    }
}

QString Pad(const QString& value, QChar padChar, int width, bool padLeft) {
    if (value.size() >= width)
        return value;
    // Justifying the text to the right puts the padding on its left, hence the seeming reversal.
    return padLeft ? value.rightJustified(width, padChar) : value.leftJustified(width, padChar);
}

QString GetField(const QString& text, const QString& separator, int n) {
    if (n < 1)
        return {};
    // Qt would split at an empty separator into single characters; here the whole text counts as
    // field 1.
    if (separator.isEmpty())
        return n == 1 ? text : QString();
    const QStringList parts = text.split(separator);
    return n <= parts.size() ? parts[n - 1] : QString();
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement) {
    // Qt would insert the replacement around every character for an empty search text.
    if (find.isEmpty())
        return text;
    QString out = text;
    out.replace(find, replacement, Qt::CaseSensitive);
    return out;
}

bool Like(const QString& text, const QString& pattern) {
    // Most patterns the table lookups pass are plain texts: compare them directly.
    if (std::none_of(pattern.begin(), pattern.end(),
                     [](QChar c) { return c == u'?' || c == u'*' || c == u'#' || c == u'['; }))
        return text == pattern;
    // Translates the pattern piece by piece into a regular expression: "a[!0-9]*" becomes
    // "^a[^0-9].*$".
    QString re = QStringLiteral("^");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'?') {
            re += u'.';
        } else if (c == u'*') {
            re += QStringLiteral(".*");
        } else if (c == u'#') {
            re += QStringLiteral("[0-9]");
        } else if (c == u'[') {
            // The first "]" closes the set, so that character cannot be a member. Moving i to it
            // lets the loop carry on just behind the set.
            const qsizetype close = pattern.indexOf(u']', i + 1);
            if (close < 0)
                throw veld::VeldError(veld::kErrInvalidCall,
                                      QStringLiteral("Invalid procedure call or argument"));
            QString set = pattern.mid(i + 1, close - i - 1);
            i = close;
            bool negate = false;
            if (set.startsWith(u'!')) {
                negate = true;
                set.remove(0, 1);
            }
            if (set.isEmpty()) {
                // "[]" matches the empty string in Basic; "[!]" matches any one character.
                if (negate)
                    re += u'.';
                continue;
            }
            QString cls = negate ? QStringLiteral("[^") : QStringLiteral("[");
            for (qsizetype k = 0; k < set.size(); ++k) {
                const QChar s = set[k];
                // A hyphen between two characters makes a range, as in "[a-z]"; at either end it
                // stands for itself and is escaped.
                if (s == u'-' && k > 0 && k + 1 < set.size()) {
                    cls += u'-';
                } else if (s == u'\\' || s == u']' || s == u'^' || s == u'[' || s == u'-') {
                    cls += u'\\';
                    cls += s;
                } else {
                    cls += s;
                }
            }
            re += cls + u']';
        } else {
            re += QRegularExpression::escape(QString(c));
        }
    }
    re += u'$';
    // Without this option "?" and "*" would not match a line break.
    const QRegularExpression rx(re, QRegularExpression::DotMatchesEverythingOption);
    return rx.match(text).hasMatch();
}

QString Trim(const QString& text) {
    return LTrim(RTrim(text));
}

// Tabs and line breaks stop the trimming, unlike with Qt's trimmed(); a text of spaces only
// becomes empty.
QString RTrim(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

QString LTrim(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    return text.mid(start);
}

} // namespace vb
