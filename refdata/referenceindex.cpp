#include "refdata/referenceindex.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/textfile.h"

namespace veld {

QString ReadRequiredItem(ItemReader& reader) {
    if (reader.AtEnd())
        throw VeldError(62, QStringLiteral("Input past end of file"));
    return reader.Next();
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
        record.id = vb::CLng(ReadRequiredItem(reader));
        record.parent = vb::CLng(ReadRequiredItem(reader));
        record.name = ReadRequiredItem(reader);
        if (record.IsTable())
            record.file = ReadRequiredItem(reader);
        if (!onRecord(record))
            return;
    }
}

} // namespace veld
