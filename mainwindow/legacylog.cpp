/*
 * Builds a rich-text document from a plain log in two steps: Body joins the decoded lines, and
 * Document wraps the result in a fixed header and ending.
 */
#include "mainwindow/legacylog.h"

#include "platform/textfile.h"

#include <algorithm>
#include <cmath>

namespace veld::LegacyLog {

QString Body(const QByteArray& bytes, const std::function<bool(int percent)>& onLine) {
    QString body;
    const qsizetype length = bytes.size();
    qsizetype position = 0;
    while (position < length) {
        qsizetype end = bytes.indexOf('\n', position);
        const qsizetype next = end < 0 ? length : end + 1;
        if (end < 0)
            end = length;
        QByteArray raw = bytes.mid(position, end - position);
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = DecodeText(raw);
        if (line.contains(u':'))
            body += QStringLiteral(" \\par ");
        body += line;
        position = next;
        if (onLine) {
            // Whole blocks only: at position 300 of 1000, 300 / 128 * 128 is 256, reported as 26.
            // The end, 1000, counts as 896 and gives 90, so a short file may finish below 100.
            const double read = static_cast<double>(position / 128 * 128);
            const int percent = static_cast<int>(std::lround(read / length * 100.0));
            if (!onLine(percent))
                break;
        }
    }
    return body;
}

QString Document(const QString& body) {
    return QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans "
                          "Serif;}{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fswiss MS Sans "
                          "Serif;}}") +
           QStringLiteral("{\\colortbl\\red0\\green0\\blue0;}") +
           QStringLiteral("\\deflang1033\\pard\\plain\\f2\\fs17 ") + body +
           QStringLiteral("\\par }");
}

QString ProposedRtfName(const QString& logFileName) {
    // "Session.log" gives "Session.RTF". The max keeps the count from going negative, for which
    // left returns the whole name: "ab" gives "RTF", not "abRTF".
    return logFileName.left(std::max<qsizetype>(0, logFileName.size() - 3)) + QStringLiteral("RTF");
}

} // namespace veld::LegacyLog
