#pragma once
// Our RTF writer: a QTextDocument (or a range of it) as RTF source, plain
// ASCII (\uN for the rest), with its own font and colour tables. Pictures go
// out with the bytes they came in with.

#include <QFont>
#include <QString>
#include <QTextCharFormat>

class QTextDocument;

namespace veld::rtf {

// The document's characters from..to (document positions; to < 0: the end).
QString WriteRtf(const QTextDocument& doc, int from = 0, int to = -1);

// The whole document, for SetDocumentRtf to read back as it was: a document
// that ends in an empty paragraph also gets the final \par that SetDocumentRtf
// takes for the document's own end, so the empty paragraph is kept.
QString WriteDocumentRtf(const QTextDocument& doc);

// What WriteRtf gives for a document whose default font is `defaultFont`
// holding just `text` inserted in `format` (each line break, paragraph
// separator or frame mark a paragraph end), without making the document.
QString WriteTextRtf(const QString& text, const QTextCharFormat& format, const QFont& defaultFont);

} // namespace veld::rtf
