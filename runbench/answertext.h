#pragma once
// How the bench shows an answer: a label or a step line holds its start, cut
// with "…", and the answer box holds all of it in lines short enough to lay out
// at once, so that no answer the interpreter allows holds the window up.

#include <QString>

namespace runbench {

// The most characters a label or a step line shows of a text.
inline constexpr qsizetype kShownLength = 500;
// The longest line the answer box is given.
inline constexpr qsizetype kBoxLineLength = 256;

// The text itself when it is short enough, else its start followed by "…".
QString Shortened(const QString& text);

// The text with every line longer than kBoxLineLength broken into lines of that length.
QString BoxLines(const QString& text);

} // namespace runbench
