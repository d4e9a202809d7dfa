/*
 * Splits and guards marker-separated record text. Repeated CutField calls on one string consume it
 * from the front, so fields must be taken in the order they were written.
 */
#include "combatmap/cmrecordtext.h"

#include "platform/errors.h"

namespace veld::cm {

QString CutField(QString& rest, const QString& marker, const QString& source) {
    const qsizetype at = rest.indexOf(marker);
    if (at < 0)
        RaiseError(QStringLiteral("The record ends before its marker ") + marker, source);
    QString field = rest.left(at);
    // The marker goes too, so the next call starts at the following field.
    rest.remove(0, at + marker.size());
    return field;
}

std::int32_t ReadLong(const QString& text, const QString& source) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // toInt accepts a leading "+" and surrounding blanks; the record form has neither.
    if (!ok || text.isEmpty() || text.front().isSpace() || text.back().isSpace() ||
        text.front() == u'+')
        RaiseTypeMismatch(source);
    return value;
}

QString DefuseMarkers(QString value, std::initializer_list<QString> markers) {
    for (const QString& marker : markers) {
        QString harmless = marker;
        harmless.remove(u' ');
        // "a[CM ¶]b" becomes "a[CM¶]b"; reading does not put the blank back.
        value.replace(marker, harmless);
    }
    return value;
}

} // namespace veld::cm
