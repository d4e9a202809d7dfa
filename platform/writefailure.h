#pragma once
// Telling the user that a file could not be written: a line in Error.OUT and a
// box naming the file and the reason. A save the user asked for is told every
// time it fails. A write the program makes by itself (a log's next line, the
// room's history) is told once per file and kind of write, until a write of
// that kind to that file succeeds again: a full disk must not bring a box with
// every chat line.

#include <QByteArrayView>
#include <QString>

namespace veld {

enum class WriteKind {
    Save,       // a save the user asked for
    Background, // a file the program replaces by itself (history, settings)
    Append,     // a line added to a log
};

// Says that writing `path` failed for `reason` (an error log line and a box),
// unless a Background or Append failure of that file was said already.
void SayWriteFailed(const QString& path, const QString& reason, WriteKind kind);

// The program's one way of replacing a file: ReplaceFileWhole, and when that
// fails, SayWriteFailed; false then, the old file as it was and `why` (when
// given) the reason.
bool SaveFileWhole(const QString& path, QByteArrayView bytes, WriteKind kind,
                   QString* why = nullptr);

// A write of that kind to that file worked: its next failure is said again.
void NoteWriteWorked(const QString& path, WriteKind kind);

// Forgets every failure said (tests).
void ForgetWriteFailuresForTests();

} // namespace veld
