#pragma once
// The emote table: short codes typed in chat and what they turn into (a text
// or a picture), read from Emotes.ini and the emote files of Graphics/Emotes/.
// ConvertEmotes replaces whole-word codes in the text of rich text (never in
// its control words or picture data) and then expands the tokens [RANDOM n],
// [NEWLINE], [TAB] and [NAME].

#include "platform/richtext/rtftextmap.h"

#include <QString>
#include <memory>
#include <vector>

class clsEmotes {
public:
    // Loads the table from appPath/Emotes.ini and the files of emotesPath (both end in "/").
    clsEmotes(QString appPath, QString emotesPath);

    QString Name() const { return QStringLiteral("clsEmotes"); }
    QString ConvertEmotes(const QString& sMsg) const;
    void LoadEmotes();
    long GetBracketCount(const QString& sMsg) const;

    void MoveFirstEmote() { m_nEmoteIndex = 1; }
    long GetEmoteIndex() const { return m_nEmoteIndex; }
    bool EmoteEOF() const { return m_nEmoteIndex < 1 || m_nEmoteIndex > Count(); }
    long Count() const { return static_cast<long>(m_sEmotes.size()); }
    void MoveNextEmote() { ++m_nEmoteIndex; }
    QString GetEmoteText() const;
    QString GetEmoteGraphic() const;
    QString GetEmoteName() const;

    QString GetItemEmoteText(long nInd) const;
    QString GetItemEmoteGraphic(long nInd) const;
    QString GetItemEmoteFileName(long nInd) const;
    QString GetItemEmoteName(long nInd) const;

    // A converted text grows no larger than this: a flood of codes from a peer
    // cannot turn into gigabytes of pictures. Codes beyond it stay as typed.
    static constexpr qsizetype kMaxConvertedChars = 4 * 1024 * 1024;

private:
    struct Row {
        QString search;                       // as read, not trimmed
        QString replacement;                  // what ConvertEmotes inserts
        QString comment;                      // the emote's name in lists
        QString fileField;                    // the second field as read
        QString foldedSearch;                 // search, each character case-folded
        bool replacementEndsInLetter = false; // its shown text does
        veld::rtf::SpliceText splice;         // how the replacement reads where it stands
    };
    QString replacementFor(const QString& fileField) const;
    QString pictureGroupOf(const QString& fileText) const;
    QString emotePass(const QString& text) const;
    QString tokenPass(QString text) const;
    QString itemField(long nInd, QString Row::*field, const char* member) const;

    std::vector<Row> m_sEmotes;
    long m_nEmoteIndex = 0;
    QString m_appPath;
    QString m_emotesPath;
};

// The program's one emote table, created (and loaded) by start-up.
extern std::unique_ptr<clsEmotes> g_oEmotes;
void CreateGlobalEmotes(const QString& appPath, const QString& emotesPath);
