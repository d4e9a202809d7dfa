#pragma once
// The text records' shared pieces: the markers that end fields and records, the
// value forms (numbers in decimal without locale, Booleans "True"/"False"), and a
// reader that takes one terminated field after another off the front of a text.
//
// A text value that holds one of the markers would shift every later field when
// read back, so writers pass texts through RecordText(): a marker inside a value
// loses its blank ("[S ¶]" becomes "[S¶]") and can no longer end anything.
// Readers are unchanged, so every record written before still reads the same.

#include <QString>
#include <cstdint>

namespace veld {

inline const QString kFieldEnd = QStringLiteral("[S \u00B6]"); // ends every field
inline const QString kItemEnd = QStringLiteral("[M \u00C4]");  // ends an item of a list
inline const QString kItemFieldEnd =
    QStringLiteral("[TI \u00BC]"); // "[S ¶]" inside a character's item part

// The value with every record marker made harmless (see above).
QString RecordText(const QString& value);

// A picture name taken from a record or a peer: unchanged when it is already a
// bare file name, else reduced to one, so it always stays inside its folder.
QString RecordFileName(const QString& value);

QString RecordNumber(std::int32_t value);
QString RecordBool(bool value);

// Appends value + kFieldEnd.
class RecordWriter {
public:
    RecordWriter& Text(const QString& value);
    RecordWriter& Number(std::int32_t value);
    RecordWriter& Bool(bool value);
    // A value already in record form (a nested list), appended unchanged.
    RecordWriter& Raw(const QString& value);
    const QString& Result() const { return m_text; }

private:
    QString m_text;
};

// Cuts terminated fields off the front of a text. Each Next… raises an error when
// the rest holds no terminator or the value does not convert, so a caller under
// the trap stops at the first unreadable field with the earlier ones stored.
class RecordReader {
public:
    explicit RecordReader(QString text) : m_rest(std::move(text)) {}
    QString NextText();
    std::int32_t NextNumber(); // a 32-bit whole number; an empty value is no number
    bool NextBool();           // "True"/"False" in any letter case, or a number
    const QString& Rest() const { return m_rest; }
    bool AtEnd() const { return m_rest.isEmpty(); }

private:
    QString m_rest;
};

} // namespace veld
