/*
 * Builds lines for two logs, a debug log and an error log, and appends both through one helper
 * that adds the line end and reports whether the write worked. Debug and procedure trace lines are
 * written only while the global debug flag is set; error lines ignore it. Trace calls format their
 * arguments first, then pass through the debug writer, which adds the time stamp and indent.
 */
#include "platform/logs.h"
#include "platform/basic.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/writefailure.h"

#include <QDateTime>

// Joined to a log's file name with no separator between, so it must end with its own.
QString g_sAppPath;
bool g_bDebugOn = false;

namespace {

void appendLine(const QString& fileName, const QString& line) {
    // A lost log line never breaks its caller; it is said once (not with
    // every line) until the log can be written again.
    const QString path = g_sAppPath + fileName;
    QString why;
    if (veld::AppendTextFile(path, line + QStringLiteral("\r\n"), &why))
        veld::NoteWriteWorked(path, veld::WriteKind::Append);
    else
        veld::SayWriteFailed(path, why, veld::WriteKind::Append);
}

QString traceLine(const char* word, const QString& traceName,
                  std::initializer_list<const QString*> values) {
    QString line = QLatin1String(word) + u'[' + traceName + QStringLiteral("]: ");
    int position = 0;
    for (const QString* v : values) {
        // Counted for absent values too, so a value keeps its parameter's number: with the second
        // absent, the line shows P1 and P3.
        ++position;
        if (*v != GlobalFunctions::kAbsent)
            line += QStringLiteral(" P%1(%2)").arg(position).arg(*v);
    }
    return line;
}

} // namespace

namespace veld {

QString DebugLinePrefix() {
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    const double timer = t.msecsSinceStartOfDay() / 1000.0;
    // Seconds within the minute, with their fraction. They are rounded and put after the point, so
    // 14:05:07.600 gives "14:05:07.8 PM", and from 59.5 up the number is 60.
    const double beyondMinute = timer - 3600.0 * t.hour() - 60.0 * t.minute();
    const QString ampm = t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    return now.date().toString(QStringLiteral("M/d/yyyy")) + u' ' +
           t.toString(QStringLiteral("HH:mm:ss")) + u'.' +
           QString::number(static_cast<qint64>(vb::BankersRound(beyondMinute))) + u' ' + ampm;
}

QString GeneralDateTimeNow() {
    return QDateTime::currentDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

} // namespace veld

namespace GlobalFunctions {

void WriteDebugLine(int indent, const QString& text) {
    if (!g_bDebugOn)
        return;
    // An empty text makes a blank line, without time stamp or indent.
    if (text.isEmpty()) {
        appendLine(veld::kDebugLogName, QString());
        return;
    }
    appendLine(veld::kDebugLogName, veld::DebugLinePrefix() + QStringLiteral("  ") +
                                        QString(std::max(indent, 0), u'\t') + text);
}

void WriteProcStart(const QString& traceName, const QString& p1, const QString& p2,
                    const QString& p3, const QString& p4, const QString& p5, const QString& p6,
                    const QString& p7, const QString& p8) {
    // Tested here as well as in WriteDebugLine, so that no trace text is built while debugging is
    // off.
    if (!g_bDebugOn)
        return;
    veld::Trap(QStringLiteral("GlobalFunctions.WriteProcStart"), veld::kNoTrace, [&] {
        WriteDebugLine(
            0, traceLine("EnteringProc", traceName, {&p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8}));
    });
}

void WriteProcStop(const QString& traceName, const QString& p1, const QString& p2,
                   const QString& p3, const QString& p4, const QString& p5, const QString& p6) {
    if (!g_bDebugOn)
        return;
    veld::Trap(QStringLiteral("GlobalFunctions.WriteProcStop"), veld::kNoTrace, [&] {
        WriteDebugLine(1, traceLine("ExitingProc", traceName, {&p1, &p2, &p3, &p4, &p5, &p6}));
    });
}

void WriteErrorOut(const QString& text) {
    // The dots come on top of the limit, so a cut text is three characters longer than it.
    const QString line = text.size() > veld::kMaxErrorLineLength
                             ? text.left(veld::kMaxErrorLineLength) + QStringLiteral("...")
                             : text;
    appendLine(veld::kErrorLogName, veld::GeneralDateTimeNow() + QStringLiteral(" - ") + line);
}

} // namespace GlobalFunctions

namespace veld {

QString ForLog(const QString& value) {
    constexpr qsizetype kLoggedLength = 40;
    QString out = value.left(kLoggedLength);
    for (QChar& c : out)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    // Tests the original's length: 40 characters pass unmarked, 41 become the first 40 and the
    // dots.
    if (value.size() > kLoggedLength)
        out += QStringLiteral("...");
    return out;
}

} // namespace veld
