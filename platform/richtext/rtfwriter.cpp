/*
 * Turns a stretch of a text document, or a plain string in one format, into RTF source. Both
 * routes first cut their input into pieces and resolve the look of each text or picture piece,
 * which fills the font and colour tables as a side effect. Only then is the source composed,
 * tables first and body after, because the body refers to table entries by number. A look resolved
 * after composing would point at an entry missing from the output.
 */
#include "platform/richtext/rtfwriter.h"

#include "platform/richtext/rtfpicture.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <optional>
#include <vector>

namespace veld::rtf {

namespace {

// The character formatting the body can express, comparable so that control words are written only
// on a change. Sizes are in half points, so 24 is 12 pt. Paragraph ends carry a default Look that
// is not written.
struct Look {
    int font = 0;
    int halfPoints = 24;
    int color = 0; // 0: automatic
    bool bold = false, italic = false, underline = false, strike = false;
    bool operator==(const Look&) const = default;
};

// One piece of the range: characters of one format, or a paragraph end.
struct Piece {
    QString text;
    QTextCharFormat format;
    bool paragraphEnd = false;
};

// Serves one output: the tables only grow, so an index handed out by lookOf stays valid until
// Compose writes it. Write needs a document; Compose also works without one.
class Writer {
public:
    // doc: where pictures are found (none without it).
    Writer(const QFont& defaultFont, const QTextDocument* doc)
        : m_defaultFont(defaultFont), m_doc(doc) {
        // Entry 0 is the default family, matching \deff0 and the index lookOf gives to text that
        // names no family.
        m_fonts.push_back(defaultFont.family());
    }
    QString Write(int from, int to);
    // The RTF of these pieces, each with its look (lookOf).
    QString Compose(const std::vector<std::pair<Piece, Look>>& pieces);
    Look lookOf(const QTextCharFormat& f);

private:
    int fontIndex(const QString& family);
    int colorIndex(const QColor& c);
    void text(QString& out, const QString& s) const;
    void picture(QString& out, const QTextImageFormat& f) const;

