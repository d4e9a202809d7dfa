#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <utility>

namespace veld {

QString ResolvePath(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString base = current.isEmpty() ? QStringLiteral(".") : current;
        QString candidate = current + part;
        if (!QFileInfo::exists(candidate)) {
            const QStringList entries = QDir(base).entryList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
            bool found = false;
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    candidate = current + e;
                    found = true;
                    break;
                }
            }
            if (!found)
                return path;
        }
        current = candidate;
        if (i + 1 < parts.size())
            current += u'/';
    }
    if (path.endsWith(u'/') && !current.endsWith(u'/'))
        current += u'/';
    return current;
}

bool PathExists(const QString& path) {
    return QFileInfo::exists(ResolvePath(path));
}

QString BareFileName(const QString& name) {
    QString out;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32)
            continue;
        out += c;
    }
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("."));
    out = out.trimmed();
    if (out == QStringLiteral("."))
        out.clear();
    return out;
}

QString DecodeWindows1252(const QByteArray& bytes) {
    // 0x80-0x9F differ from Latin-1; the rest of Windows-1252 maps straight.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += (b >= 0x80 && b <= 0x9F) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

QString DecodeText(const QByteArray& bytes) {
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return DecodeWindows1252(body);
}

QString ReadTextFile(const QString& path, bool* ok) {
    QFile f(ResolvePath(path));
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    return DecodeText(f.readAll());
}

bool WriteTextFile(const QString& path, const QString& text, bool append) {
    const QString target = append ? ResolvePath(path) : path;
    QFile f(target);
    if (!f.open(append ? (QIODevice::WriteOnly | QIODevice::Append)
                       : (QIODevice::WriteOnly | QIODevice::Truncate)))
        return false;
    const QByteArray data = text.toUtf8();
    return f.write(data) == data.size();
}

ItemReader::ItemReader(QString text) : m_text(std::move(text)) {}

void ItemReader::skipBlanks() {
    while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t'))
        ++m_pos;
}

bool ItemReader::AtEnd() const {
    // A comma always promises one more item, empty when a line end or the end
    // of the text follows it.
    if (m_afterComma)
        return false;
    qsizetype p = m_pos;
    while (p < m_text.size() &&
           (m_text[p] == u' ' || m_text[p] == u'\t' || m_text[p] == u'\r' || m_text[p] == u'\n'))
        ++p;
    return p >= m_text.size();
}

QString ItemReader::Next() {
    // Line ends before an item are separators of an empty line; skip them,
    // except right after a comma, where the line end closes an empty item.
    const bool afterComma = std::exchange(m_afterComma, false);
    while (!afterComma && m_pos < m_text.size()) {
        skipBlanks();
        if (m_pos < m_text.size() && (m_text[m_pos] == u'\r' || m_text[m_pos] == u'\n'))
            ++m_pos;
        else
            break;
    }
    if (afterComma)
        skipBlanks();
    if (m_pos >= m_text.size())
        return {};
    QString item;
    if (m_text[m_pos] == u'"') {
        const qsizetype close = m_text.indexOf(u'"', m_pos + 1);
        if (close < 0) {
            item = m_text.mid(m_pos + 1);
            m_pos = m_text.size();
            return item;
        }
        item = m_text.mid(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
        // Drop what follows the closing quote up to the separator.
        while (m_pos < m_text.size() && m_text[m_pos] != u',' && m_text[m_pos] != u'\r' &&
               m_text[m_pos] != u'\n')
            ++m_pos;
    } else {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != u',' && m_text[m_pos] != u'\r' &&
               m_text[m_pos] != u'\n')
            ++m_pos;
        item = m_text.mid(start, m_pos - start);
        while (item.endsWith(u' ') || item.endsWith(u'\t'))
            item.chop(1);
    }
    // Consume one separator: a comma, or a line end (CR LF, CR or LF).
    if (m_pos < m_text.size()) {
        if (m_text[m_pos] == u',') {
            ++m_pos;
            m_afterComma = true;
        } else if (m_text[m_pos] == u'\r') {
            ++m_pos;
            if (m_pos < m_text.size() && m_text[m_pos] == u'\n')
                ++m_pos;
        } else if (m_text[m_pos] == u'\n') {
            ++m_pos;
        }
    }
    return item;
}

QStringList ReadItems(const QString& text) {
    QStringList out;
    ItemReader reader(text);
    while (!reader.AtEnd())
        out << reader.Next();
    return out;
}

QString WriteQuotedItems(const QStringList& items) {
    QStringList quoted;
    for (const QString& i : items)
        quoted << u'"' + QString(i).replace(u'"', u'\'') + u'"';
    return quoted.join(u',');
}

} // namespace veld
