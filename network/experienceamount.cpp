/*
 * Tries the text as a plain number first, then as a comma-grouped one with its commas removed.
 */
#include "network/experienceamount.h"

#include "platform/basic.h"

#include <QRegularExpression>

namespace veld {

std::optional<double> ExperienceAmount(const QString& typed) {
    const QString text = typed.trimmed();
    if (vb::IsNumeric(text))
        return vb::CDbl(text);
    // Matches "1,234,567.5" but not "12,34".
    static const QRegularExpression grouped(QStringLiteral(R"(^[+-]?\d{1,3}(,\d{3})+(\.\d*)?$)"));
    if (!grouped.match(text).hasMatch())
        return std::nullopt;
    QString plain = text;
    plain.remove(u',');
    return vb::CDbl(plain);
}

} // namespace veld