    const QFont m_defaultFont;
    const QTextDocument* m_doc;
    std::vector<QString> m_fonts;
    std::vector<QColor> m_colors; // entries 1..n of the table
};

int Writer::fontIndex(const QString& family) {
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].compare(family, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    m_fonts.push_back(family);
    return static_cast<int>(m_fonts.size()) - 1;
}

// Returns a table index counted from 1, since 0 means automatic. rgb() ignores alpha, so colours
// that differ only in transparency share an entry.
int Writer::colorIndex(const QColor& c) {
    for (size_t i = 0; i < m_colors.size(); ++i)
        if (m_colors[i].rgb() == c.rgb())
            return static_cast<int>(i) + 1;
    m_colors.push_back(c);
    return static_cast<int>(m_colors.size());
}

Look Writer::lookOf(const QTextCharFormat& f) {
    Look look;
    const QStringList families = f.fontFamilies().toStringList();
    look.font = families.isEmpty() ? 0 : fontIndex(families.first());
    // A format without a point size takes the default font's. That is -1 for a font sized in
    // pixels, hence the fallback to 24 below. A size of 10.5 pt becomes 21.
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : m_defaultFont.pointSizeF();
    look.halfPoints = points > 0 ? qRound(points * 2) : 24;
    if (f.foreground().style() != Qt::NoBrush)
        look.color = colorIndex(f.foreground().color());
    look.bold = f.fontWeight() >= QFont::DemiBold;
    look.italic = f.fontItalic();
    look.underline = f.fontUnderline();
    look.strike = f.fontStrikeOut();
    return look;
}

// A control word and its number (written for every line of a conversation:
// without the cost of a format string).
void WordWithNumber(QString& out, QStringView word, int number) {
    out += word;
    out += QString::number(number);
}

void appendChar(QString& out, QChar c) {
    const char16_t u = c.unicode();
    if (u == u'\\' || u == u'{' || u == u'}') {
        out += u'\\';
        out += c;
    } else if (u == u'\t') {
        // The trailing space ends the control word and is not shown; without it a following "le"
        // would be read as \table.
        out += QStringLiteral("\\tab ");
    } else if (c == QChar::LineSeparator) {
        out += QStringLiteral("\\line ");
    } else if (u == 0x00A0) {
        out += QStringLiteral("\\~");
    } else if (u >= 0x20 && u < 0x80) {
        out += c;
    } else if (u >= 0x80) {
        out += QStringLiteral("\\u%1?").arg(static_cast<int>(static_cast<int16_t>(u)));
    } // other control characters are left out
}

void Writer::text(QString& out, const QString& s) const {
    for (const QChar c : s)
        appendChar(out, c);
}

// Prefers the encoded bytes kept in the format, so a PNG or JPEG goes out unchanged. Otherwise the
// document's image resource is encoded as PNG, and with no image either nothing is written.
void Writer::picture(QString& out, const QTextImageFormat& f) const {
    if (!m_doc)
        return;
    QByteArray bytes = f.property(kPictureBytesProperty).toByteArray();
    QString type = f.property(kPictureTypeProperty).toString();
    const QImage image =
        m_doc->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    if (bytes.isEmpty() || (type != u"png" && type != u"jpeg")) {
        if (image.isNull())
            return;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        type = QStringLiteral("png");
    }
    const int width = f.width() > 0 ? qRound(f.width()) : image.width();
    const int height = f.height() > 0 ? qRound(f.height()) : image.height();
    // picw and pich give the image's own size, the goal words the displayed size in twips, 15 to a
    // pixel at 96 dpi: 100 pixels become 1500.
    out += QStringLiteral("{\\pict\\%1blip\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5\r\n")
               .arg(type)
               .arg(image.width())
               .arg(image.height())
               .arg(width * 15)
               .arg(height * 15);
    const QByteArray hex = bytes.toHex();
    // Breaks the data into lines of 128 digits, 64 whole bytes each; 100 bytes give lines of 128
    // and 72 digits.
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out += QString::fromLatin1(hex.mid(i, 128));
        out += QStringLiteral("\r\n");
    }
    out += u'}';
}

// Writes the half-open range [from, to). The count includes the document's final paragraph
// separator, which docEnd leaves out; a negative or too large end means docEnd. An empty range
// still yields a complete RTF group with its tables.
QString Writer::Write(int from, int to) {
    const int docEnd = m_doc->characterCount() - 1;
    if (to < 0 || to > docEnd)
        to = docEnd;
    from = std::clamp(from, 0, std::max(to, 0));

    // Collect the pieces first: the tables must stand before the text.
    std::vector<std::pair<Piece, Look>> pieces;
    for (QTextBlock block = m_doc->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Clips the fragment to the range: one at 10 with length 5, for a range of 12 to 20,
            // gives positions 12 to 15, that is mid(2, 3).
            const int start = std::max(frag.position(), from);
            const int end = std::min(frag.position() + frag.length(), to);
            if (start >= end)
                continue;
            Piece piece;
            piece.text = frag.text().mid(start - frag.position(), end - start);
            piece.format = frag.charFormat();
            const Look look = lookOf(piece.format);
            pieces.emplace_back(std::move(piece), look);
        }
        // A block's length includes its separator, so a block at 6 with length 4 has it at 9. The
        // last block's separator lies at docEnd and is therefore never written.
        const int separator = block.position() + block.length() - 1;
        if (separator >= from && separator < to) {
            Piece piece;
            piece.paragraphEnd = true;
            pieces.emplace_back(std::move(piece), Look{});
        }
    }
    return Compose(pieces);
}

