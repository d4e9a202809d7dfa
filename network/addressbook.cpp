/*
 * Converts address book entries between quoted records on disk and the fixed-width lines of the
 * list. List lines are taken apart by column, so building and parsing them must agree on the
 * widths. No state is kept: each operation looks for the file again, and both writers replace it
 * whole.
 */
#include "network/addressbook.h"

#include "platform/basic.h"
#include "platform/logs.h"
#include "platform/textfile.h"
#include "platform/writefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace veld::addressbook {
namespace {

constexpr int kNameWidth = 20;
constexpr int kAddressWidth = 15;

QString Record(const Entry& e) {
    return WriteQuotedItems({e.name, e.address, e.hostFlag}) + QStringLiteral("\r\n");
}

} // namespace

Entry NewEntry(const QString& name, const QStringList& addressParts, bool host) {
    QString cleanName = name;
    QString address = addressParts.join(u'.');
    // Quotes go before the trim and the cut, so they do not count towards the 20 characters.
    cleanName.remove(u'"');
    address.remove(u'"');
    return {cleanName.trimmed().left(kNameWidth), address.trimmed(),
            host ? QStringLiteral("Y") : QStringLiteral("N")};
}

QString AssembleString(const QString& name, const QString& address, const QString& hostFlag) {
    // With a one-character flag the line has 20 + 1 + 3 + 15 = 39 characters. A longer name would
    // push the flag out of its column.
    return vb::Pad(name.trimmed(), u' ', kNameWidth, false) + hostFlag + QStringLiteral("   ") +
           vb::Pad(address.trimmed(), u' ', kAddressWidth, false);
}

Entry FromListLine(const QString& line) {
    // The flag is at index 20, just after the name; the address is counted from the right end, so
    // the blanks between them do not matter.
    return {line.left(kNameWidth).trimmed(), line.right(kAddressWidth).trimmed(),
            line.mid(kNameWidth, 1)};
}

QString ExistingFile() {
    const QDir folder(g_sAppPath);
    // Comparing names one by one finds "address.bok" even where the file system tells letter case
    // apart.
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files))
        if (file.fileName().compare(kFileName, Qt::CaseInsensitive) == 0)
            return file.filePath();
    return {};
}

QStringList ReadListLines() {
    const QString path = ExistingFile();
    if (path.isEmpty())
        return {};
    ItemReader reader(ReadTextFile(path));
    QStringList lines;
    while (!reader.AtEnd()) {
        const QString name = reader.Next();
        const QString address = reader.Next();
        const QString host = reader.Next();
        lines << AssembleString(name, address, host);
    }
    return lines;
}

bool Append(const Entry& entry) {
    // The book is written whole with the record at its end, not appended to
    // in place: a failed add leaves the file as it was, never a torn record.
    const QString existing = ExistingFile();
    QByteArray bytes;
    if (!existing.isEmpty()) {
        QFile file(existing);
        // A book that exists but cannot be read must stop the add; going on would replace it with
        // the new record alone.
        if (!file.open(QIODevice::ReadOnly)) {
            SayWriteFailed(existing, file.errorString(), WriteKind::Save);
            return false;
        }
        bytes = file.readAll();
    }
    return SaveFileWhole(existing.isEmpty() ? g_sAppPath + kFileName : existing,
                         bytes + Record(entry).toUtf8(), WriteKind::Save);
}

bool Rewrite(const QStringList& listLines) {
    // An empty list leaves this text empty, so the book is saved without records rather than
    // removed.
    QString text;
    for (const QString& line : listLines)
        text += Record(FromListLine(line));
    const QString existing = ExistingFile();
    return SaveFileWhole(existing.isEmpty() ? g_sAppPath + kFileName : existing, text.toUtf8(),
                         WriteKind::Save);
}

} // namespace veld::addressbook
