#include "platform/richtext/rtfreader.h"

#include "platform/imagecache.h"
#include "platform/richtext/rtflexer.h"
#include "platform/richtext/rtfpicture.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QTextCursor>
#include <QTextDocument>
#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace veld::rtf {

namespace {

enum class Dest { Text, Skip, FontTable, ColorTable, Picture };

struct GroupState {
    Dest dest = Dest::Text;
    int font = -1;      // -1: the default font
    int halfPoints = 0; // 0: not given
    int color = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    int uc = 1;
    bool sameLook(const GroupState& o) const {
        return font == o.font && halfPoints == o.halfPoints && color == o.color && bold == o.bold &&
               italic == o.italic && underline == o.underline && strike == o.strike;
    }
};

// The picture being read.
struct Picture {
    QString type;
    QByteArray bytes;
    int nibble = -1;
    bool tooBig = false;
    int goalWidth = 0, goalHeight = 0;
    int depth = 0;
};

class Reader {
public:
    Reader(QTextCursor& cursor, const Limits& limits, bool wholeDocument)
        : m_cursor(cursor), m_limits(limits), m_whole(wholeDocument) {}

    bool Run(QStringView source);

private:
    void word(const Token& t, Lexer& lexer);
    void symbol(QChar c);
    void addChar(QChar c);
    void addRun(QStringView run);
    void flushText();
    void emitBreaks();
    void paragraph();
    void openGroup();
    void closeGroup();
    void pictureHex(QStringView digits);
    void finishPicture();
    QTextCharFormat charFormat();

    QTextCursor& m_cursor;
    const Limits& m_limits;
    const bool m_whole;

    std::vector<GroupState> m_stack{GroupState{}};
    int m_tooDeep = 0;         // groups opened beyond the depth limit, still open
    bool m_starNext = false;   // \* seen: the next word decides whether the group is skipped
    bool m_groupFresh = false; // no word read yet in the current group
    int m_skipFallback = 0;    // characters still to skip after \uN

    std::map<int, QString> m_fonts;
    int m_defaultFont = -1;
    int m_fontEntry = -1;
    QString m_fontName;
    std::vector<std::optional<QColor>> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;

    QString m_pending;
    GroupState m_pendingLook;
    // The format last made and the look it was made for: a line's text runs
    // between pictures mostly share one look.
    std::optional<std::pair<GroupState, QTextCharFormat>> m_madeFormat;
    int m_pendingBreaks = 0;

    // A table row is one line: its cells are separated by tabs, written before
    // the next cell's text (so the row ends without one), and a paragraph mark
    // inside a cell becomes a blank.
    bool m_inTable = false; // the current paragraph lies in a table cell
    int m_pendingCells = 0; // cells ended since the last text of the row

