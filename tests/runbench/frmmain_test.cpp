// Runbench's window driven offscreen through its controls.
#include "runbench/answertext.h"
#include "runbench/sampleanswers.h"
#include "runbench/samplescript.h"
#include "runbench/ui/frmmain.h"

#include "tests/support/clippedtext.h"
#include "tests/support/qtprinters.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the event loop until the condition holds or five seconds pass.
bool WaitFor(const std::function<bool()>& condition) {
    // The condition is tested before any event is handled, so one that already holds returns at
    // once.
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Asked once more, so that a condition met during the last round of events counts even though
    // the time is up.
    return condition();
}

// The texts of a list box from top to bottom, so that a test can compare the whole list at once;
// an empty box gives an empty list.
QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Gives each test a fresh window. Its messages are collected instead of shown, because a modal box
// would hold up the test until somebody closed it.
class Runbench : public ::testing::Test {
protected:
    Runbench() {
        window.ShowMessage = [this](const QString& text) { messages << text; };
    }
    // Replaces the whole script. A test that does not call this runs the sample script the window
    // opens with.
    void SetScript(const QString& script) { window.Text1->setPlainText(script); }

    frmMain window;
    QStringList messages;
};

TEST_F(Runbench, WindowAndControls) {
    EXPECT_EQ(window.objectName(), QStringLiteral("frmMain"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("TeskInterpreter Test"));
    // The designed client area at least, and more where the texts need it.
    EXPECT_GE(window.width(), 646);
    EXPECT_GE(window.height(), 479);
    EXPECT_EQ(window.ScriptText(), runbench::kSampleScript);
    EXPECT_EQ(window.cmdRun->text(), QStringLiteral("Run"));
    EXPECT_TRUE(window.cmdRun->isDefault());
    EXPECT_EQ(window.cmdAllTest->text(), QStringLiteral("Regrs. Test"));
    EXPECT_EQ(window.cmdFormat->text(), QStringLiteral("Format"));
    EXPECT_EQ(window.cmdClear->text(), QStringLiteral("Clear"));
    EXPECT_EQ(window.Frame1->title(), QStringLiteral("Time Queries"));
    EXPECT_EQ(window.Frame2->title(), QStringLiteral("Step By Step Answer"));
    EXPECT_EQ(window.Frame3->title(), QStringLiteral("Straight Run Answer:"));
    EXPECT_EQ(window.Label3->text(), QStringLiteral("CurrentChar.Name"));
    EXPECT_EQ(window.Label2->text(), QStringLiteral("Formated Result:"));
    EXPECT_EQ(window.txtSpellTarget->text(), runbench::kSampleCharacterName);
    EXPECT_TRUE(window.Label1->text().isEmpty());
    // The boxes are indexed from 0 but captioned from 1, so chkQuery[2] is "Query 3" in the tests
    // below.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(window.chkQuery[i]->text(), QStringLiteral("Query %1").arg(i + 1));
        EXPECT_TRUE(window.chkQuery[i]->isCheckable());
        EXPECT_EQ(window.chkQuery[i]->parentWidget(), window.Frame1);
    }
    EXPECT_EQ(window.Label1->parentWidget(), window.Frame3);
    EXPECT_EQ(window.List1->parentWidget(), window.Frame2);
    // The timer rests until a query is started.
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_EQ(window.Timer1->interval(), 100);

    // Every text whole at the opening size, and still at the smallest size the window allows.
    EXPECT_EQ(veldtest::ClippedTexts(&window), QStringList{});
    // The second check needs the smallest size, where a text that just fitted before would be cut
    // first.
    window.resize(window.minimumSize());
    EXPECT_EQ(veldtest::ClippedTexts(&window), QStringList{});
}

TEST_F(Runbench, AnAnswerOfSeveralLinesIsShownWhole) {
    window.show();
    window.cmdRun->click();
    // The sample's answer contains line breaks. Without one, the check below would say nothing
    // about answers of several lines.
    ASSERT_TRUE(window.Label1->text().contains(u'\n'));
    EXPECT_EQ(veldtest::ClippedTexts(&window), QStringList{});
}

