// The debug and error logs' line layouts, the trace lines and the one trap.

#include "platform/dialogs.h"
#include "platform/logs.h"
#include "platform/teskerrorhandler.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/writefailure.h"
#include "tests/support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace GlobalFunctions;

// Fixture that gives each test its own program folder, so both logs start out absent. The log code
// finds its folder through the global g_sAppPath, and tracing hangs on the global g_bDebugOn; a
// test that wants tracing off sets the global itself.
class Logs : public ::testing::Test {
protected:
    void SetUp() override {
        // Log paths are made by plain concatenation, so the folder has to end in a slash.
        g_sAppPath = m_dir.path() + u'/';
        g_bDebugOn = true;
        // The handler's counts outlive a test; without the reset, a test expecting HandledCount()
        // to be 0 would see errors trapped by earlier ones.
        TeskErrorHandler::ResetCounters();
    }
    void TearDown() override { g_bDebugOn = false; }

    QString debugLog() const { return veld::ReadTextFile(g_sAppPath + veld::kDebugLogName); }
    QString errorLog() const { return veld::ReadTextFile(g_sAppPath + veld::kErrorLogName); }
    // Lines of a log without the last line end.
    static QStringList lines(const QString& log) {
        // "a\r\n\r\n" splits into "a", "" and "". One empty tail is dropped, so a blank line that
        // was really written still counts and the result has two lines.
        QStringList l = log.split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    // The part of a debug line after its date, time and AM/PM and two blanks.
    static QString debugText(const QString& line) {
        // The match stops right after the two blanks, so indent tabs stay in the result: "5/1/2024
        // 09:03:07.7 AM  \tx" gives "\tx".
        static const QRegularExpression prefix(
            QStringLiteral(R"(^\d{1,2}/\d{1,2}/\d{4} \d\d:\d\d:\d\d\.\d{1,2} [AP]M  )"));
        const auto m = prefix.match(line);
        // The marker equals no expected text, so a line without its time stamp fails the
        // comparison and shows why.
        return m.hasMatch() ? line.mid(m.capturedLength()) : QStringLiteral("<no prefix>");
    }

    QTemporaryDir m_dir;
    // Scripted boxes stand in for real ones, which would wait for a click; asked() lists what was
    // asked.
    veld::ScopedScriptedDialogs m_dialogs;
};

TEST_F(Logs, DebugLineLayout) {
    WriteDebugLine(0, QStringLiteral("[STARTING VELDMORAN]"));
    // The number is the indent: 3 puts three tabs between the time stamp and the text.
    WriteDebugLine(3, QStringLiteral("inner step"));
    WriteDebugLine(0, QString());
    const QString log = debugLog();
    // The line end of "inner step" is followed at once by that of the empty line, so an empty text
    // gets no time stamp either.
    ASSERT_TRUE(log.endsWith(QStringLiteral("\r\n\r\n"))); // an empty text is just the line end
    const QStringList l = lines(log);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[2], QString());

