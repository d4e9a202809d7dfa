#pragma once
// The daily conversation log (Logs/yyyy-mm-dd_Veldmoran.VM2): what the rich
// text boxes show, appended as it is shown by every window of that day. Our
// layout: a header line, then one record a line: the time, a tab, and the
// appended piece as RTF without line breaks (RTF ignores them).

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace veld::ConversationLog {

inline constexpr QStringView kHeader = u"Veldmoran Conversation Log 1";

// One day's log file, open while a box writes to it. Every box that writes to
// the same file shares one Writer: records go to the file one at a time and
// whole, in the order they were shown. Each record is handed to the system as
// it is appended, so what was shown is in the file even if the program stops.
//
// A record that cannot be written (a full disk, a folder gone) is said once
// (an error log line and a box, after the line's turn), and a record cut short
// is cut back off the file, so the next one starts on its own line. Once
// records are written again, one notice in the log names those it lacks.
class Writer {
public:
    // The writer of that file, shared with the other boxes writing to it.
    static std::shared_ptr<Writer> For(const QString& path);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Appends one record (a header first in a new file), with any held before
    // it, in one write. False when it could not be written; the file is
    // opened again for the next record.
    bool Append(const QString& rtf);
    // A record that the next one follows at once (a line's speaker before the
    // line): written with it, or at the end of the event loop's turn.
    void Hold(const QString& rtf);

private:
    explicit Writer(QString path);
    static QByteArray Record(const QString& rtf);
    bool write(const QByteArray& record);
    // Opens the file for appending; the reason when it cannot.
    bool open(QString* why);
    void close();
    // Counts the write that failed for `why`; the first of a run is said.
    void lost(const QString& why);
    // Has the failure (`why`), or a write that worked after one (""), told.
    void tell(const QString& why);

    QString m_path;
    int m_fd = -1;
    bool m_headerDue = false; // the open file is empty
    bool m_tornEnd = false;   // the file ends inside a record it could not cut back
    QByteArray m_held;        // records held for the next write
    bool m_flushDue = false;  // a write of the held records is queued
    // Writes lost since the last that worked: how many, and when.
    int m_lostLines = 0;
    QByteArray m_lostFrom, m_lostTo;
    QString m_lostWhy;
    std::unique_ptr<QObject> m_context; // the queued calls', gone with the writer
};

// Appends one record to that file through its writer.
bool Append(const QString& path, const QString& rtf);
bool IsLogFile(const QString& path);
// Hands each record's RTF to onRecord in order, and the whole percentage read so
// far to onProgress. False when the file is no conversation log.
bool Read(const QString& path, const std::function<void(const QString&)>& onRecord,
          const std::function<void(int)>& onProgress = {});

} // namespace veld::ConversationLog
