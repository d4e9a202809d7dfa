/*
 * Turns script text into a flat list of tokens in one pass from left to right. Run calls Next
 * until the position reaches the end. Next looks at the characters there and either skips them
 * (blanks, comments, line ends inside parentheses) or hands them to the reader that pushes their
 * token. The readers share the position, the line count and the parenthesis depth, so each must
 * leave the position just past what it used. An error is raised at once, and no partial list comes
 * back.
 */
#include "platform/interpreter/tesklexer.h"

#include "platform/interpreter/teskscripterror.h"

#include <cmath>

namespace tesk {

namespace {

const QString kCrLfMark = QStringLiteral("<CRLF>");
const QString kParenMark = QStringLiteral("<PAREN>");

class Lexer {
public:
    explicit Lexer(const QString& s) : m_s(s) {}

    std::vector<Token> Run() {
        // This ends because each Next either moves the position forward or raises.
        while (m_pos < m_s.size())
            Next();
        Push(Token::End);
        return std::move(m_tokens);
    }

private:
    [[noreturn]] void Fail(const QString& what) const {
        Raise(kErrSyntax, QStringLiteral("Syntax error in line %1: %2").arg(m_line).arg(what));
    }

    bool At(const QString& mark) const { return QStringView(m_s).mid(m_pos).startsWith(mark); }
    // Past the end this gives a null character, which is no digit, letter, quote or line end, so
    // the scanning loops stop there without a bounds check of their own.
    QChar Peek(qsizetype ahead = 0) const {
        return m_pos + ahead < m_s.size() ? m_s[m_pos + ahead] : QChar();
    }

    void Push(Token::Kind kind, QString text = {}, double number = 0) {
        m_tokens.push_back(Token{kind, std::move(text), number, m_tokenLine});
    }

    // A line end (CR LF, CR, LF or the mark) is consumed; true when one was there.
    bool LineBreak() {
        if (Peek() == u'\r') {
            // CR LF is taken as a pair, or it would count as two lines and give two Newline
            // tokens.
            m_pos += Peek(1) == u'\n' ? 2 : 1;
        } else if (Peek() == u'\n') {
            ++m_pos;
        } else if (At(kCrLfMark)) {
            m_pos += kCrLfMark.size();
        } else {
            return false;
        }
        ++m_line;
        return true;
    }

    void Next() {
        m_tokenLine = m_line;
        const QChar c = Peek();
        if (c == u' ' || c == u'\t' || c == u'\f' || c == u'\v' || c == QChar(0xA0)) {
            ++m_pos;
            return;
        }
        if (LineBreak()) {
            // Inside parentheses a line end only counts, so an argument list may span lines.
            if (m_depth == 0)
                Push(Token::Newline);
            return;
        }
        if (c == u'\'') {
            // The line end itself is left for the following Next, so a statement before a comment
            // still gets its Newline.
            while (m_pos < m_s.size() && Peek() != u'\r' && Peek() != u'\n' && !At(kCrLfMark))
                ++m_pos;
            return;
        }
        if (c == u'"') {
            ++m_pos;
            PlainText();
            return;
        }
        // Both marks begin with "<", so they must be tried before Symbol, which would read that as
        // an operator.
        if (At(kParenMark)) {
            m_pos += kParenMark.size();
            MarkedText();
            return;
        }
        if (c == u'[') {
            qsizetype close = m_pos + 1;
            while (close < m_s.size() && m_s[close] != u']' && m_s[close] != u'\r' &&
                   m_s[close] != u'\n')
                ++close;
            if (close >= m_s.size() || m_s[close] != u']')
                Fail(QStringLiteral("a name in brackets is not closed"));
            Push(Token::BracketName, m_s.mid(m_pos, close - m_pos + 1));
            m_pos = close + 1;
            return;
        }
        if (c.isDigit()) {
            NumberToken();
            return;
        }
        if (c.isLetter() || c == u'_') {
            const qsizetype start = m_pos;
            while (Peek().isLetterOrNumber() || Peek() == u'_')
                ++m_pos;
            // Must come before the Push, which cuts the name at the position this may move.
            MinionId();
            Push(Token::Identifier, m_s.mid(start, m_pos - start));
            return;
        }
        Symbol(c);
    }

    // A character id with its minus sign (a minion's), written before the "(" of an
    // event call or header: "Event_ReceivedIM-7(" names the function Event_ReceivedIM-7.
    // Only "-", digits and "(" right after a name count: that is no other valid script.
    void MinionId() {
        if (Peek() != u'-' || !Peek(1).isDigit())
            return;
        qsizetype end = m_pos + 1;
        while (end < m_s.size() && m_s[end].isDigit())
            ++end;
        if (end < m_s.size() && m_s[end] == u'(')
            m_pos = end;
    }