    // Captures 1 to 3 are the date, 4 to 6 the clock, 7 the timer's seconds, 8 AM or PM and 9 the
    // text.
    static const QRegularExpression layout(QStringLiteral(
        R"(^(\d{1,2})/(\d{1,2})/(\d{4}) (\d\d):(\d\d):(\d\d)\.(\d{1,2}) ([AP]M)  (.*)$)"));
    const auto m = layout.match(l[0]);
    ASSERT_TRUE(m.hasMatch()) << l[0].toStdString();
    const int hour = m.captured(4).toInt();
    const int seconds = m.captured(6).toInt();
    const int timerSeconds = m.captured(7).toInt(); // the timer's seconds in the minute, rounded
    // The hour runs from 0 to 23 although AM or PM follows it, so two in the afternoon reads "14"
    // and "PM".
    EXPECT_LT(hour, 24);
    // At 7.6 seconds the clock says 07 and the rounded timer 8. At 59.6 the timer says 60, so one
    // more is allowed rather than a wrap to 0.
    EXPECT_TRUE(timerSeconds == seconds || timerSeconds == seconds + 1) << l[0].toStdString();
    EXPECT_EQ(m.captured(8), hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    EXPECT_EQ(m.captured(9), QStringLiteral("[STARTING VELDMORAN]"));
    EXPECT_EQ(debugText(l[1]), QStringLiteral("\t\t\tinner step"));
}

TEST_F(Logs, TraceLines) {
    // Each case is a callable because the trace calls differ in their number of arguments; text is
    // what follows the time stamp.
    const struct {
        std::function<void()> write;
        const char* text;
    } cases[] = {
        {[] { WriteProcStart(QStringLiteral("GlobalFunctions.Main")); },
         "EnteringProc[GlobalFunctions.Main]: "},
        {[] { WriteProcStop(QStringLiteral("frmMain.Form_Load")); },
         "\tExitingProc[frmMain.Form_Load]: "},
        {[] { WriteProcStart(QStringLiteral("M.P"), QStringLiteral("a"), QStringLiteral("7")); },
         "EnteringProc[M.P]:  P1(a) P2(7)"},
        {[] { WriteProcStart(QStringLiteral("M.P"), kAbsent, QStringLiteral("x")); },
         "EnteringProc[M.P]:  P2(x)"}, // two blanks where P1 is absent
        {[] {
             WriteProcStop(QStringLiteral("M.P"), QStringLiteral("cBull"), QStringLiteral("CBULL"),
                           kAbsent, kAbsent, kAbsent, QStringLiteral("6"));
         },
         "\tExitingProc[M.P]:  P2(CBULL) P6(6)"}, // only the exact marker is absent
        {[] {
             WriteProcStart(QStringLiteral("M.P"), kAbsent, kAbsent, kAbsent, kAbsent, kAbsent,
                            kAbsent, kAbsent, QStringLiteral("8"));
         },
         "EnteringProc[M.P]:  P8(8)"},
    };
    for (const auto& c : cases) {
        // Each case starts without a file, so the single line read back is the one it wrote.
        QFile::remove(g_sAppPath + veld::kDebugLogName);
        c.write();
        const QStringList l = lines(debugLog());
        ASSERT_EQ(l.size(), 1) << c.text;
        EXPECT_EQ(debugText(l[0]), QString::fromUtf8(c.text));
    }
}

TEST_F(Logs, ErrorLineLayout) {
    WriteErrorOut(QStringLiteral("clsTable.FindRow.Subscript out of range"));
    g_bDebugOn = false; // the error log is written regardless
    WriteErrorOut(QStringLiteral("second"));
    const QStringList l = lines(errorLog());
    ASSERT_EQ(l.size(), 2);
    // Unlike in a debug line, the hour may have one digit, no timer seconds follow, and " - "
    // parts the stamp from the text.
    static const QRegularExpression layout(
        QStringLiteral(R"(^\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d\d:\d\d [AP]M - (.*)$)"));
    const auto m = layout.match(l[0]);
    ASSERT_TRUE(m.hasMatch()) << l[0].toStdString();
    EXPECT_EQ(m.captured(1), QStringLiteral("clsTable.FindRow.Subscript out of range"));
    EXPECT_TRUE(l[1].endsWith(QStringLiteral(" - second")));
}

TEST_F(Logs, DebugOffCreatesNoDebugFile) {
    g_bDebugOn = false;
    WriteDebugLine(0, QStringLiteral("x"));
    WriteProcStart(QStringLiteral("M.P"));
    WriteProcStop(QStringLiteral("M.P"));
    // A trap writes trace lines of its own, so it too must stay silent with tracing off, while its
    // error still reaches the error log.
    veld::Trap(QStringLiteral("M.Failing"), [] { veld::RaiseError(QStringLiteral("boom"), {}); });
    EXPECT_FALSE(QFile::exists(g_sAppPath + veld::kDebugLogName));
    EXPECT_TRUE(errorLog().endsWith(QStringLiteral(" - M.Failing.boom\r\n")));
}

TEST_F(Logs, TheTrapLogsModuleProcedureAndDescription) {
    int result = 0;
    // The result is captured by reference: it is 5 when the raise leaves the body, and the
    // assignment of 9 is never reached.
    const bool ok = veld::Trap(QStringLiteral("clsSpells.Remove"), [&] {
        result = 5;
        veld::RaiseError(QStringLiteral("Unable to locate spell <Sleep>"),
                         QStringLiteral("Veldmoran.clsSpells.Remove"));
        result = 9;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(result, 5); // the result stays as the body left it
    const QStringList errors = lines(errorLog());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors[0].endsWith(QStringLiteral(" - clsSpells.Remove.Unable to locate spell <Sleep>")));
    // The raise gave no number and -1 is what the handler keeps. The source is the one named in
    // the raise, while traceName is the name given to Trap.
    const auto last = TeskErrorHandler::LastError();
    EXPECT_EQ(last.number, -1);
    EXPECT_EQ(last.source, QStringLiteral("Veldmoran.clsSpells.Remove"));
    EXPECT_EQ(last.traceName, QStringLiteral("clsSpells.Remove"));
    // Entry line, no exit line; the handler never asks the user.
    const QString log = debugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("EnteringProc[clsSpells.Remove]: ")));
    EXPECT_FALSE(log.contains(QStringLiteral("ExitingProc[clsSpells.Remove]")));
    EXPECT_TRUE(m_dialogs->asked().empty());
}

TEST_F(Logs, AnInnerTrapKeepsTheErrorFromTheOuterProcedure) {
    bool outerWentOn = false;
    veld::Trap(QStringLiteral("Outer.Run"), [&] {
        // A standard exception is trapped as well, its what() becoming the logged description. The
        // inner trap swallows it, so the outer body goes on, ends normally and gets its exit line.
        veld::Trap(QStringLiteral("Inner.Step"), [] { throw std::runtime_error("bad step"); });
        outerWentOn = true;
    });
    EXPECT_TRUE(outerWentOn);
    const QStringList errors = lines(errorLog());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" - Inner.Step.bad step")));
    EXPECT_TRUE(debugLog().contains(QStringLiteral("\tExitingProc[Outer.Run]: ")));
}