// The longest answer the interpreter allows (2,097,152 characters): the label
// and the step lines show its start cut with "…", the answer box all of it, and
// showing it adds no noticeable time to the interpreter's own.
TEST_F(Runbench, ALongAnswerIsCutInTheLabelAndStepsAndWholeInTheAnswerBox) {
    // One character doubled 21 times gives 2^21 = 2,097,152 characters, exactly the longest
    // answer; a 22nd doubling would go over the limit.
    const QString script = QStringLiteral("s = \"x\": for(i = 0, i < 21, i = i + 1, s = s + s): s");
    const qsizetype longest = qsizetype(1) << 21;
    window.show();
    const int width = window.width();

    // The interpreter's own time for the calls Run makes, on a second interpreter.
    TeskInterpreter alone;
    QElapsedTimer clock;
    clock.start();
    {
        // Repeats the pattern of Run: one evaluation to the end, one with step count 0, then
        // single steps, each fed with the result of the one before. Subtracting this time from
        // that of the click leaves the window's own share.
        bool done = false;
        QString result;
        alone.Evaluate(script, -1, done, result);
        ASSERT_EQ(result.size(), longest);
        alone.Evaluate(script, 0, done, result);
        QString current = script;
        // The same limit of 51 steps that Run keeps. A different number here would make the two
        // times incomparable.
        for (int step = 1; step <= 51 && !done; ++step) {
            alone.Evaluate(current, 1, done, result);
            current = result;
        }
    }
    const qint64 interpreting = clock.elapsed();

    SetScript(script);
    clock.restart();
    window.cmdRun->click();
    // Layout and painting are otherwise put off until the event loop runs. Forcing them here
    // brings their cost into the measured time.
    QCoreApplication::sendPostedEvents();
    window.repaint();
    const qint64 running = clock.elapsed();
    // Compares the difference and not the total, so a slow machine, which slows both measurements,
    // does not fail the test by itself.
    EXPECT_LT(running - interpreting, 1000) << "the window's share of " << running << " ms";

    EXPECT_EQ(window.lstErrors->count(), 0);
    QString label = window.Label1->text();
    label.remove(QChar(0x200B)); // where the label may wrap
    // The "Ans: " in front counts towards the limit; the one character more is the "…".
    EXPECT_EQ(label.size(), runbench::kLabelLength + 1);
    EXPECT_TRUE(label.startsWith(QStringLiteral("Ans: xxxx")));
    EXPECT_TRUE(label.endsWith(QStringLiteral("…")));
    EXPECT_EQ(veldtest::ClippedTexts(&window), QStringList{})
        << "the label wraps within the window";
    const QStringList steps = Lines(window.List1);
    ASSERT_GE(steps.size(), 2);
    // The step number in front is part of the measured length, and the extra character is again
    // the "…".
    for (const QString& line : steps)
        EXPECT_LE(line.size(), runbench::kShownLength + 1);
    EXPECT_TRUE(steps.last().endsWith(QStringLiteral("…")));
    QString whole = window.txtAnswer->toPlainText();
    // The box breaks a long text into lines, so the added line ends are taken out before counting.
    whole.remove(u'\n');
    EXPECT_EQ(whole.size(), longest);
    // Together with the size above, this proves that the box holds nothing but the answer's own
    // characters.
    EXPECT_EQ(whole.count(u'x'), longest) << "the answer box holds the whole answer";
    EXPECT_EQ(window.width(), width) << "the window keeps its width";

    // A chosen step is shown whole in the box too.
    window.List1->setCurrentRow(0);
    // Skips the three characters of the step number. The "…" goes as well, since the box shows the
    // real text at that place.
    QString stepStart = steps[0].mid(3); // after "0: "
    if (stepStart.endsWith(QStringLiteral("…")))
        stepStart.chop(1);
    EXPECT_TRUE(window.txtAnswer->toPlainText().remove(u'\n').startsWith(stepStart));
    window.List1->setCurrentRow(static_cast<int>(steps.size()) - 1);
    // The last step holds more than the bare result, so it has to be longer than the answer
    // itself.
    EXPECT_GT(window.txtAnswer->toPlainText().size(), longest) << "the last step whole";
}

