#pragma once
// TeskUtility.MakeRTF: a text as rich text in one font and colour.

#include <QFont>
#include <QString>
#include <QTextCharFormat>

namespace TeskUtility {

// The whole text in that font and colour number (R + 256*G + 65536*B); CR LF or
// LF in the text become paragraphs. The result ends its line (a final \par), so
// lines appended one after another stand on lines of their own. The last flag
// is accepted for the callers' sake and changes nothing.
QString MakeRTF(const QString& text, long color, const QFont& font, bool flag = false);
// The same with the format of that font and colour already made.
QString MakeRTF(const QString& text, const QTextCharFormat& format, const QFont& font);

} // namespace TeskUtility