TEST_F(Logs, TraceGuardWritesTheExitLineOnlyOnANormalEnd) {
    { veld::TraceGuard guard(QStringLiteral("M.Normal")); }
    // The guard's destructor also runs while the exception unwinds the stack, so it has to tell
    // that from a normal end and write no exit line.
    try {
        veld::TraceGuard guard(QStringLiteral("M.Raising"));
        throw veld::VeldError(5, QStringLiteral("x"));
    } catch (const veld::VeldError&) {
    }
    const QString log = debugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("\tExitingProc[M.Normal]: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("EnteringProc[M.Raising]: ")));
    EXPECT_FALSE(log.contains(QStringLiteral("ExitingProc[M.Raising]")));
}

TEST_F(Logs, AProblemReportShowsTheTextAndLogsTheNameWithADot) {
    // The text goes to the box; the log gets the name and a dot with an empty description after
    // it.
    veld::ReportProblem(QStringLiteral("clsTables.LoadTable"), QStringLiteral("Table missing"));
    ASSERT_EQ(m_dialogs->asked().size(), 1u);
    EXPECT_EQ(m_dialogs->asked()[0].prompt, QStringLiteral("Table missing"));
    const QStringList errors = lines(errorLog());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" - clsTables.LoadTable.")));
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0); // a cleared error, not an error
}

} // namespace

namespace {

TEST_F(Logs, AnExistingLogInAnotherLetterCaseIsAppendedTo) {
    // The name differs from kErrorLogName in letter case alone, so the check that no second file
    // appears needs a file system that tells the cases apart.
    ASSERT_TRUE(
        veld::WriteTextFile(g_sAppPath + QStringLiteral("ERROR.out"), QStringLiteral("old\r\n")));
    GlobalFunctions::WriteErrorOut(QStringLiteral("new"));
    EXPECT_FALSE(QFile::exists(g_sAppPath + veld::kErrorLogName));
    EXPECT_TRUE(veld::ReadTextFile(g_sAppPath + QStringLiteral("ERROR.out"))
                    .endsWith(QStringLiteral(" - new\r\n")));
}

} // namespace

namespace {

// A log that cannot be added to (here a folder stands where the file would):
// the failure is told once, however many lines are lost, and told again
// after a line of it landed.
TEST_F(Logs, AFailedAppendIsToldOnceNotWithEveryLine) {
    g_bDebugOn = false;
    // Which failures were told is remembered beyond one test, so it is cleared here and again at
    // the end.
    veld::ForgetWriteFailuresForTests();
    veld::ScopedScriptedDialogs dialogs;
    ASSERT_TRUE(QDir().mkpath(g_sAppPath + veld::kErrorLogName));
    for (int i = 0; i < 5; ++i)
        GlobalFunctions::WriteErrorOut(QStringLiteral("lost %1").arg(i));
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_TRUE(dialogs->asked().front().prompt.contains(g_sAppPath + veld::kErrorLogName))
        << dialogs->asked().front().prompt.toStdString();

    // The debug log failing is told in the error log as well as in a box.
    ASSERT_TRUE(QDir(g_sAppPath + veld::kErrorLogName).removeRecursively());
    // The error log can be written again by now, so the debug log's failure has somewhere to be
    // logged. Five lost debug lines add one box and one error line.
    ASSERT_TRUE(QDir().mkpath(g_sAppPath + veld::kDebugLogName));
    g_bDebugOn = true;
    for (int i = 0; i < 5; ++i)
        GlobalFunctions::WriteDebugLine(1, QStringLiteral("lost %1").arg(i));
    g_bDebugOn = false;
    ASSERT_EQ(dialogs->asked().size(), 2u);
    EXPECT_TRUE(dialogs->asked().back().prompt.contains(veld::kDebugLogName));
    EXPECT_EQ(errorLog().count(veld::kDebugLogName), 1) << errorLog().toStdString();

    // Once the error log takes a line again, its next failure is told again.
    GlobalFunctions::WriteErrorOut(QStringLiteral("landed"));
    // The landed line made a plain file, which has to go before a folder can take its name. It
    // also ended the earlier failure, so the next lost line brings a third box.
    ASSERT_TRUE(QFile::remove(g_sAppPath + veld::kErrorLogName));
    ASSERT_TRUE(QDir().mkpath(g_sAppPath + veld::kErrorLogName));
    GlobalFunctions::WriteErrorOut(QStringLiteral("lost again"));
    EXPECT_EQ(dialogs->asked().size(), 3u);
    veld::ForgetWriteFailuresForTests();
}

} // namespace
