#pragma once
// A conversation's lines each end their paragraph. A peer's line whose rich
// text leaves its paragraph open is ended after it: the next line would run on
// in the same paragraph, which is laid out whole again for every line added to
// it, so that each line would cost as much as the conversation already holds.

class QTextDocument;

namespace veld::rtf {

// Ends the document's last paragraph when it holds text.
void EndOpenParagraph(QTextDocument& doc);

} // namespace veld::rtf