TEST(RunbenchText, LongTextsAreCutAndBrokenIntoBoxLines) {
    // A text of exactly the limit stays as it is; one character more is cut back to the limit and
    // gets the "…", which makes it one longer than the limit.
    const QString shortText = QString(runbench::kShownLength, u'a');
    EXPECT_EQ(runbench::Shortened(shortText), shortText);
    EXPECT_EQ(runbench::Shortened(shortText + u'b'), shortText + QStringLiteral("…"));
    // Two full box lines and a rest of three characters, which must come out as "ccc".
    const QString line(runbench::kBoxLineLength * 2 + 3, u'c');
    // A run of 100 characters without a space gets a break point after its 64th, leaving 36 behind
    // it. The count starts anew after the space, so the leading "a " does not move the break.
    const QString run(100, u'd');
    EXPECT_EQ(runbench::LabelText(QStringLiteral("a ") + run),
              QStringLiteral("a ") + run.left(64) + QChar(0x200B) + run.mid(64));
    // Only "\n" ends a line here: the "\r" stays at the end of the first line, and the count for
    // the next line starts from zero.
    const QStringList boxLines = runbench::BoxLines(QStringLiteral("ab\r\n") + line).split(u'\n');
    EXPECT_EQ(boxLines,
              (QStringList{QStringLiteral("ab\r"), QString(runbench::kBoxLineLength, u'c'),
                           QString(runbench::kBoxLineLength, u'c'), QStringLiteral("ccc")}));
}

TEST_F(Runbench, GrowingTheWindowGivesTheRoomToTheScriptAndTheLists) {
    window.show();
    const QSize script = window.Text1->size();
    const QSize steps = window.List1->size();
    const QRect clear = window.cmdClear->geometry();
    window.resize(window.width() * 2, window.height() * 2);
    // Lets the layout apply the new size before anything is measured.
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(window.Text1->width(), script.width());
    EXPECT_GT(window.Text1->height(), script.height());
    EXPECT_GT(window.List1->height(), steps.height());
    EXPECT_EQ(window.cmdClear->size(), clear.size());
    // The button moves with the right edge of the one-line box instead of growing.
    EXPECT_EQ(window.cmdClear->geometry().right(), window.Text2->geometry().right());
    // The button's position is the one from before the resize, so the error list must now reach
    // further than the button's old left edge.
    EXPECT_GT(window.lstErrors->width(), clear.left());
}

TEST_F(Runbench, RunListsStepZeroAndTheNumberedSteps) {
    window.cmdRun->click();
    EXPECT_TRUE(window.cmdRun->isEnabled());
    const QString name = runbench::kSampleCharacterName;
    EXPECT_EQ(window.Label1->text(),
              QStringLiteral("Ans: [") + name +
                  QStringLiteral(" tucks a small peice of bark into their tunic and utters a odd "
                                 "sound.  their skin grows coarse and \r\ntakes on a bark like "
                                 "quality (AC is set to 5.  No Armor or Magic Benifits Apply.  All "
                                 "non-Spell \r\nsaves get a +1)"));
    const QStringList lines = Lines(window.List1);
    // Step zero and six numbered steps.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(
        lines[0].startsWith(QStringLiteral("0: nAC = FLOOR(CurrentChar.Level1 / 4) + 4: ")));
    // The sample character's level is 7, so FLOOR(7 / 4) + 4 = 1 + 4 = 5. Step zero still shows
    // the formula, and each later step carries the value.
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("%1: nAC = 5: ").arg(i)))
            << lines[i].toStdString();
    // A step shows the script's text value with its quotation marks, while the answer label shows
    // it without them.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("saves get a +1)\"")));
    EXPECT_EQ(window.lstErrors->count(), 0);
}

TEST_F(Runbench, EnterOutsideTheScriptBoxRuns) {
    SetScript(QStringLiteral("1 + 1"));
    window.show();
    window.txtSpellTarget->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent returns only after the key has been handled, so the answer can be read on the next
    // line. The event may live on the stack, because sendEvent does not take it over.
    QCoreApplication::sendEvent(window.txtSpellTarget, &enter);
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Ans: 2"));
}

