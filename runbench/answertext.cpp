#include "runbench/answertext.h"

#include <QStringList>

namespace runbench {

QString Shortened(const QString& text) {
    if (text.size() <= kShownLength)
        return text;
    return text.left(kShownLength) + QStringLiteral("…");
}

QString BoxLines(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / kBoxLineLength + 1);
    qsizetype lineLength = 0;
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r') {
            lineLength = 0;
        } else if (lineLength == kBoxLineLength) {
            out += u'\n';
            lineLength = 1;
        } else {
            ++lineLength;
        }
        out += c;
    }
    return out;
}

} // namespace runbench