    void Symbol(QChar c) {
        // Pairs are tried before single characters, or "<=" would become "<" and "=".
        static const QString twoChar[] = {QStringLiteral("=="), QStringLiteral("!="),
                                          QStringLiteral("<>"), QStringLiteral("<="),
                                          QStringLiteral(">=")};
        for (const QString& op : twoChar) {
            if (At(op)) {
                m_pos += 2;
                Push(Token::Operator, op);
                return;
            }
        }
        ++m_pos;
        switch (c.unicode()) {
        case u'+':
        case u'-':
        case u'*':
        case u'/':
        case u'<':
        case u'>':
        case u'=':
            Push(Token::Operator, QString(c));
            return;
        case u':':
        case u';':
            Push(Token::Separator, QString(c));
            return;
        case u',':
            Push(Token::Comma, QString(c));
            return;
        case u'.':
            Push(Token::Dot, QString(c));
            return;
        case u'(':
            ++m_depth;
            Push(Token::LParen, QString(c));
            return;
        case u')':
            // An unmatched ")" must not take the depth below zero: Next tests for exactly 0, so
            // later line ends would give no Newline.
            if (m_depth > 0)
                --m_depth;
            Push(Token::RParen, QString(c));
            return;
        default:
            Fail(QStringLiteral("unexpected character '%1'").arg(c));
        }
    }

    void NumberToken() {
        const qsizetype start = m_pos;
        while (Peek().isDigit())
            ++m_pos;
        // A dot belongs to the number only with a digit after it: "1.5" is one token, while "1.x"
        // gives 1, a Dot and x.
        if (Peek() == u'.' && Peek(1).isDigit()) {
            ++m_pos;
            while (Peek().isDigit())
                ++m_pos;
        }
        // The exponent needs a digit too, so "2e" is the number 2 and the name e. In "1e-3" the
        // two characters skipped are "e-", in "1e35" they are "e3"; the loop takes the rest.
        if ((Peek() == u'e' || Peek() == u'E') &&
            (Peek(1).isDigit() || ((Peek(1) == u'+' || Peek(1) == u'-') && Peek(2).isDigit()))) {
            m_pos += 2;
            while (Peek().isDigit())
                ++m_pos;
        }
        const QString text = m_s.mid(start, m_pos - start);
        bool ok = false;
        const double n = text.toDouble(&ok);
        if (!ok || !std::isfinite(n))
            Fail(QStringLiteral("the number %1 is out of range").arg(text));
        Push(Token::Number, text, n);
    }

    void CountLines(QStringView piece) {
        for (qsizetype i = 0; i < piece.size(); ++i) {
            // A CR followed by LF is left for the LF to count.
            if (piece[i] == u'\n' ||
                (piece[i] == u'\r' && (i + 1 >= piece.size() || piece[i + 1] != u'\n')))
                ++m_line;
        }
    }

    // A text opened by a double quote: verbatim, "" is one quote, marks stay as written.
    void PlainText() {
        QString text;
        while (true) {
            const qsizetype quote = m_s.indexOf(u'"', m_pos);
            if (quote < 0)
                Fail(QStringLiteral("a text is not closed"));
            CountLines(QStringView(m_s).mid(m_pos, quote - m_pos));
            text += QStringView(m_s).mid(m_pos, quote - m_pos);
            m_pos = quote + 1;
            // A second quote right after the first continues the text: "a""b" is read as the
            // pieces a and b with one quote between them.
            if (Peek() != u'"')
                break;
            text += u'"';
            ++m_pos;
        }
        Push(Token::Text, text);
    }

    // A text opened by the quote mark: the marks count as the characters they stand for.
    void MarkedText() {
        QString text;
        while (true) {
            if (m_pos >= m_s.size())
                Fail(QStringLiteral("a text is not closed"));
            if (At(kCrLfMark)) {
                text += QStringLiteral("\r\n");
                m_pos += kCrLfMark.size();
                ++m_line;
                continue;
            }
            const bool mark = At(kParenMark);
            // Mark and plain quote are interchangeable here: two in a row, in whatever mix, are
            // one quote in the text, and a single one closes it.
            if (mark || Peek() == u'"') {
                m_pos += mark ? kParenMark.size() : 1;
                if (At(kParenMark)) {
                    m_pos += kParenMark.size();
                } else if (Peek() == u'"') {
                    ++m_pos;
                } else {
                    break;
                }
                text += u'"';
                continue;
            }
            // Characters are taken one at a time, so the CR of a CR LF is not counted; its LF is,
            // on the next round.
            if (Peek() == u'\n' || (Peek() == u'\r' && Peek(1) != u'\n'))
                ++m_line;
            text += Peek();
            ++m_pos;
        }
        Push(Token::Text, text);
    }

    // Only a reference: the script must outlive the Lexer, as it does in Tokenize.
    const QString& m_s;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_tokenLine = 1;
    int m_depth = 0;
    std::vector<Token> m_tokens;
};

} // namespace

std::vector<Token> Tokenize(const QString& script) {
    // An empty script gives just the End token.
    return Lexer(script).Run();
}

} // namespace tesk