TEST_F(Runbench, RunStopsAfterThreeStepsOrFiftyOne) {
    SetScript(QStringLiteral("a = A\r\nb = B\r\nc = C"));
    window.cmdRun->click();
    // Each step settles one unknown name, which then stands as "if(False, )". With the last of
    // them the script's empty result appears as well, and the steps end there.
    EXPECT_EQ(Lines(window.List1),
              (QStringList{"0: a = A: b = B: c = C", "1: a = if(False, ): b = B: c = C",
                           "2: a = if(False, ): b = if(False, ): c = C",
                           "3: a = if(False, ): b = if(False, ): c = if(False, ): \"\""}));

    QStringList many;
    // Sixty assignments need more steps than Run allows, so the list must end at the limit: step
    // zero and steps 1 to 51 make 52 lines.
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("v%1 = Unknown").arg(i);
    SetScript(many.join(QStringLiteral("\r\n")));
    window.cmdRun->click();
    const QStringList lines = Lines(window.List1);
    ASSERT_EQ(lines.size(), 52);
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("51: ")));
}

TEST_F(Runbench, OneLineFormRunsTheSame) {
    // A target other than the sample character, so the answer names him where the sample run says
    // "their tunic".
    window.txtSpellTarget->setText(QStringLiteral("Grumble"));
    window.cmdRun->click();
    const QString answer = window.Label1->text();
    EXPECT_TRUE(answer.contains(QStringLiteral("into Grumble's tunic")));
    const QStringList steps = Lines(window.List1);

    window.cmdFormat->click();
    // Takes the one-line form from the result box back into the script box, so this run has to
    // decode what Format wrote.
    SetScript(window.Text2->text());
    window.cmdRun->click();
    EXPECT_EQ(window.Label1->text(), answer);
    const QStringList lines = Lines(window.List1);
    // Only the ends are compared; the steps between them are left open.
    EXPECT_EQ(lines.first(), steps.first());
    EXPECT_EQ(lines.last(), steps.last());
}

TEST_F(Runbench, RunErrorsAreListedAndRunIsEnabledAgain) {
    // The parenthesis is never closed, so this fails as syntax. The second script below is well
    // formed and fails only when it reaches the unknown function.
    SetScript(QStringLiteral("x = (1 +"));
    window.cmdRun->click();
    ASSERT_EQ(window.lstErrors->count(), 1);
    EXPECT_TRUE(
        window.lstErrors->item(0)->text().startsWith(QStringLiteral("Syntax error in line 1")));
    EXPECT_TRUE(window.cmdRun->isEnabled());

    SetScript(QStringLiteral("x = 1\r\nNoSuch(x)"));
    window.cmdRun->click();
    EXPECT_EQ(window.lstErrors->item(0)->text(), QStringLiteral("Unknown function NoSuch"));
    window.cmdClear->click();
    EXPECT_EQ(window.lstErrors->count(), 0);
}

// A script that doubles a text without end is listed with its error; the window
// and its timed queries go on.
TEST_F(Runbench, DoublingScriptIsListedNotFatal) {
    // Forty doublings would need 2^40 characters. The longest text allowed is 2^21, so the 22nd
    // doubling ends the script with the error.
    const QString doubling =
        QStringLiteral("s = \"x\": for(i = 0, i < 40, i = i + 1, s = s + s): 1");
    SetScript(doubling);
    window.cmdRun->click();
    EXPECT_EQ(Lines(window.lstErrors), QStringList{QStringLiteral("Out of string space")});
    EXPECT_TRUE(window.cmdRun->isEnabled());

    // As a timed query (ticks driven here: the window's timer gives one step a tick).
    window.chkQuery[1]->click();
    // Calls the tick directly and not through the event loop, so the test does not depend on the
    // clock. The limit of 1000 keeps a query that never ends from hanging the test.
    for (int tick = 0; tick < 1000 && window.oInt->RunningCount() > 0; ++tick)
        window.Timer1_Timer();
    // Tells a query that ended from a loop that merely ran out of ticks.
    EXPECT_EQ(window.oInt->RunningCount(), 0);
    // The query's error is added below the one from Run.
    EXPECT_EQ(Lines(window.lstErrors), (QStringList{QStringLiteral("Out of string space"),
                                                    QStringLiteral("Out of string space")}));
    SetScript(QStringLiteral("1 + 1"));
    window.cmdRun->click();
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Ans: 2"));
}

