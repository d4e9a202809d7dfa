#pragma once
// Positions as the rich text box gives them: every line break (paragraph end or
// \line) counts as the two characters CR LF, so positions agree with the length
// of the box's Text. A QTextDocument counts a break as one character.

#include <QString>

class QTextDocument;

namespace veld::rtf {

// The plain text with CR LF for every line break (pictures as U+FFFC).
QString BoxText(const QTextDocument& doc);
int BoxLength(const QTextDocument& doc);
int DocToBox(const QTextDocument& doc, int docPos);
// A box position inside a CR LF pair maps to the break itself; beyond the end to the end.
int BoxToDoc(const QTextDocument& doc, int boxPos);

} // namespace veld::rtf
