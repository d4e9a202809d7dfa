/*
 * Cuts or breaks long texts before they reach the bench's widgets.
 */
#include "runbench/answertext.h"

#include <QStringList>

namespace runbench {

QString Shortened(const QString& text, qsizetype length) {
    if (text.size() <= length)
        return text;
    return text.left(length) + QStringLiteral("…");
}

QString LabelText(const QString& text) {
    constexpr qsizetype kLongestRun = 64;
    QString out;
    qsizetype run = 0;
    for (const QChar c : Shortened(text, kLabelLength)) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > kLongestRun) {
            // The break goes in before the 65th character, which itself starts the next run, hence
            // 1. A solid text of 240 characters gets breaks before characters 65, 129 and 193.
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

QString BoxLines(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / kBoxLineLength + 1);
    qsizetype lineLength = 0;
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r') {
            lineLength = 0;
        } else if (lineLength == kBoxLineLength) {
            // Broken only when a further character follows: 256 characters stay one line, and 600
            // become 256, 256 and 88.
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