TEST_F(Runbench, FormatMakesTheOneLineForm) {
    window.cmdFormat->click();
    EXPECT_EQ(window.Text2->text(), runbench::ToScriptLineForm(runbench::kSampleScript));
    // The script's comment is kept, each line end becomes <CRLF> and each quotation mark <PAREN>.
    EXPECT_TRUE(window.Text2->text().startsWith(
        QStringLiteral("'Calculate End AC<CRLF>nAC = FLOOR( CurrentChar.Level1 / 4 ) + 4: <CRLF>"
                       "sDesc = <PAREN>[<PAREN> + ")));
    EXPECT_EQ(window.ScriptText(), runbench::kSampleScript);
    // Without line ends or quotation marks there is nothing to encode, so the text comes back
    // unchanged.
    SetScript(QStringLiteral("x = 1 + 2"));
    window.cmdFormat->click();
    EXPECT_EQ(window.Text2->text(), QStringLiteral("x = 1 + 2"));
}

// The box that tells all succeeded shows its whole title: Openbox's title bar
// (icon, label, three buttons) showed "Runbench" whole from 177 pixels, the
// title's bold advance and five bar heights here, and clipped it at 171.
TEST(RunbenchBox, AllSucceededShowsItsWholeTitle) {
    // A window of its own and not the fixture's, whose ShowMessage would swallow the box. It has
    // to be shown, because a hidden window does not report success.
    frmMain window;
    window.show();
    QString title;
    int width = 0;
    // Has to be set up before the click, which does not return while the box is open. The timer
    // fires inside the box's own event loop, reads title and width, and closes the box so that the
    // click can end.
    QTimer::singleShot(0, [&] {
        // A failure here leaves only the lambda. The title then stays empty and the check after
        // the click ends the test.
        ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget* box = QApplication::activeModalWidget();
        title = box->windowTitle();
        // The frame's width counts here, since the title bar spans the frame and not just the
        // client area.
        width = box->frameGeometry().width();
        box->close();
    });
    window.cmdAllTest->click();
    ASSERT_EQ(title, QStringLiteral("Runbench"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // A bar is taken as the bold font's height plus 8 pixels. With a height of 16 that is 24, so
    // the box needs the title's own width and 5 * 24 = 120 pixels more.
    EXPECT_GE(width, metrics.horizontalAdvance(title) + 5 * (metrics.height() + 8));
}

// A script whose every step compares a number with a text of a million digits:
// Run keeps the straight run's second (it froze the window for half a minute),
// lists the error and is ready again.
TEST_F(Runbench, RunOfASlowScriptKeepsItsSecond) {
    // Twenty doublings give 2^20 = 1,048,576 digits. The text never equals 0, so the second loop
    // has no end of its own and only the time budget stops it.
    SetScript(QStringLiteral("s = \"1\": for(j = 1, j <= 20, j = j + 1, s = s + s): "
                             "for(k = 0, s != 0, k = k + 1, ): k"));
    QElapsedTimer took;
    took.start();
    window.cmdRun->click();
    // Covers the whole click, the straight run and the steps after it together. If each step could
    // use up a budget of its own, the total would soon pass this limit.
    EXPECT_LT(took.elapsed(), 4 * TeskInterpreter::kEvaluateTimeBudgetMs);
    // Exactly one entry: the steps must not list the same overrun again.
    ASSERT_EQ(window.lstErrors->count(), 1);
    EXPECT_TRUE(window.lstErrors->item(0)->text().startsWith(
        QStringLiteral("The script ran longer than 1000 ms")))
        << window.lstErrors->item(0)->text().toStdString();
    EXPECT_TRUE(window.cmdRun->isEnabled());
}

TEST_F(Runbench, RegressionTest) {
    // The window has not been shown yet, and in that state a success is not reported. The second
    // click, with the window visible, has to report it.
    window.cmdAllTest->click();
    EXPECT_TRUE(messages.isEmpty()); // hidden: no news is good news
    window.show();
    window.cmdAllTest->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("All Succeeded")});
    EXPECT_TRUE(window.cmdAllTest->isEnabled());
}

