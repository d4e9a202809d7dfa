#pragma once
// Splits RTF source into its pieces: group braces, control words (with their
// bounded numeric parameter), control symbols, \'hh bytes and plain text. Both
// the reader and the emote conversion's text map walk RTF through it, so they
// agree on what is markup and what is text.

#include <QString>
#include <QStringView>

namespace veld::rtf {

inline bool IsAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
inline bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

struct Token {
    enum Kind { End, GroupOpen, GroupClose, Word, Symbol, HexByte, Char };
    Kind kind = End;
    qsizetype start = 0; // source position of the token's first character
    qsizetype end = 0;   // one past its last character (a word's delimiting blank included)
    QStringView word;    // Word: the letters
    bool hasParam = false;
    int param = 0; // Word: the parameter, clamped to the int range
    QChar ch;      // Symbol: the character after the backslash; Char: the character
    int byte = 0;  // HexByte: 0-255
};

class Lexer {
public:
    explicit Lexer(QStringView source, qsizetype from = 0) : m_src(source), m_pos(from) {}
    Token Next();
    qsizetype Position() const { return m_pos; }
    // Skips n raw characters after a \binN word (clamped to what is left); returns them.
    QStringView TakeRaw(qsizetype n);
    // The raw characters the \bin word just read carries: N of them, none
    // without N or with a negative one.
    QStringView TakeBinary(const Token& bin) { return TakeRaw(bin.hasParam ? bin.param : 0); }
    bool AtEnd() const { return m_pos >= m_src.size(); }
    // Skips plain characters up to the next backslash or brace; returns them.
    // (A picture's data is thousands of them: looked through eight at a time.)
    QStringView TakePlain();

private:
    QStringView m_src;
    qsizetype m_pos;
};

// Whether a control word is the literal one: the length first, known when compiled.
template <qsizetype N> inline bool IsWord(QStringView word, const char16_t (&literal)[N]) {
    return word.size() == N - 1 && word == QStringView(literal, N - 1);
}

// Destinations whose text is never shown (besides font/colour tables and pictures).
bool IsSkippedDestination(QStringView word);

// Windows-1252 character of one byte (the \'hh escape).
QChar CharOfByte(int byte);

} // namespace veld::rtf
