/*
 * Builds records by appending fields to a growing text, and reads them back by cutting each field
 * off the front. Fields carry no name or type, so a reader has to ask for them in the writer's
 * order and with the writer's types: Number(12).Bool(true) is read by NextNumber(), then
 * NextBool().
 */
#include "refdata/recordtext.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <algorithm>

namespace veld {

QString RecordText(const QString& value) {
    QString text = value;
    for (const QString* marker : {&kFieldEnd, &kItemEnd, &kItemFieldEnd}) {
        if (text.contains(*marker))
            text.replace(*marker, QString(*marker).remove(u' '));
    }
    return text;
}

// The bare test refuses path separators, a colon, control characters below 32 and "..". An empty
// value passes it and comes back empty.
QString RecordFileName(const QString& value) {
    const bool bare =
        std::none_of(
            value.begin(), value.end(),
            [](QChar c) { return c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32; }) &&
        !value.contains(QStringLiteral(".."));
    return bare ? value : BareFileName(value);
}

QString RecordNumber(std::int32_t value) {
    return QString::number(value);
}

QString RecordBool(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

RecordWriter& RecordWriter::Text(const QString& value) {
    return Raw(RecordText(value));
}

RecordWriter& RecordWriter::Number(std::int32_t value) {
    return Raw(RecordNumber(value));
}

RecordWriter& RecordWriter::Bool(bool value) {
    return Raw(RecordBool(value));
}

RecordWriter& RecordWriter::Raw(const QString& value) {
    m_text += value;
    m_text += kFieldEnd;
    return *this;
}

QString RecordReader::NextText() {
    const qsizetype end = m_rest.indexOf(kFieldEnd);
    // Checked before the cut, so a read without a terminator leaves the rest as it was.
    if (end < 0)
        RaiseError(QStringLiteral("The record ends before all its fields were read."),
                   QStringLiteral("Veldmoran.RecordReader.NextText"));
    QString value = m_rest.left(end);
    m_rest.remove(0, end + kFieldEnd.size());
    return value;
}

std::int32_t RecordReader::NextNumber() {
    // The field is already cut off when the conversion runs, so a value that does not convert is
    // gone from the rest.
    return vb::CLng(NextText());
}

bool RecordReader::NextBool() {
    return vb::CBool(NextText());
}

} // namespace veld
