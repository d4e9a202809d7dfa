#include "platform/richtext/makertf.h"

#include "platform/colors.h"
#include "platform/richtext/rtfwriter.h"

namespace TeskUtility {

QString MakeRTF(const QString& text, long color, const QFont& font, bool) {
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(veld::ColorFromNumber(color));
    return MakeRTF(text, format, font);
}

QString MakeRTF(const QString& text, const QTextCharFormat& format, const QFont& font) {
    // Written as a document holding the text in that format would be, without
    // making the document (a chat line's prefix is made for the log each time).
    QString plain = text;
    if (plain.contains(u'\r'))
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QString rtf = veld::rtf::WriteTextRtf(plain, format, font);
    rtf.insert(rtf.size() - 1, QStringLiteral("\\par\r\n"));
    return rtf;
}

} // namespace TeskUtility
