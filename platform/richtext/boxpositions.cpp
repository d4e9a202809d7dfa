/*
 * Maps positions between a QTextDocument and its text with two-character line breaks, by walking
 * the blocks and counting the breaks passed. With blocks "ab" and "cd", the "c" is at 3 in the
 * document and at 4 in the box text. Going back, box positions 2 and 3 both give 2, the break.
 */
#include "platform/richtext/boxpositions.h"

#include <QTextBlock>
#include <QTextDocument>

namespace veld::rtf {

QString BoxText(const QTextDocument& doc) {
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin())
            out += QStringLiteral("\r\n");
        QString text = b.text();
        text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
        out += text;
    }
    return out;
}

int BoxLength(const QTextDocument& doc) {
    // characterCount includes the end of the last block, which BoxText does not write; an empty
    // document gives 0.
    return DocToBox(doc, doc.characterCount() - 1);
}

int DocToBox(const QTextDocument& doc, int docPos) {
    docPos = std::clamp(docPos, 0, std::max(doc.characterCount() - 1, 0));
    int extra = 0; // one more character per break passed
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        const int offset = docPos - b.position();
        // The position just after a block's text is its break and still belongs to that block, so
        // the break adds nothing yet.
        if (offset <= text.size()) {
            for (int i = 0; i < offset; ++i)
                if (text[i] == QChar::LineSeparator)
                    ++extra;
            return docPos + extra;
        }
        extra += static_cast<int>(text.count(QChar::LineSeparator)) + 1;
    }
    return docPos + extra;
}

int BoxToDoc(const QTextDocument& doc, int boxPos) {
    if (boxPos <= 0)
        return 0;
    int box = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        for (int i = 0; i < text.size(); ++i) {
            const int width = text[i] == QChar::LineSeparator ? 2 : 1;
            if (boxPos < box + width)
                return b.position() + i; // inside a CR LF pair: the break itself
            box += width;
        }
        // The last block has no break to step over, so a position beyond its text gives the end.
        if (boxPos < box + 2 || !b.next().isValid())
            return b.position() + static_cast<int>(text.size()); // the break (or the end)
        box += 2;
    }
    return std::max(doc.characterCount() - 1, 0);
}

} // namespace veld::rtf
