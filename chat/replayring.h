#pragma once
// The recent lines of a chat room: a ring of 100 lines, and the replay file
// Replay.DAT that the last of them are written to, so that a room opened later
// shows them again. One file for all rooms: whichever room saves last decides
// what it holds.
//
// Replay.DAT: one record a line, CR LF ended: "prefix","message". Inside a field
// CR, LF and the double quote are the words <VBCR>, <VBLF> and <PAREN>; the
// message's RTF is written unchanged otherwise.

#include <QByteArray>
#include <QString>
#include <array>
#include <unordered_map>
#include <vector>

namespace veld::chat {

// A line as the ring keeps it: as given. The escape words are put in when the
// file's text is made (on the writer's thread, not the window's); since lines
// read from the file are escaped already and escaping them again changes
// nothing, the file holds exactly what escaping each line on entry would give.
struct ReplayLine {
    QString sName; // the speaker prefix as shown ("Kara: ")
    QString sMsg;  // the line's RTF as shown
    // Tells this entry from every other line stored in any ring of the program
    // (0 for none): a line stored again, even with the same text, gets a new one.
    quint64 nSerial = 0;
};

// Puts the three escape words in place of CR, LF and the double quote.
QString EscapeReplayField(QString text);
// Turns the escape words back into their characters.
QString UnescapeReplayField(QString text);

// How many lines a room replays and writes: the setting bounded to the ring.
int ClampReplayXLines(int nReplayXLines);

// How long after a line enters the ring the file is rewritten at the latest:
// the history on disk never lags the room by more, and a burst of lines costs
// one save.
inline constexpr int kReplaySaveDelayMs = 1000;

class ReplayRing {
public:
    static constexpr int kSize = 100;

    // Stores the line at the next position. True when bNoSave is clear: the
    // file lacks the line, a save is due.
    bool AddLineToReplay(const QString& sName, const QString& sMsg, bool bNoSave);

    int Next() const { return m_nReplayNext; }
    const ReplayLine& At(int position) const { return m_aReplay.at(position); }

    // The last xLines positions, oldest first, without those blank once escaped.
    std::vector<ReplayLine> LastLines(int xLines) const;

    // The file's text for these lines (LastLines), escaped.
    static QString FileText(const std::vector<ReplayLine>& lines);
    // One line's record of the file, as its text holds it.
    static QString RecordText(const ReplayLine& line);
    // Rewrites the file with LastLines(xLines); false when it cannot be written.
    bool Save(const QString& path, int xLines) const;
    // Reads every record of the file into the ring (no save is due while
    // loading). A record that cannot be read raises an error; the records
    // before it stay in the ring. A missing file reads as none.
    void Load(const QString& path);

private:
    std::array<ReplayLine, kSize + 1> m_aReplay; // position 100 is never written
    int m_nReplayNext = 0;
};

// The file's bytes for the lines of successive saves. A line is written at
// several saves in a row (each save rewrites the last lines whole), so the
// record of each line is kept as its bytes from the save that first wrote it,
// found again by the line's serial; records of lines no longer written are
// dropped. Not for two threads at once: the replay writer's thread alone uses it.
class ReplayRecords {
public:
    // FileText(lines) as UTF-8.
    QByteArray FileBytes(const std::vector<ReplayLine>& lines);

private:
    std::unordered_map<quint64, QByteArray> m_bytes; // the last save's lines
};

} // namespace veld::chat
