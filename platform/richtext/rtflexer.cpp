/*
 * Cuts RTF source into tokens in one forward pass, each call going on from the position the last
 * one left. Next reads one piece of markup or one character, while TakePlain and TakeRaw move that
 * same position over whole runs between tokens. After a \bin word its raw characters have to be
 * taken before Next is called again, or braces and backslashes among them would be read as markup.
 * Words and runs are views into the source, so it must outlive them.
 */
#include "platform/richtext/rtflexer.h"

#include <array>
#include <iterator>
#include <vector>

#include "platform/richtext/findfirstof.h"
#include "platform/textfile.h"

#include <QByteArray>
#include <algorithm>
#include <limits>

namespace veld::rtf {

namespace {

int hexValue(QChar c) {
    if (IsDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Control words are at most 32 letters; longer runs are still read whole (bounded by the input).
constexpr qsizetype kMaxParamDigits = 10;

} // namespace

// Destinations whose text is never shown.
bool IsSkippedDestination(QStringView w) {
    static const char* const names[] = {
        "stylesheet",   "info",      "header",      "headerl",   "headerr",
        "headerf",      "footer",    "footerl",     "footerr",   "footerf",
        "footnote",     "fldinst",   "nonshppict",  "listtable", "listoverridetable",
        "rsidtbl",      "generator", "xmlnstbl",    "themedata", "colorschememapping",
        "latentstyles", "datastore", "pgdsctbl",    "filetbl",   "revtbl",
        "annotation",   "atnid",     "atnauthor",   "bkmkstart", "bkmkend",
        "txe",          "xe",        "tc",          "template",  "docvar",
        "userprops",    "mmathPr",   "ftnsep",      "ftnsepc",   "ftncn",
        "aftnsep",      "aftnsepc",  "objdata",     "objclass",  "title",
        "subject",      "author",    "operator",    "keywords",  "comment",
        "doccomm",      "company",   "manager",     "category",  "printim",
        "buptim",       "revtim",    "creatim",     "blipuid",   "panose",
        "falt",         "pnseclvl",  "listpicture", "fchars",    "lchars"};
    // Grouped by first letter, their lengths counted once: a word is compared
    // with the few of its own letter, most turned away by length alone.
    static const std::array<std::vector<QLatin1StringView>, 128> byFirst = [] {
        // Built on the first call and only read after that; the views point at string literals, so
        // they stay valid.
        std::array<std::vector<QLatin1StringView>, 128> groups;
        for (const char* name : names)
            groups[static_cast<unsigned char>(name[0]) & 127].emplace_back(name);
        return groups;
    }();
    // An empty word has no first letter to look at, and one past ASCII would index beyond the 128
    // groups.
    if (w.isEmpty() || w.front().unicode() >= 128)
        return false;
    for (const QLatin1StringView name : byFirst[w.front().unicode()])
        if (name.size() == w.size() && w == name)
            return true;
    return false;
}

QChar CharOfByte(int byte) {
    const QString s = DecodeWindows1252(QByteArray(1, static_cast<char>(byte)));
    return s.isEmpty() ? QChar(u'?') : s[0];
}

// Empty when the position already stands on a brace or backslash. Line breaks of the source stay
// in the run, so the caller has to drop them.
QStringView Lexer::TakePlain() {
    const qsizetype from = m_pos;
    m_pos = FindFirstOf<u'\\', u'{', u'}'>(m_src, m_pos);
    return m_src.mid(from, m_pos - from);
}

Token Lexer::Next() {
    Token t;
    const qsizetype n = m_src.size();
    if (m_pos >= n)
        return t;
    t.start = m_pos;
    const QChar c = m_src[m_pos];
    if (c == u'{') {
        t.kind = Token::GroupOpen;
        t.end = ++m_pos;
        return t;
    }
    if (c == u'}') {
        t.kind = Token::GroupClose;
        t.end = ++m_pos;
        return t;
    }
    if (c != u'\\') {
        t.kind = Token::Char;
        t.ch = c;
        t.end = ++m_pos;
        return t;
    }
    // A backslash.
    ++m_pos;
    if (m_pos >= n) { // a lone backslash at the end: nothing
        t.kind = Token::End;
        t.end = m_pos;
        return t;
    }
    const QChar d = m_src[m_pos];
    if (IsAsciiLetter(d)) {
        const qsizetype wordStart = m_pos;
        while (m_pos < n && IsAsciiLetter(m_src[m_pos]))
            ++m_pos;
        t.kind = Token::Word;
        t.word = m_src.mid(wordStart, m_pos - wordStart);
        bool negative = false;
        // The minus belongs to the word only when a digit follows: \b-1 has the parameter -1, but
        // \b-x is the word b and then the text "-x".
        if (m_pos + 1 < n && m_src[m_pos] == u'-' && IsDigit(m_src[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        if (m_pos < n && IsDigit(m_src[m_pos])) {
            t.hasParam = true;
            long long value = 0;
            qsizetype digits = 0;
            while (m_pos < n && IsDigit(m_src[m_pos])) {
                // Ten digits fit a long long easily, so 3000000000 is read exactly and brought
                // down to 2147483647 by the clamp below; an eleventh digit sets that value
                // outright, so the sum can't overflow.
                if (digits++ < kMaxParamDigits)
                    value = value * 10 + (m_src[m_pos].unicode() - u'0');
                else
                    value = std::numeric_limits<int>::max(); // a runaway number saturates
                ++m_pos;
            }
            if (negative)
                value = -value;
            value = std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max());
            t.param = static_cast<int>(value);
        }
        // Just one blank is taken; a second one is text.
        if (m_pos < n && m_src[m_pos] == u' ')
            ++m_pos; // the delimiting blank belongs to the word
        t.end = m_pos;
        return t;
    }
    if (d == u'\'') {
        ++m_pos;
        const int hi = m_pos < n ? hexValue(m_src[m_pos]) : -1;
        const int lo = m_pos + 1 < n ? hexValue(m_src[m_pos + 1]) : -1;
        // Both digits are needed: \'e9 gives 14 * 16 + 9 = 233.
        if (hi >= 0 && lo >= 0) {
            t.kind = Token::HexByte;
            t.byte = hi * 16 + lo;
            m_pos += 2;
        } else {
            // A cut escape: skip what hex digits there are and read on.
            t.kind = Token::Symbol;
            t.ch = u'\'';
            // The start is the backslash, so the bound of 4 allows two digits at most. In \'4g the
            // 4 is dropped and the g is read next as text.
            while (m_pos < n && hexValue(m_src[m_pos]) >= 0 && m_pos - t.start < 4)
                ++m_pos;
        }
        t.end = m_pos;
        return t;
    }
    // Any other character after a backslash, an escaped brace or a line break included; its
    // meaning is left to the caller.
    t.kind = Token::Symbol;
    t.ch = d;
    t.end = ++m_pos;
    return t;
}

QStringView Lexer::TakeRaw(qsizetype n) {
    // A negative count takes nothing and one past the end takes what is left, so a false \bin
    // length can't move the position outside the source.
    n = std::clamp<qsizetype>(n, 0, m_src.size() - m_pos);
    const QStringView raw = m_src.mid(m_pos, n);
    m_pos += n;
    return raw;
}

} // namespace veld::rtf
