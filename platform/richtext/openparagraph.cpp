/*
 * Appends an empty block unless the last one is already empty (length 1, just its separator), so
 * repeated calls add nothing.
 */
#include "platform/richtext/openparagraph.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace veld::rtf {

void EndOpenParagraph(QTextDocument& doc) {
    if (doc.lastBlock().length() <= 1)
        return;
    QTextCursor end(&doc);
    end.setPosition(doc.characterCount() - 1);
    end.insertBlock();
}

} // namespace veld::rtf
