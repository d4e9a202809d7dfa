/*
 * Turns typed text into a number in two attempts, first by the locale's rules and then by the
 * plain form. The whole-number and stored-text variants both start from ReadTypedNumber, so they
 * accept the same texts, except that the whole-number one also refuses values out of range.
 */
#include "platform/typednumber.h"

#include "platform/basic.h"
#include "platform/dialogs.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace veld {

std::optional<double> ReadTypedNumber(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const QLocale locale; // the user's, or the default the program set
    const double read = locale.toDouble(text, &ok);
    // An infinite or NaN result counts as unread and falls through to the plain reading.
    if (ok && std::isfinite(read))
        return read;
    if (vb::IsNumeric(text)) {
        const double plain = vb::CDbl(text);
        if (std::isfinite(plain))
            return plain;
    }
    return std::nullopt;
}

std::optional<std::int32_t> ReadTypedWholeNumber(const QString& typed) {
    const std::optional<double> read = ReadTypedNumber(typed);
    if (!read)
        return std::nullopt;
    // Rounding comes before the range check: 2147483647.4 passes as 2147483647, while 2147483647.5
    // rounds to 2147483648 and yields nothing. The check must precede the cast, which is undefined
    // outside the range.
    const double whole = vb::BankersRound(*read);
    if (whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(whole);
}

std::optional<QString> TypedNumberAsStored(const QString& typed) {
    const std::optional<double> read = ReadTypedNumber(typed);
    if (!read)
        return std::nullopt;
    return vb::CStr(*read);
}

void SayNotANumber(const QString& typed, const QString& title) {
    Dialogs().MsgBox(QStringLiteral("\"") + typed.trimmed() +
                         QStringLiteral("\" is not a number.  Please type a number such as ") +
                         QLocale().toString(1234.5, 'f', 1) + u'.',
                     vbExclamation, title);
}

} // namespace veld
