#include "platform/richtext/conversationlog.h"

#include "platform/textfile.h"

#include <QDateTime>
#include <QFile>

namespace veld::ConversationLog {

bool Append(const QString& path, const QString& rtf) {
    QString record = rtf;
    record.remove(u'\r').remove(u'\n');
    QFile file(ResolvePath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray out;
    if (file.size() == 0)
        out += kHeader.toUtf8() + "\r\n";
    out += QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\t' + record.toUtf8() +
           "\r\n";
    return file.write(out) == out.size();
}

bool IsLogFile(const QString& path) {
    QFile file(ResolvePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return QString::fromUtf8(file.readLine(256)).trimmed() == kHeader;
}

bool Read(const QString& path, const std::function<void(const QString&)>& onRecord,
          const std::function<void(int)>& onProgress) {
    QFile file(ResolvePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (QString::fromUtf8(file.readLine(256)).trimmed() != kHeader)
        return false;
    const qint64 total = std::max<qint64>(file.size(), 1);
    int lastPercent = -1;
    while (!file.atEnd()) {
        const QString line = DecodeText(file.readLine()).trimmed();
        const qsizetype tab = line.indexOf(u'\t');
        if (tab >= 0)
            onRecord(line.mid(tab + 1));
        const int percent = static_cast<int>(file.pos() * 100 / total);
        if (onProgress && percent != lastPercent) {
            lastPercent = percent;
            onProgress(percent);
        }
    }
    return true;
}

} // namespace veld::ConversationLog
