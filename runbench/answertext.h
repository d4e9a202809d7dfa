#pragma once
// How the bench shows an answer: a label or a step line holds its start, cut
// with "…", and the answer box holds all of it in lines short enough to lay out
// at once, so that no answer the interpreter allows holds the window up.

#include <QString>

namespace runbench {

// The most characters a step line shows of a text, and the answer label.
inline constexpr qsizetype kShownLength = 1000;
inline constexpr qsizetype kLabelLength = 240;
// The longest line the answer box is given.
inline constexpr qsizetype kBoxLineLength = 256;

// The text itself when it is short enough, else its start followed by "…".
QString Shortened(const QString& text, qsizetype length = kShownLength);

// The answer label's text: the start of the text (kLabelLength characters,
// then "…"), with a break opportunity (a zero-width space) in every run of 64
// characters without a blank, so the wrapping label keeps the window's width.
QString LabelText(const QString& text);

// The text with every line longer than kBoxLineLength broken into lines of that length.
QString BoxLines(const QString& text);

} // namespace runbench
