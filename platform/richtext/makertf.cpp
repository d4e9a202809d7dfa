#include "platform/richtext/makertf.h"

#include "platform/colors.h"
#include "platform/richtext/rtfwriter.h"

#include <QTextCursor>
#include <QTextDocument>

namespace TeskUtility {

QString MakeRTF(const QString& text, long color, const QFont& font, bool) {
    QTextDocument doc;
    doc.setDefaultFont(font);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(veld::ColorFromNumber(color));
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QTextCursor(&doc).insertText(plain, format);
    QString rtf = veld::rtf::WriteRtf(doc);
    rtf.insert(rtf.size() - 1, QStringLiteral("\\par\r\n"));
    return rtf;
}

} // namespace TeskUtility