QString Writer::Compose(const std::vector<std::pair<Piece, Look>>& pieces) {
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        out += u"{\\f";
        out += QString::number(i);
        out += u"\\fnil\\fcharset0 ";
        text(out, m_fonts[i]);
        out += QStringLiteral(";}");
    }
    // The empty first entry is the automatic colour, which makes m_colors[0] number 1.
    out += QStringLiteral("}\r\n{\\colortbl ;");
    for (const QColor& c : m_colors) {
        WordWithNumber(out, u"\\red", c.red());
        WordWithNumber(out, u"\\green", c.green());
        WordWithNumber(out, u"\\blue", c.blue());
        out += u';';
    }
    out += QStringLiteral("}\r\n\\uc1\\pard");

    // Empty at first, so the first text piece writes its look even if it is the default one.
    // Paragraph ends and pictures leave it alone, as character formatting carries on past them.
    std::optional<Look> current;
    for (const auto& [piece, look] : pieces) {
        if (piece.paragraphEnd) {
            out += QStringLiteral("\\par\r\n");
            continue;
        }
        if (piece.format.isImageFormat()) {
            // Equal neighbouring pictures can share a fragment, with one placeholder character for
            // each picture.
            for (qsizetype i = 0; i < piece.text.size(); ++i)
                picture(out, piece.format.toImageFormat());
            continue;
        }
        // \plain clears the previous formatting, so only attributes that are on need a word. Bold
        // 12 pt text in the first colour starts with "\plain\f0\fs24\cf1\b ".
        if (current != look) {
            WordWithNumber(out, u"\\plain\\f", look.font);
            WordWithNumber(out, u"\\fs", look.halfPoints);
            WordWithNumber(out, u"\\cf", look.color);
            if (look.bold)
                out += QStringLiteral("\\b");
            if (look.italic)
                out += QStringLiteral("\\i");
            if (look.underline)
                out += QStringLiteral("\\ul");
            if (look.strike)
                out += QStringLiteral("\\strike");
            // Ends the last control word; without it the text "5" after \cf1 would read as \cf15.
            out += u' ';
            current = look;
        }
        text(out, piece.text);
    }
    out += u'}';
    return out;
}

} // namespace

QString WriteRtf(const QTextDocument& doc, int from, int to) {
    Writer writer(doc.defaultFont(), &doc);
    return writer.Write(from, to);
}

// Has no document to look pictures up in, so an image format yields no output here. Empty text
// gives just the tables and an empty body.
QString WriteTextRtf(const QString& text, const QTextCharFormat& format, const QFont& defaultFont) {
    Writer writer(defaultFont, nullptr);
    // Its font and colour enter the tables with the first text, as they would.
    std::optional<Look> look;
    std::vector<std::pair<Piece, Look>> pieces;
    // The characters a document's text cursor takes for the end of a paragraph.
    const auto endsParagraph = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator ||
               c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
    };
    // For "a\r\nb" this makes the piece "a", one paragraph end, then "b" from position 3.
    // Consecutive breaks give consecutive paragraph ends, so blank lines survive.
    for (qsizetype at = 0; at <= text.size();) {
        qsizetype end = at;
        while (end < text.size() && !endsParagraph(text[end]))
            ++end;
        if (end > at) {
            if (!look)
                look = writer.lookOf(format);
            pieces.emplace_back(Piece{text.mid(at, end - at), format}, *look);
        }
        if (end < text.size()) {
            Piece paragraphEnd;
            paragraphEnd.paragraphEnd = true;
            pieces.emplace_back(std::move(paragraphEnd), Look{});
            // A CR LF pair ends one paragraph.
            if (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
                ++end;
        }
        at = end + 1;
    }
    return writer.Compose(pieces);
}

QString WriteDocumentRtf(const QTextDocument& doc) {
    QString rtf = WriteRtf(doc);
    // A reader that takes the last \par as the document's own end would lose an empty last
    // paragraph, so it gets a \par of its own. It goes in just before the closing brace, which
    // Compose always writes last.
    if (doc.blockCount() > 1 && doc.lastBlock().length() == 1)
        rtf.insert(rtf.size() - 1, QStringLiteral("\\par\r\n"));
    return rtf;
}

} // namespace veld::rtf
