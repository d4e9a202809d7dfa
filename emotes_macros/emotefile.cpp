/*
 * Turns the text of the emote file into records of three fields and back, and lays a record out
 * for the list.
 */
#include "emotes_macros/emotefile.h"

#include "platform/textfile.h"

namespace veld::emotes {

std::vector<EmoteEntry> ReadEmoteEntries(const QString& text) {
    std::vector<EmoteEntry> out;
    ItemReader reader(text);
    while (!reader.AtEnd()) {
        EmoteEntry entry;
        // The three reads follow the order in which WriteEmoteEntries writes the fields; a swap
        // here would exchange them on each load.
        entry.sSearch = reader.Next();
        entry.sReplace = reader.Next();
        entry.sComment = reader.Next();
        if (!entry.IsEmpty())
            out.push_back(std::move(entry));
    }
    return out;
}

QString WriteEmoteEntries(const std::vector<EmoteEntry>& entries) {
    QString out;
    for (const EmoteEntry& e : entries)
        out += WriteQuotedItems({e.sSearch, e.sReplace, e.sComment}) + QStringLiteral("\r\n");
    return out;
}

QString FormatForDisp(const QString& sSearch, const QString& sReplace, const QString& sComment) {
    return sComment.leftJustified(kListColumn) + sSearch.leftJustified(kListColumn) +
           sReplace.leftJustified(kListColumn);
}

} // namespace veld::emotes
