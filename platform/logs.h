#pragma once
// The debug log (Veldmoran_Debug.Out, only while DebugOn) and the error log
// (Error.OUT, always), both in the program folder, one open-append-close per line.

#include <QString>

// The program folder with a trailing "/" and the debug flag; set at start-up.
extern QString g_sAppPath;
extern bool g_bDebugOn;

namespace GlobalFunctions {

inline const QString kAbsent = QStringLiteral("cBull");

void WriteDebugLine(int indent, const QString& text);
void WriteProcStart(const QString& traceName, const QString& p1 = kAbsent,
                    const QString& p2 = kAbsent, const QString& p3 = kAbsent,
                    const QString& p4 = kAbsent, const QString& p5 = kAbsent,
                    const QString& p6 = kAbsent, const QString& p7 = kAbsent,
                    const QString& p8 = kAbsent);
void WriteProcStop(const QString& traceName, const QString& p1 = kAbsent,
                   const QString& p2 = kAbsent, const QString& p3 = kAbsent,
                   const QString& p4 = kAbsent, const QString& p5 = kAbsent,
                   const QString& p6 = kAbsent);
// One line of the error log; a line longer than kMaxErrorLineLength is cut
// (marked with "..."), so that no value can grow the log without bound.
void WriteErrorOut(const QString& text);

} // namespace GlobalFunctions

namespace veld {
inline constexpr qsizetype kMaxErrorLineLength = 1000;

// A value as it may appear in a log line: at most 40 characters, line breaks
// shown as blanks, a cut marked with "...".
QString ForLog(const QString& value);

// File names of the two logs inside the program folder.
inline const QString kDebugLogName = QStringLiteral("Veldmoran_Debug.Out");
inline const QString kErrorLogName = QStringLiteral("Error.OUT");

// The fixed date forms used in both logs (the system's short date and
// general date-and-time forms, written locale-free).
QString DebugLinePrefix();    // "M/d/yyyy HH:mm:ss.S AM"
QString GeneralDateTimeNow(); // "M/d/yyyy h:mm:ss AM"
} // namespace veld