    std::optional<Picture> m_picture; // one at a time; a picture inside a picture is skipped
    bool m_wellFormed = true;
};

GroupState& top(std::vector<GroupState>& s) {
    return s.back();
}

bool Reader::Run(QStringView source) {
    if (source.size() > m_limits.maxSourceChars) {
        source = source.first(m_limits.maxSourceChars);
        m_wellFormed = false;
    }
    m_cursor.beginEditBlock();
    Lexer lexer(source);
    for (;;) {
        // A picture's hex digits are taken as one run, not a token each.
        if (m_tooDeep == 0 && m_skipFallback == 0 && top(m_stack).dest == Dest::Picture) {
            pictureHex(lexer.TakePlain());
        }
        const Token t = lexer.Next();
        if (t.kind == Token::End) {
            if (!lexer.AtEnd())
                continue; // a lone backslash
            break;
        }
        if (t.kind == Token::GroupOpen) {
            openGroup();
            continue;
        }
        if (t.kind == Token::GroupClose) {
            closeGroup();
            continue;
        }
        if (m_tooDeep > 0)
            continue;
        if (t.kind == Token::Word) {
            if (m_skipFallback > 0) {
                // A control word is one character of a \u's fallback, a
                // \bin with its bytes.
                --m_skipFallback;
                if (IsWord(t.word, u"bin"))
                    lexer.TakeBinary(t);
            } else {
                word(t, lexer);
            }
            m_groupFresh = false;
            continue;
        }
        if (t.kind == Token::Symbol) {
            symbol(t.ch);
            continue;
        }
        // The source's line breaks are no characters, not even a fallback's.
        if (t.kind == Token::Char && (t.ch == u'\r' || t.ch == u'\n'))
            continue;
        if (m_skipFallback > 0) {
            --m_skipFallback;
            continue;
        }
        if (t.kind == Token::HexByte) {
            addChar(CharOfByte(t.byte));
            continue;
        }
        // Token::Char
        if (top(m_stack).dest == Dest::Picture) {
            pictureHex(QStringView(&t.ch, 1));
            continue;
        }
        addChar(t.ch == u'\t' ? QChar(u'\t') : t.ch);
        // The plain characters after it are taken as one run.
        if (m_tooDeep == 0 && m_skipFallback == 0 && top(m_stack).dest == Dest::Text)
            addRun(lexer.TakePlain());
    }
    if (m_stack.size() > 1 || m_tooDeep > 0)
        m_wellFormed = false;
    while (m_stack.size() > 1)
        closeGroup(); // a text cut short: finish its open groups (a picture among them)
    flushText();
    if (m_whole && m_pendingBreaks > 0)
        --m_pendingBreaks; // the document's own last paragraph mark
    emitBreaks();
    m_cursor.endEditBlock();
    return m_wellFormed;
}

void Reader::openGroup() {
    m_skipFallback = 0;
    if (m_tooDeep > 0 || static_cast<int>(m_stack.size()) > m_limits.maxDepth) {
        ++m_tooDeep;
        m_wellFormed = false;
        return;
    }
    m_stack.push_back(m_stack.back());
    m_groupFresh = true;
    m_starNext = false;
    if (m_picture)
        ++m_picture->depth;
}

void Reader::closeGroup() {
    m_skipFallback = 0;
    m_starNext = false;
    if (m_tooDeep > 0) {
        --m_tooDeep;
        return;
    }
    if (m_stack.size() <= 1) {
        m_wellFormed = false; // an unbalanced "}": ignored
        return;
    }
    const Dest closing = top(m_stack).dest;
    if (closing == Dest::FontTable && m_fontEntry >= 0 && !m_fontName.trimmed().isEmpty() &&
        static_cast<int>(m_fonts.size()) < m_limits.maxTableEntries) {
        m_fonts.emplace(m_fontEntry, m_fontName.trimmed()); // an entry without its ";"
        m_madeFormat.reset();
    }
    if (closing == Dest::FontTable)
        m_fontName.clear();
    if (m_picture) {
        if (m_picture->depth == 0) {
            m_stack.pop_back();
            finishPicture();
            return;
        }
        --m_picture->depth;
    }
    m_stack.pop_back();
}

void Reader::word(const Token& t, Lexer& lexer) {
    GroupState& s = top(m_stack);
    const QStringView w = t.word;
    const int p = t.param;
    const bool star = m_starNext;
    m_starNext = false;
    if (IsWord(w, u"bin")) {
        const QStringView raw = lexer.TakeBinary(t);
        if (s.dest == Dest::Picture && m_picture && !m_picture->tooBig) {
            if (m_picture->bytes.size() + raw.size() > m_limits.maxPictureBytes)
                m_picture->tooBig = true;
            else
                m_picture->bytes += raw.toLatin1();
        }
        return;
    }
    if (s.dest == Dest::Skip)
        return;
    // Destinations.
    if (m_groupFresh || star) {
        if (IsWord(w, u"fonttbl")) {
            s.dest = Dest::FontTable;
            return;
        }
        if (IsWord(w, u"colortbl")) {
            s.dest = Dest::ColorTable;
            return;
        }
        if (IsWord(w, u"pict")) {
            if (m_picture || s.dest != Dest::Text) {
                s.dest = Dest::Skip;
                return;
            }
            flushText();
            s.dest = Dest::Picture;
            m_picture.emplace();
            return;
        }
        if (IsWord(w, u"shppict"))
            return; // holds the picture that Word means to be shown
        if (star || IsSkippedDestination(w)) {
            s.dest = Dest::Skip;
            return;
        }
    }
    if (s.dest == Dest::Picture) {
        if (IsWord(w, u"pngblip"))
            m_picture->type = QStringLiteral("png");
        else if (IsWord(w, u"jpegblip"))
            m_picture->type = QStringLiteral("jpeg");
        else if (IsWord(w, u"picwgoal"))
            m_picture->goalWidth = p;
        else if (IsWord(w, u"pichgoal"))
            m_picture->goalHeight = p;
        return; // \wmetafile, \picw, \pich and the rest: accepted, not needed
    }
    if (s.dest == Dest::ColorTable) {
        const int v = std::clamp(p, 0, 255);
        if (IsWord(w, u"red"))
            m_red = v;
        else if (IsWord(w, u"green"))
            m_green = v;
        else if (IsWord(w, u"blue"))
            m_blue = v;
        return;
    }
    if (s.dest == Dest::FontTable) {
        if (IsWord(w, u"f")) {
            m_fontEntry = p;
            m_fontName.clear();
        } else if (IsWord(w, u"u") && t.hasParam) {
            addChar(QChar(static_cast<char16_t>(p < 0 ? p + 65536 : p)));
            m_skipFallback = s.uc;
        }
        return;
    }
    // Text.
    if (IsWord(w, u"par") && m_inTable) {
        addChar(u' ');
    } else if (IsWord(w, u"par") || IsWord(w, u"sect") || IsWord(w, u"page")) {
        paragraph();
    } else if (IsWord(w, u"row") || IsWord(w, u"nestrow")) {
        m_inTable = false;
        m_pendingCells = 0;
        paragraph();
    } else if (IsWord(w, u"cell") || IsWord(w, u"nestcell")) {
        ++m_pendingCells;
    } else if (IsWord(w, u"intbl")) {
        m_inTable = true;
    } else if (IsWord(w, u"pard")) {
        m_inTable = false;
    } else if (IsWord(w, u"line")) {
        addChar(QChar::LineSeparator);
    } else if (IsWord(w, u"tab")) {
        addChar(u'\t');
    } else if (IsWord(w, u"u") && t.hasParam) {
        addChar(QChar(static_cast<char16_t>((p % 65536 + 65536) % 65536)));
        m_skipFallback = s.uc;
    } else if (IsWord(w, u"uc")) {
        s.uc = std::clamp(p, 0, 10);
    } else if (IsWord(w, u"plain")) {
        s.font = m_defaultFont;
        s.halfPoints = 0;
        s.color = 0;
        s.bold = s.italic = s.underline = s.strike = false;
    } else if (IsWord(w, u"deff")) {
        m_defaultFont = p;
        m_madeFormat.reset();
        if (s.font < 0)
            s.font = p;
    } else if (IsWord(w, u"f")) {
        s.font = p;
    } else if (IsWord(w, u"fs")) {
        s.halfPoints = t.hasParam ? std::clamp(p, 2, 3276) : 24;
    } else if (IsWord(w, u"cf")) {
        s.color = std::max(p, 0);
    } else if (IsWord(w, u"b")) {
        s.bold = !t.hasParam || p != 0;
    } else if (IsWord(w, u"i")) {
        s.italic = !t.hasParam || p != 0;
    } else if (IsWord(w, u"strike") || IsWord(w, u"striked")) {
        s.strike = !t.hasParam || p != 0;
    } else if (IsWord(w, u"ulnone")) {
        s.underline = false;
    } else if (w.startsWith(u"ul") && !IsWord(w, u"ulc")) {
        s.underline = !t.hasParam || p != 0;
    } else if (IsWord(w, u"emdash")) {
        addChar(QChar(0x2014));
    } else if (IsWord(w, u"endash")) {
        addChar(QChar(0x2013));
    } else if (IsWord(w, u"bullet")) {
        addChar(QChar(0x2022));
    } else if (IsWord(w, u"lquote")) {
        addChar(QChar(0x2018));
    } else if (IsWord(w, u"rquote")) {
        addChar(QChar(0x2019));
    } else if (IsWord(w, u"ldblquote")) {
        addChar(QChar(0x201C));
    } else if (IsWord(w, u"rdblquote")) {
        addChar(QChar(0x201D));
    }
}

void Reader::symbol(QChar c) {
    if (c == u'*') {
        m_starNext = true;
        return;
    }
    if (m_skipFallback > 0) {
        --m_skipFallback;
        return;
    }
    if (c == u'\\' || c == u'{' || c == u'}')
        addChar(c);
    else if (c == u'~')
        addChar(QChar(0x00A0));
    else if (c == u'_')
        addChar(QChar(0x2011));
    else if (c == u'\r' || c == u'\n')
        paragraph();
}

void Reader::addChar(QChar c) {
    GroupState& s = top(m_stack);
    switch (s.dest) {
    case Dest::Text:
        if (c.unicode() < 0x20 && c != u'\t')
            return; // control characters are no text (and \u without a number is nothing)
        emitBreaks();
        if (!m_pending.isEmpty() && !m_pendingLook.sameLook(s))
            flushText();
        if (m_pending.isEmpty())
            m_pendingLook = s;
        for (; m_pendingCells > 0; --m_pendingCells)
            m_pending += u'\t';
        m_pending += c;
        break;
    case Dest::FontTable:
        if (c == u';') {
            if (m_fontEntry >= 0 && static_cast<int>(m_fonts.size()) < m_limits.maxTableEntries)
                m_fonts[m_fontEntry] = m_fontName.trimmed();
            m_madeFormat.reset();
            m_fontEntry = -1;
            m_fontName.clear();
        } else if (m_fontName.size() < 256) {
            m_fontName += c;
        }
        break;
    case Dest::ColorTable:
        if (c == u';' && static_cast<int>(m_colors.size()) < m_limits.maxTableEntries) {
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                m_colors.emplace_back(); // "auto"
            else
                m_colors.emplace_back(
                    QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
            m_red = m_green = m_blue = -1;
            m_madeFormat.reset();
        }
        break;
    case Dest::Picture:
    case Dest::Skip:
        break;
    }
}

// Plain characters of the text, one after another: as addChar each, the look
// being the same for all of them.
void Reader::addRun(QStringView run) {
    // Line breaks of the source and control characters are no text; each stretch
    // between them goes to the pending text at once, after its first character
    // has settled the pending look (and emitted breaks and cells) as any does.
    const auto isText = [](QChar c) { return c.unicode() >= 0x20 || c == u'\t'; };
    const qsizetype n = run.size();
    for (qsizetype k = 0; k < n;) {
        if (!isText(run[k])) {
            ++k;
            continue;
        }
        qsizetype end = k + 1;
        while (end < n && isText(run[end]))
            ++end;
        if (m_pending.isEmpty() || m_pendingBreaks > 0 || m_pendingCells > 0 ||
            !m_pendingLook.sameLook(top(m_stack)))
            addChar(run[k++]);
        m_pending.append(run.sliced(k, end - k));
        k = end;
    }
}

// What a text format is made of: its font family ("" for none), size, colour
// and styles.
struct Look {
    QString family;
    int halfPoints = 0;
    std::optional<QColor> color;
    bool bold = false, italic = false, underline = false, strike = false;
    bool operator==(const Look&) const = default;
};

QTextCharFormat Reader::charFormat() {
    const GroupState& s = m_pendingLook;
    if (m_madeFormat && m_madeFormat->first.sameLook(s))
        return m_madeFormat->second;
    Look look;
    const int font = s.font >= 0 ? s.font : m_defaultFont;
    if (const auto it = m_fonts.find(font); it != m_fonts.end())
        look.family = it->second;
    look.halfPoints = s.halfPoints;
    if (s.color >= 0 && s.color < static_cast<int>(m_colors.size()))
        look.color = m_colors[s.color];
    look.bold = s.bold;
    look.italic = s.italic;
    look.underline = s.underline;
    look.strike = s.strike;
    // Line after line of a conversation comes in the same look: the format last
    // made on this thread is taken again for it.
    thread_local std::optional<std::pair<Look, QTextCharFormat>> lastMade;
    if (!lastMade || !(lastMade->first == look)) {
        QTextCharFormat f;
        if (!look.family.isEmpty())
            f.setFontFamilies({look.family});
        if (look.halfPoints > 0)
            f.setFontPointSize(look.halfPoints / 2.0);
        if (look.color)
            f.setForeground(*look.color);
        f.setFontWeight(look.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(look.italic);
        f.setFontUnderline(look.underline);
        f.setFontStrikeOut(look.strike);
        lastMade.emplace(std::move(look), f);
    }
    m_madeFormat.emplace(s, lastMade->second);
    return lastMade->second;
}

void Reader::flushText() {
    if (m_pending.isEmpty())
        return;
    m_cursor.insertText(m_pending, charFormat());
    m_pending.clear();
}

void Reader::paragraph() {
    if (top(m_stack).dest != Dest::Text)
        return;
    flushText();
    m_pendingCells = 0; // a row that ends without its row mark
    ++m_pendingBreaks;
}

void Reader::emitBreaks() {
    for (; m_pendingBreaks > 0; --m_pendingBreaks)
        m_cursor.insertBlock();
}

// Each ASCII character's value as a hex digit, -1 for one that is none.
constexpr std::array<signed char, 128> kHexValue = [] {
    std::array<signed char, 128> t{};
    for (int c = 0; c < 128; ++c)
        t[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
               : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
               : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                                      : static_cast<signed char>(-1);
    return t;
}();

void Reader::pictureHex(QStringView digits) {
    Picture& pic = *m_picture;
    if (pic.tooBig)
        return;
    // Written in place: at most one byte per two digits, one more for a half
    // byte, and never past the limit.
    qsizetype size = pic.bytes.size();
    pic.bytes.resize(std::min<qsizetype>(size + digits.size() / 2 + 1,
                                         std::max<qsizetype>(size, m_limits.maxPictureBytes)));
    char* out = pic.bytes.data();
    int nibble = pic.nibble;
    const auto value = [](QChar c) { return c.unicode() < 128 ? kHexValue[c.unicode()] : -1; };
    const qsizetype count = digits.size();
    for (qsizetype k = 0; k < count; ++k) {
#ifdef __SSE2__
        // Sixteen digits in a row (no break, no half byte waiting): eight bytes at once.
        while (nibble < 0 && k + 16 <= count && size + 8 <= m_limits.maxPictureBytes) {
            const auto* at = reinterpret_cast<const __m128i*>(digits.utf16() + k);
            // Characters past 255 saturate to 255, no digit.
            const __m128i c = _mm_packus_epi16(_mm_loadu_si128(at), _mm_loadu_si128(at + 1));
            const __m128i d = _mm_sub_epi8(c, _mm_set1_epi8('0'));
            const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
            const __m128i l =
                _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
            const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(l, _mm_set1_epi8(5)), l);
            if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xFFFF)
                break;
            const __m128i v =
                _mm_or_si128(_mm_and_si128(isDigit, d),
                             _mm_and_si128(isLetter, _mm_add_epi8(l, _mm_set1_epi8(10))));
            // Each pair of digits, high then low, is one byte.
            const __m128i bytes = _mm_or_si128(
                _mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)), 4), _mm_srli_epi16(v, 8));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size),
                             _mm_packus_epi16(bytes, _mm_setzero_si128()));
            size += 8;
            k += 16;
        }
        if (k >= count)
            break;