TEST_F(Runbench, TimedQueryFinishesWithItsResultLine) {
    SetScript(QStringLiteral("x = 1: y = 2: x + y"));
    window.chkQuery[2]->click();
    EXPECT_TRUE(window.chkQuery[2]->isChecked());
    // Starting a query takes its script out of the box, so another one can be typed in while it
    // runs.
    EXPECT_TRUE(window.Text1->toPlainText().isEmpty());
    EXPECT_FALSE(window.QueryTag(2).isEmpty());
    EXPECT_TRUE(window.Timer1->isActive());
    // A leftover line, put in so that the empty list further down proves that finishing a query
    // clears it.
    window.List1->addItem(QStringLiteral("old"));
    // Here the real timer drives the query. The box loses its check mark by itself when the result
    // is in.
    ASSERT_TRUE(WaitFor([&] { return !window.chkQuery[2]->isChecked(); }));
    // Index 2 is reported as Query 3. A query's result is shown in quotation marks, unlike the
    // plain "Ans:" of Run.
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Query 3 result = \"3\""));
    EXPECT_EQ(window.List1->count(), 0);
    // Waits separately, because the timer may need a further tick to notice that nothing is
    // running any more.
    EXPECT_TRUE(WaitFor([&] { return !window.Timer1->isActive(); }));
    EXPECT_EQ(window.oInt->RunningCount(), 0);
}

TEST_F(Runbench, UncheckingAQueryEndsItsInstance) {
    // The condition is always true, so the instance can end only by being stopped.
    SetScript(QStringLiteral("for(, True, , x = 1)"));
    window.chkQuery[0]->click();
    const QString id = window.QueryTag(0);
    ASSERT_EQ(window.oInt->RunningCount(), 1);
    // The tag is the link between a check box and its instance: it holds the instance's ID.
    EXPECT_EQ(window.oInt->Instances()[0]->ID(), id);
    window.chkQuery[0]->click();
    EXPECT_EQ(window.oInt->RunningCount(), 0);
    EXPECT_EQ(window.QueryTag(0), id); // the Tag keeps the last id
    // Ending the instance is not relied on to stop the timer at once; after a tick that finds
    // nothing running it must be at rest.
    window.Timer1_Timer();
    EXPECT_FALSE(window.Timer1->isActive());
}

TEST_F(Runbench, UnknownInstanceIsReportedAsQueryOneAndErrorsAreListed) {
    // Started on the interpreter directly, so no check box holds the ID of either instance. The
    // result then goes to Query 1, and a single tick deals with both.
    window.oInt->StartInstance(QStringLiteral("\"free\""));
    window.oInt->StartInstance(QStringLiteral("Bogus()"));
    window.Timer1_Timer();
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Query 1 result = \"free\""));
    EXPECT_EQ(Lines(window.lstErrors), QStringList{QStringLiteral("Unknown function Bogus")});
}

TEST_F(Runbench, SampleAnswersIgnoreLetterCase) {
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"currentchar.hp", "15"},
        {"CURRENTCHAR.LEVEL1 + 1", "8"},
        {"CurrentChar.ProNoun", "OBSOLETE"},
        {"currentchar.pronoun_his + currentchar.pronoun_him + currentchar.pronoun_he", "hishimhe"},
        {"[spelltarget]", "Bryndel"},
        {"send(\"a\", \"b\", \"c\")", "a,b,c"},
        {"Send()", ""},
        {"im(\"x\", \"y\")", "y"},
        {"RollDice(2, 8) + 1", "2"},
        {"UpdateStat(\"Bryndel\", \"HP\", 3)", ""},
        {"firstup(\"abc def\")", "Abc def"},
        {"CurrentChar.Unknown", ""},
    };
    for (const auto& c : cases) {
        SetScript(QString::fromUtf8(c.script));
        window.cmdRun->click();
        // For an empty answer the label still shows "Ans: " with its trailing space.
        EXPECT_EQ(window.Label1->text(), QStringLiteral("Ans: ") + QString::fromUtf8(c.answer))
            << c.script;
    }
    // The last case asks for a property the samples do not have, which must give an empty answer
    // and no error.
    EXPECT_EQ(window.lstErrors->count(), 0);
}

} // namespace
