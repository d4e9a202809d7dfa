#include "network/addressbook.h"

#include "platform/basic.h"
#include "platform/logs.h"
#include "platform/textfile.h"

#include <QDir>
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
    cleanName.remove(u'"');
    address.remove(u'"');
    return {cleanName.trimmed().left(kNameWidth), address.trimmed(),
            host ? QStringLiteral("Y") : QStringLiteral("N")};
}

QString AssembleString(const QString& name, const QString& address, const QString& hostFlag) {
    return vb::Pad(name.trimmed(), u' ', kNameWidth, false) + hostFlag + QStringLiteral("   ") +
           vb::Pad(address.trimmed(), u' ', kAddressWidth, false);
}

Entry FromListLine(const QString& line) {
    return {line.left(kNameWidth).trimmed(), line.right(kAddressWidth).trimmed(),
            line.mid(kNameWidth, 1)};
}

QString ExistingFile() {
    const QDir folder(g_sAppPath);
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
    const QString existing = ExistingFile();
    return WriteTextFile(existing.isEmpty() ? g_sAppPath + kFileName : existing, Record(entry),
                         true);
}

bool Rewrite(const QStringList& listLines) {
    QString text;
    for (const QString& line : listLines)
        text += Record(FromListLine(line));
    const QString existing = ExistingFile();
    return WriteTextFile(existing.isEmpty() ? g_sAppPath + kFileName : existing, text);
}

} // namespace veld::addressbook
