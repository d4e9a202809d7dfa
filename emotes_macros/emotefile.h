#pragma once
// Emotes.ini as the emote editor sees it: records of search text, replacement
// (or emote file name) and comment, read and written in the file's own order,
// and the editor's fixed-width list line for one record.

#include <QString>
#include <vector>

namespace veld::emotes {

struct EmoteEntry {
    QString sSearch;
    QString sReplace;
    QString sComment;
    bool IsEmpty() const {
        return sSearch.trimmed().isEmpty() && sReplace.trimmed().isEmpty() &&
               sComment.trimmed().isEmpty();
    }
};

// The editor's slots: 0 to 100.
constexpr int kEmoteSlots = 101;
// Each text of a list line stands in a column this wide.
constexpr int kListColumn = 25;

// The records of the file's text, deleted ones (three empty fields) skipped.
// A record cut short by the end of the text is kept with its missing fields
// empty, so nothing typed is lost.
std::vector<EmoteEntry> ReadEmoteEntries(const QString& text);

// One record a line, each field quoted, CR LF after each. A double quote typed
// into a field would end it early; it is written as a single quote.
QString WriteEmoteEntries(const std::vector<EmoteEntry>& entries);

// The list line: comment, search text and replacement, each padded with
// blanks to the column width (a longer text is shown whole).
QString FormatForDisp(const QString& sSearch, const QString& sReplace, const QString& sComment);

} // namespace veld::emotes

namespace GlobalFunctions {
// Reads the emote table again, announces it in every open chat room (as that
// room's talking character) and refills each room's emote panel.
void ReloadEmotes();
} // namespace GlobalFunctions
