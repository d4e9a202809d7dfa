#pragma once
// The visible text of RTF source with where each character stands in the
// source: lets code that edits RTF source by its words (the emote conversion)
// touch only text and never control words, tables or picture data.

#include <QString>
#include <QStringView>
#include <vector>

namespace veld::rtf {

struct VisibleChar {
    QChar ch;        // the character shown; a break or tab shows as '\n' or '\t'
    qsizetype start; // its source text: [start, end)
    qsizetype end;
    bool isText; // false for breaks and tabs made by control words
};

std::vector<VisibleChar> VisibleText(QStringView rtf);
// The same into `out` (its room kept for the next call).
void VisibleText(QStringView rtf, std::vector<VisibleChar>& out);

} // namespace veld::rtf
