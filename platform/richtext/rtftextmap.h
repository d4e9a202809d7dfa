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
    // How the reading stands right after it: no control word read since the
    // last group opened (a destination word may still come), a \* waiting.
    bool groupFresh = false;
    bool starred = false;
};

std::vector<VisibleChar> VisibleText(QStringView rtf);
// The same into `out` (its room kept for the next call).
void VisibleText(QStringView rtf, std::vector<VisibleChar>& out);

// Putting a replacement in place of shown characters without reading the whole
// text again: the map of the new text is the old one around the replacement's
// own, when the replacement reads the same wherever it stands and leaves the
// reading as it found it.
struct SpliceText {
    enum class Kind { Other, Plain, Group };
    Kind kind = Kind::Other;        // Plain: no backslash or brace; Group: one whole group
    bool freshAfter = false;        // Group: no control word after its last group opened
    bool takenIn = false;           // its first character may be read as part of a word before it
    std::vector<VisibleChar> shown; // its own shown characters, from 0
};
SpliceText PrepareSplice(QStringView replacement);

// Whether the replacement put in place of the shown characters
// visible[first, first + count) of rtf leaves the reading of everything else as
// it was (false whenever that is not sure).
bool CanSplice(QStringView rtf, const std::vector<VisibleChar>& visible, qsizetype first,
               qsizetype count, const SpliceText& replacement);
// Appends the replacement's shown characters as they read standing at source
// position `at` in place of visible characters starting with `replaced`.
void AppendSpliced(std::vector<VisibleChar>& out, const SpliceText& replacement, qsizetype at,
                   const VisibleChar& replaced);

} // namespace veld::rtf
