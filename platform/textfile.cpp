#include "platform/textfile.h"
#include "platform/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <bit>
#include <cstring>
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

std::optional<qsizetype> FirstNonTextCharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\t' || c == u'\r' || c == u'\n')
            continue;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return i;
    }
    return std::nullopt;
}

QString NonTextCharacterDescription(const QString& text, qsizetype at) {
    return QStringLiteral("it holds the character of code %1 at line %2, which no text file holds")
        .arg(static_cast<int>(text[at].unicode()))
        .arg(QStringView(text).first(at).count(u'\n') + 1);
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

bool WriteTextFile(const QString& path, const QString& text, QString* why) {
    return ReplaceFileWhole(path, text.toUtf8(), why);
}

bool AppendTextFile(const QString& path, const QString& text, QString* why) {
    QFile f(ResolvePath(path));
    const QByteArray data = text.toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (why)
            *why = f.errorString();
        return false;
    }
    const qint64 before = f.size();
    // A short write, or an error that shows only at the flush or the close,
    // counts as failed; what did land is cut away again, so that the next
    // append starts on a line of its own instead of after a torn one.
    if (f.write(data) == data.size() && f.flush()) {
        f.close();
        if (f.error() == QFileDevice::NoError)
            return true;
    }
    if (why)
        *why = f.errorString();
    f.close();
    f.resize(before);
    return false;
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

// Where the quotes of a text are, one bit per byte, 64 to a word; and whether
// it holds a tab. Made in one pass over the whole text.
class QuoteBits {
public:
    QuoteBits(const char* text, qsizetype size) : m_words(static_cast<size_t>((size + 63) / 64)) {
        qsizetype at = 0;
#if defined(__SSE2__)
        __m128i tabs = _mm_setzero_si128();
        const auto quotes16 = [&](const char* bytes) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
            tabs = _mm_or_si128(tabs, _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t')));
            return static_cast<std::uint64_t>(static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')))));
        };
        for (; at + 64 <= size; at += 64) {
            const char* bytes = text + at;
            const std::uint64_t word = quotes16(bytes) | quotes16(bytes + 16) << 16 |
                                       quotes16(bytes + 32) << 32 | quotes16(bytes + 48) << 48;
            m_words[static_cast<size_t>(at / 64)] = word;
            m_quotes += CountBits(word);
        }
        m_tabs = _mm_movemask_epi8(tabs) != 0;
#endif
        for (; at < size; ++at) {
            if (text[at] == '"') {
                m_words[static_cast<size_t>(at / 64)] |= std::uint64_t{1} << (at % 64);
                ++m_quotes;
            }
            m_tabs = m_tabs || text[at] == '\t';
        }
    }
    qsizetype Quotes() const {
        return m_quotes;
    }
    bool Tabs() const {
        return m_tabs;
    }
    // Writes the quotes' positions, from the first on, plus `offset`, as
    // unsigned 32-bit numbers from `out` on. Up to kSlack numbers after the
    // last are written too (with no meaning): the room must be there.
    static constexpr qsizetype kSlack = 8;
    void WritePositions(unsigned char* out, std::uint32_t offset) const {
        for (size_t w = 0; w < m_words.size(); ++w) {
            std::uint64_t word = m_words[w];
            const auto base = static_cast<std::uint32_t>(w * 64) + offset;
            unsigned char* const next = out + 4 * CountBits(word);
            // Eight at a time whatever the count, so that the loop turns once
            // or twice a word instead of once per quote.
            while (word != 0) {
#pragma GCC unroll 8
                for (int k = 0; k < 8; ++k) {
                    // The top bit keeps the count of zeros defined once
                    // the word is spent (the number written then is slack).
                    const std::uint32_t at =
                        base +
                        static_cast<std::uint32_t>(std::countr_zero(word | std::uint64_t{1} << 63));
                    std::memcpy(out + 4 * k, &at, 4);
                    word &= word - 1;
                }
                out += 4 * 8;
            }
            out = next;
        }
    }

private:
    std::vector<std::uint64_t> m_words; // word i: bytes 64 i .. 64 i + 63
    qsizetype m_quotes = 0;
    bool m_tabs = false;
};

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

std::optional<QuotedItems> ReadQuotedItems(QByteArrayView utf8, qsizetype from) {
    // Every byte of a character beyond ASCII is above 127: quotes and
    // separators are found among the bytes as among the characters.
    const char* text = utf8.data();
    qsizetype end = utf8.size(); // after the closing quote of the last item
    if (end > from && text[end - 1] == '\n')
        --end;
    if (end > from && text[end - 1] == '\r')
        --end;
    if (from >= end - 1 || text[from] != '"' || text[end - 1] != '"')
        return std::nullopt;
    QuoteBits quotes(text + from, end - from);
    if (quotes.Quotes() % 2 != 0)
        return std::nullopt;
    QuotedItems items;
    items.tabs = quotes.Tabs();
    // The quotes' positions first, two to a span, then each pair made a span.
    const auto count = static_cast<size_t>(quotes.Quotes() / 2);
    items.spans.resize(count + QuoteBits::kSlack / 2);
    auto* const positions = reinterpret_cast<unsigned char*>(items.spans.data());
    quotes.WritePositions(positions, static_cast<std::uint32_t>(from));
    std::uint32_t closed = 0; // the last item's closing quote
    unsigned char* at = positions;
    for (size_t i = 0; i < count; ++i, at += 8) {
        std::uint32_t pair[2]; // the item's opening and closing quotes
        std::memcpy(pair, at, 8);
        // Between a closing quote and the next opening one, exactly one separator.
        if (i > 0) {
            const char c = text[closed + 1];
            if (pair[0] == closed + 2
                    ? !IsSeparator(c)
                    : pair[0] != closed + 3 || c != '\r' || text[closed + 2] != '\n')
                return std::nullopt;
        }
        closed = pair[1];
        const TextSpan span{pair[0] + 1, pair[1] - pair[0] - 1};
        std::memcpy(at, &span, 8);
    }
    items.spans.resize(count);
    return items;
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
