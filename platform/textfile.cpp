#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <bit>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// The first position from `from` on holding one of the characters Cs, or size.
// Eight characters are compared at a time where the processor can: the data
// files are read item by item, and most of their text is inside items.
template <char16_t... Cs>
inline qsizetype FindFirstOf(const char16_t* text, qsizetype from, qsizetype size) {
#if defined(__SSE2__)
    for (; from + 8 <= size; from += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi16(chunk, _mm_set1_epi16(static_cast<short>(Cs))))),
         ...);
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit)))
            return from + std::countr_zero(mask) / 2;
    }
#endif
    for (; from < size; ++from)
        if (((text[from] == Cs) || ...))
            return from;
    return size;
}

inline bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

inline bool IsSeparator(char16_t c) {
    return c == u',' || c == u'\r' || c == u'\n';
}

} // namespace

ItemReader::ItemReader(QString text) : m_text(std::move(text)) {}

void ItemReader::skipBlanks() {
    while (m_pos < m_text.size() && IsBlank(m_text[m_pos].unicode()))
        ++m_pos;
}

bool ItemReader::onlyBlanksLeft() const {
    qsizetype p = m_pos;
    while (p < m_text.size() &&
           (m_text[p] == u' ' || m_text[p] == u'\t' || m_text[p] == u'\r' || m_text[p] == u'\n'))
        ++p;
    return p >= m_text.size();
}

QString ItemReader::Next() {
    const auto [start, length] = NextSpan();
    return m_text.mid(start, length);
}

std::pair<qsizetype, qsizetype> ItemReader::NextSpan() {
    const auto* text = reinterpret_cast<const char16_t*>(m_text.constData());
    const qsizetype size = m_text.size();
    qsizetype pos = m_pos;
    // Line ends before an item are separators of an empty line; skip them,
    // except right after a comma, where the line end closes an empty item.
    if (std::exchange(m_afterComma, false)) {
        while (pos < size && IsBlank(text[pos]))
            ++pos;
    } else {
        while (pos < size && (IsBlank(text[pos]) || text[pos] == u'\r' || text[pos] == u'\n'))
            ++pos;
    }
    if (pos >= size) {
        m_pos = size;
        return {size, 0};
    }
    std::pair<qsizetype, qsizetype> item;
    if (text[pos] == u'"') {
        const qsizetype close = FindFirstOf<u'"'>(text, pos + 1, size);
        if (close == size) {
            m_pos = size;
            return {pos + 1, size - pos - 1};
        }
        item = {pos + 1, close - pos - 1};
        pos = close + 1;
        // Drop what follows the closing quote up to the separator.
        if (pos < size && !IsSeparator(text[pos]))
            pos = FindFirstOf<u',', u'\r', u'\n'>(text, pos, size);
    } else {
        const qsizetype start = pos;
        pos = FindFirstOf<u',', u'\r', u'\n'>(text, pos, size);
        qsizetype end = pos;
        while (end > start && IsBlank(text[end - 1]))
            --end;
        item = {start, end - start};
    }
    // Consume one separator: a comma, or a line end (CR LF, CR or LF).
    if (pos < size) {
        if (text[pos] == u',') {
            ++pos;
            m_afterComma = true;
        } else if (text[pos] == u'\r') {
            ++pos;
            if (pos < size && text[pos] == u'\n')
                ++pos;
        } else if (text[pos] == u'\n') {
            ++pos;
        }
    }
    m_pos = pos;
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
