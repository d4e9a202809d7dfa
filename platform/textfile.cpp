#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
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

// The set bits of a word. The processors the program is built for need not
// have an instruction for it, and the library's function costs a call per word.
inline int CountBits(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555);
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int>((x * 0x0101010101010101) >> 56);
}

// Where the quotes of a text are, one bit per character, 64 to a word; and
// whether it holds a tab. Made in one pass over the whole text.
class QuoteBits {
public:
    QuoteBits(const char16_t* text, qsizetype size)
        : m_words(static_cast<size_t>((size + 63) / 64)) {
        qsizetype at = 0;
#if defined(__SSE2__)
        __m128i tabs = _mm_setzero_si128();
        // Sixteen characters as bytes: every character above 255 becomes 0 or
        // 255, neither of them a quote or a tab.
        const auto quotes16 = [&](const char16_t* chars) {
            const __m128i bytes =
                _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chars)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 8)));
            tabs = _mm_or_si128(tabs, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
            return static_cast<std::uint64_t>(static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')))));
        };
        for (; at + 64 <= size; at += 64) {
            const char16_t* chars = text + at;
            const std::uint64_t word = quotes16(chars) | quotes16(chars + 16) << 16 |
                                       quotes16(chars + 32) << 32 | quotes16(chars + 48) << 48;
            m_words[static_cast<size_t>(at / 64)] = word;
            m_quotes += CountBits(word);
        }
        m_tabs = _mm_movemask_epi8(tabs) != 0;
#endif
        for (; at < size; ++at) {
            if (text[at] == u'"') {
                m_words[static_cast<size_t>(at / 64)] |= std::uint64_t{1} << (at % 64);
                ++m_quotes;
            }
            m_tabs = m_tabs || text[at] == u'\t';
        }
    }
    qsizetype Quotes() const {
        return m_quotes;
    }
    bool Tabs() const {
        return m_tabs;
    }
    // The next quote's position, from the first on; -1 after the last.
    qsizetype Next() {
        while (m_word == 0) {
            if (m_next == m_words.size())
                return -1;
            m_base = static_cast<qsizetype>(m_next) * 64;
            m_word = m_words[m_next++];
        }
        const qsizetype at = m_base + std::countr_zero(m_word);
        m_word &= m_word - 1;
        return at;
    }

private:
    std::vector<std::uint64_t> m_words; // word i: characters 64 i .. 64 i + 63
    qsizetype m_quotes = 0;
    bool m_tabs = false;
    size_t m_next = 0; // the word Next() takes up after m_word
    qsizetype m_base = 0;
    std::uint64_t m_word = 0;
};

// The items from `from` on when every one of them is quoted, the quote its
// first character, and one separator (a comma or one line end) follows each
// but the last, after which may come one line end: the items are then the
// stretches between the pairs of quotes, the same the reader finds item by
// item. False for a text of any other form (items then holds nothing useful).
bool ReadQuotedItems(const char16_t* text, qsizetype from, qsizetype size,
                     ItemReader::Items& items) {
    qsizetype end = size; // after the closing quote of the last item
    if (end > from && text[end - 1] == u'\n')
        --end;
    if (end > from && text[end - 1] == u'\r')
        --end;
    if (from >= end - 1 || text[from] != u'"' || text[end - 1] != u'"')
        return false;
    QuoteBits quotes(text + from, end - from);
    if (quotes.Quotes() % 2 != 0)
        return false;
    items.tabs = quotes.Tabs();
    items.spans.resize(static_cast<size_t>(quotes.Quotes() / 2));
    TextSpan* span = items.spans.data();
    qsizetype closed = -2; // the last item's closing quote (the first item has none)
    for (qsizetype opened = quotes.Next(); opened >= 0; opened = quotes.Next()) {
        opened += from;
        // Between a closing quote and the next opening one, exactly one separator.
        if (closed >= 0) {
            const char16_t c = text[closed + 1];
            if (opened == closed + 2
                    ? !IsSeparator(c)
                    : opened != closed + 3 || c != u'\r' || text[closed + 2] != u'\n')
                return false;
        }
        closed = quotes.Next() + from;
        *span++ = {static_cast<std::uint32_t>(opened + 1),
                   static_cast<std::uint32_t>(closed - opened - 1)};
    }
    return true;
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

ItemReader::Items ItemReader::ReadAll() {
    const auto* text = reinterpret_cast<const char16_t*>(m_text.constData());
    const qsizetype size = m_text.size();
    Items items;
    // The data files' usual form, read at once; any other item by item.
    if (!m_afterComma && ReadQuotedItems(text, m_pos, size, items)) {
        m_pos = size;
        return items;
    }
    items.spans.clear();
    items.tabs = QStringView(m_text).sliced(std::min(m_pos, size)).contains(u'\t');
    while (!AtEnd()) {
        const auto [start, length] = NextSpan();
        items.spans.push_back(
            {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length)});
    }
    return items;
}

QString ItemReader::TakeText() {
    m_pos = 0;
    m_afterComma = false;
    return std::exchange(m_text, QString());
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
