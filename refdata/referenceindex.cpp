/*
 * Walks a data file item by item and assembles index records from it. ReadReferenceIndex() loads
 * the whole text first, then moves one ItemReader forward through it, so the order of the reads is
 * the file's layout. The item helpers raise when the file runs out instead of giving an empty
 * item.
 */
#include "refdata/referenceindex.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <algorithm>

namespace veld {

void RaisePastEnd() {
    throw VeldError(62, QStringLiteral("Input past end of file"));
}

QString ReadRequiredItem(ItemReader& reader) {
    if (reader.AtEnd())
        RaisePastEnd();
    return reader.Next();
}

std::int32_t ReadWholeNumber(ItemReader& reader) {
    if (reader.AtEnd())
        RaisePastEnd();
    const auto [start, length] = reader.NextSpan();
    const QStringView item = QStringView(reader.Text()).mid(start, length);
    // Plain digits (the usual form) read at once, without a copy; anything
    // else as Basic reads it.
    const qsizetype digits = item.size() - (item.startsWith(u'-') ? 1 : 0);
    // Nine digits at most, so the value fits 32 bits: "-999999999" is read here, while ten digits,
    // a lone "-" or an empty item go to CLng.
    if (digits >= 1 && digits <= 9 && std::all_of(item.end() - digits, item.end(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        }))
        return item.toInt();
    return vb::CLng(item.toString());
}

void ReadReferenceIndex(const QString& path,
                        const std::function<bool(const ReferenceIndexRecord&)>& onRecord) {
    bool ok = false;
    const QString text = ReadTextFile(path, &ok);
    if (!ok)
        throw VeldError(kErrFileNotFound, QStringLiteral("File not found"));
    ItemReader reader(text);
    if (!reader.AtEnd())
        reader.Next(); // the header item, read and ignored
    while (!reader.AtEnd()) {
        ReferenceIndexRecord record;
        record.id = ReadWholeNumber(reader);
        record.parent = ReadWholeNumber(reader);
        record.name = ReadRequiredItem(reader);
        // Parent has to be read by now, since its sign decides whether a fourth item belongs to
        // this record. A wrong choice would shift the records after it.
        if (record.IsTable())
            record.file = ReadRequiredItem(reader);
        if (!onRecord(record))
            return;
    }
}

} // namespace veld