#endif
        // Two digits side by side, a byte within the limit: written at once.
        if (nibble < 0 && k + 1 < count && size < m_limits.maxPictureBytes) {
            const int high = value(digits[k]), low = value(digits[k + 1]);
            if ((high | low) >= 0) {
                out[size++] = static_cast<char>(high * 16 + low);
                ++k;
                continue;
            }
        }
        const int v = value(digits[k]);
        if (v < 0)
            continue;
        if (nibble < 0) {
            nibble = v;
            continue;
        }
        if (size >= m_limits.maxPictureBytes) {
            pic.tooBig = true;
            pic.bytes.clear();
            return;
        }
        out[size++] = static_cast<char>(nibble * 16 + v);
        nibble = -1;
    }
    pic.bytes.resize(size);
    pic.nibble = nibble;
}

// Decoded pictures by their type and bytes: a chat shows the same few emote
// pictures over and over, and decoding each again is most of a line's work.
// Only small pictures are kept: they are what repeats.
constexpr qsizetype kLargestDecodedKey = 256 * 1024;
veld::ImageCache<QByteArray, 256>& DecodedPictures() {
    static veld::ImageCache<QByteArray, 256> pictures;
    return pictures;
}

void Reader::finishPicture() {
    const Picture pic = std::move(*m_picture);
    m_picture.reset();
    if (pic.tooBig || pic.type.isEmpty() || pic.bytes.isEmpty())
        return; // a picture we cannot show is left out
    const QByteArray key = pic.type.toLatin1() + '\0' + pic.bytes;
    QImage image;
    if (auto known = DecodedPictures().Find(key)) {
        image = std::move(*known);
        if (image.width() > m_limits.maxPictureSide || image.height() > m_limits.maxPictureSide)
            return;
    } else {
        QByteArray bytes = pic.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, pic.type.toLatin1());
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > m_limits.maxPictureSide ||
            size.height() > m_limits.maxPictureSide)
            return;
        reader.setAllocationLimit(static_cast<int>(std::min<qint64>(
            qint64(m_limits.maxPictureSide) * m_limits.maxPictureSide * 4 / (1024 * 1024) + 1,
            1024)));
        image = reader.read();
        if (image.isNull())
            return;
        if (key.size() <= kLargestDecodedKey)
            DecodedPictures().Keep(key, image);
    }
    emitBreaks();
    // Goal sizes are in twips; the display size is bounded like the picture itself.
    auto pixels = [&](int twips, int own) {
        return twips > 0 ? std::clamp(twips / 15, 1, m_limits.maxPictureSide) : own;
    };
    InsertPicture(m_cursor, image, pic.bytes, pic.type, pixels(pic.goalWidth, image.width()),
                  pixels(pic.goalHeight, image.height()));
}

} // namespace

bool LooksLikeRtf(QStringView text) {
    return text.trimmed().startsWith(u"{\\rtf");
}

bool InsertRtf(QTextCursor& cursor, QStringView rtf, const Limits& limits) {
    Reader reader(cursor, limits, false);
    return reader.Run(rtf);
}

bool SetDocumentRtf(QTextDocument& doc, QStringView rtf, const Limits& limits) {
    doc.clear();
    QTextCursor cursor(&doc);
    Reader reader(cursor, limits, true);
    return reader.Run(rtf);
}

} // namespace veld::rtf
