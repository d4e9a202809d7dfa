// The promised limits, exactly: how deep expressions nest and calls go, and the
// time bound of Run and Evaluate whatever one step does.
#include "scripthost.h"

#include "platform/interpreter/teskvalue.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>

namespace {

const QString kTooDeep =
    QStringLiteral("#1001 Syntax error in line 1: the expression is nested too deeply");

// An expression of `levels` levels of one kind of nesting around 1.
struct Nesting {
    const char* what;
    QString (*make)(int levels);
};

const Nesting kNestings[] = {
    {"parentheses", [](int n) { return QString(n, u'(') + u'1' + QString(n, u')'); }},
    {"unary minus", [](int n) { return QString(n, u'-') + u'1'; }},
    {"if", [](int n) { return QStringLiteral("if(1, ").repeated(n) + u'1' + QString(n, u')'); }},
    {"for",
     [](int n) { return QStringLiteral("for(, False, , ").repeated(n) + u'1' + QString(n, u')'); }},
    {"arguments", [](int n) { return QStringLiteral("f(").repeated(n) + u'1' + QString(n, u')'); }},
    {"parentheses in a chain",
     [](int n) { return QStringLiteral("1 + (").repeated(n) + u'1' + QString(n, u')'); }},
};

TEST(Limits, ExpressionsNestUpTo400Levels) {
    TeskInterpreter in;
    ScriptHost host{in};
    host.functions.insert(QStringLiteral("F"), [](const QStringList& p) { return p.value(0); });
    for (const Nesting& n : kNestings) {
        const QString at = host.Eval(n.make(400));
        EXPECT_NE(at, kTooDeep) << n.what << " at 400 levels";
        EXPECT_FALSE(at.startsWith(u'#')) << n.what << ": " << at.toStdString();
        EXPECT_EQ(host.Eval(n.make(401)), kTooDeep) << n.what << " at 401 levels";
        // The same nesting in a statement of a module function.
        TeskCodeModule module;
        module.AddCode(QStringLiteral("Function G()\r\n  x = ") + n.make(400) +
                       QStringLiteral("\r\nEnd Function"));
        QString error;
        EXPECT_TRUE(in.AddModule(module, &error)) << n.what << ": " << error.toStdString();
        in.Reset();
    }
    EXPECT_EQ(host.Eval(kNestings[1].make(400)), QStringLiteral("1"));
    EXPECT_EQ(host.Eval(kNestings[1].make(399)), QStringLiteral("-1"));
}

TEST(Limits, CallsNestUpTo200Deep) {
    TeskInterpreter in;
    ScriptHost host{in};
    TeskCodeModule module;
    module.AddCode(
        QStringLiteral("Function Deep(n)\r\n  if(n > 0, Deep(n - 1) + 1, 0)\r\nEnd Function"));
    ASSERT_TRUE(in.AddModule(module));
    // Deep(n) makes n + 1 nested calls; the script's own frame is no call.
    EXPECT_EQ(host.Eval(QStringLiteral("Deep(199)")), QStringLiteral("199"));
    EXPECT_TRUE(host.Eval(QStringLiteral("Deep(200)")).startsWith(QStringLiteral("#28 ")));
    const QString deepest = in.StartInstance(QStringLiteral("Deep(199)"));
    const QString deeper = in.StartInstance(QStringLiteral("Deep(200)"));
    host.RunAll();
    EXPECT_EQ(host.results.value(deepest), QStringLiteral("199"));
    ASSERT_EQ(host.errorIds, QStringList{deeper});
    EXPECT_TRUE(host.errors.first().contains(QStringLiteral("|28|Out of stack space")));
}

// A module function's Static values are carried by the stepped form, so that every
// form answers as the script does.
TEST(Limits, SteppedFormsKeepModuleFunctionStatics) {
    TeskInterpreter in;
    ScriptHost host{in};
    TeskCodeModule module;
    module.AddCode(
        QStringLiteral("Function Cnt()\r\n  Static c\r\n  c = c + 1\r\nEnd Function\r\n"
                       "Function Note(s)\r\n  Static t, u\r\n  t = t + s\r\nEnd Function"));
    ASSERT_TRUE(in.AddModule(module));
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"Cnt(): Cnt(): Cnt()", "3"},
        {"x = Cnt(): Static x: Cnt(): x + Cnt()", "3"},
        {"Note(\"a\"): Note(\"\"\"b\"): Cnt(): Note(Cnt())", "a\"b2"},
        {"for(i = 0, i < 3, i = i + 1, Cnt()): Cnt()", "4"},
    };
    for (const auto& c : cases) {
        const QString script = QString::fromUtf8(c.script);
        ASSERT_EQ(host.Eval(script), QString::fromUtf8(c.answer)) << c.script;
        QString current = script;
        bool done = false;
        for (int step = 0; !done && step < 50; ++step) {
            in.Evaluate(current, 1, done, current);
            EXPECT_EQ(host.Eval(current), QString::fromUtf8(c.answer))
                << c.script << " stepped to " << current.toStdString();
        }
        EXPECT_TRUE(done) << c.script;
    }
    bool done = false;
    QString form;
    in.Evaluate(QStringLiteral("Cnt(): Cnt()"), 1, done, form);
    EXPECT_EQ(form, QStringLiteral("Static Cnt().c = 1: Cnt()"));
    // Restating a function's Static value sets it as a run of the function would.
    EXPECT_EQ(host.Eval(QStringLiteral("Static Cnt().c = 41: Cnt()")), QStringLiteral("42"));
    EXPECT_EQ(host.Eval(QStringLiteral("Static Missing().c = 1")),
              QStringLiteral("#1002 Unknown function Missing"));
}

// Steps made slow by a large operand: a text of 2^20 digits read as a number,
// compared, joined or answered by the host in every round.
struct SlowStep {
    const char* what;
    QString script;
};

void PrintTo(const SlowStep& step, std::ostream* os) {
    *os << step.what;
}

// s: the text "0.1…1" of 2^20 + 2 characters, a number.
const QString kDigits =
    QStringLiteral("s = \"1\": for(j = 1, j <= 20, j = j + 1, s = s + s): s = \"0.\" + s");

const SlowStep kSlowSteps[] = {
    {"compares a number with the digits",
     kDigits + QStringLiteral(": for(k = 0, s != 0, k = k + 1, )")},
    {"compares the digits with the same digits",
     kDigits + QStringLiteral(": t = \"1\": for(j = 1, j <= 20, j = j + 1, t = t + t): "
                              "t = \"0.\" + t: for(k = 0, s == t, k = k + 1, )")},
    {"reads the digits as a number", kDigits + QStringLiteral(": for(k = 0, True, , x = s * 1)")},
    {"tests the digits as a condition", kDigits + QStringLiteral(": for(k = 0, s, k = k + 1, )")},
    {"negates the digits", kDigits + QStringLiteral(": for(k = 0, True, , x = -s)")},
    {"takes FLOOR of the digits", kDigits + QStringLiteral(": for(k = 0, True, , x = FLOOR(s))")},
    {"grows a number's text by a digit a round",
     QStringLiteral("i = \"3\": for(j = 1, j <= 20, j = j + 1, i = i + i): i = \"-\" + i: "
                    "for(, i != 0, i = i + 2, )")},
    {"joins a long text", kDigits + QStringLiteral(": for(k = 0, True, , x = s + k)")},
    {"hands the digits to the host", kDigits + QStringLiteral(": for(k = 0, True, , x = Echo(s))")},
    {"gets the digits from the host", QStringLiteral("for(k = 0, True, , x = Digits)")},
};

// Room for a loaded machine or a sanitised build; without the bound one such Run
// took most of a second, and an evaluation half a minute. A Run's work is judged
// by the time this thread ran, which leaves out what a loaded machine gives to
// other work meanwhile; its time on the clock has a wider bound of its own.
constexpr qint64 kRunBoundMs = 250;
constexpr qint64 kRunClockBoundMs = 1000;
constexpr qint64 kEvaluateBoundMs = 4 * TeskInterpreter::kEvaluateTimeBudgetMs;

class SlowSteps : public ::testing::TestWithParam<SlowStep> {
protected:
    SlowSteps() {
        const QString digits = QStringLiteral("0.") + QString(1 << 20, u'7');
        host.data.insert(QStringLiteral("DIGITS"), digits);
        host.functions.insert(QStringLiteral("ECHO"),
                              [](const QStringList& p) { return p.value(0); });
    }
    TeskInterpreter in;
    ScriptHost host{in};
};

// The time this thread has run, in milliseconds.
qint64 ThreadRunMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

TEST_P(SlowSteps, RunKeepsItsTimeSlice) {
    const SlowStep& c = GetParam();
    in.StartInstance(c.script);
    qint64 longest = 0;
    qint64 longestOnClock = 0;
    QElapsedTimer all;
    all.start();
    int runs = 0;
    for (; runs < 60 && all.elapsed() < 1500; ++runs) {
        QElapsedTimer one;
        one.start();
        const qint64 ran = ThreadRunMs();
        in.Run(10);
        longest = std::max(longest, ThreadRunMs() - ran);
        longestOnClock = std::max(longestOnClock, one.elapsed());
    }
    EXPECT_LT(longest, kRunBoundMs) << c.what << " (" << runs << " runs)";
    EXPECT_LT(longestOnClock, kRunClockBoundMs) << c.what << " (" << runs << " runs)";
    EXPECT_EQ(in.RunningCount(), 1) << c.what;
    EXPECT_TRUE(host.errors.isEmpty()) << c.what << ": " << host.errors.value(0).toStdString();
}

TEST_P(SlowSteps, EvaluateKeepsItsSecond) {
    const SlowStep& c = GetParam();
    QElapsedTimer took;
    took.start();
    const QString answer = host.Eval(c.script);
    EXPECT_LT(took.elapsed(), kEvaluateBoundMs) << c.what;
    EXPECT_TRUE(answer.startsWith(QStringLiteral("#1003 The script ran longer than")))
        << c.what << ": " << answer.left(200).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, SlowSteps, ::testing::ValuesIn(kSlowSteps),
                         [](const ::testing::TestParamInfo<SlowStep>& info) {
                             QString name = QString::fromUtf8(info.param.what);
                             name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
                             return name.toStdString();
                         });

// A host whose answers come at once costs no look at the clock after each; once
// they turn slow, every Run keeps its slice again, the one they turn slow in too,
// a look after each request (a request of 20 ms each: looks only every so many
// requests would take a Run well past the bound).
TEST(Limits, RequestsThatTurnSlowAreLookedAtAfterEachAgain) {
    TeskInterpreter in;
    ScriptHost host{in};
    bool slow = false;
    int asked = 0;
    host.onData = [&](const QString&, QString& value, const QString&) {
        ++asked;
        if (slow)
            QThread::msleep(20);
        value = QStringLiteral("1");
    };
    const QString script = QStringLiteral("t = 0: for(k = 0, True, k = k + 1, t = t + Level)");
    in.StartInstance(script);
    QElapsedTimer took;
    took.start();
    in.Run(1 << 30);
    EXPECT_LT(took.elapsed(), kRunBoundMs);
    EXPECT_GT(asked, 1000);
    slow = true;
    for (int run = 0; run < 4; ++run) {
        asked = 0;
        took.restart();
        in.Run(1 << 30);
        EXPECT_LT(took.elapsed(), kRunBoundMs) << "run " << run;
        EXPECT_GE(asked, 1) << "run " << run;
    }
    EXPECT_EQ(in.RunningCount(), 1);
    EXPECT_TRUE(host.errors.isEmpty());
}

// A loop whose counter is a text of digits, grown by a digit a round and read as
// a number by each test: a step costs more the longer the loop runs, and is
// charged for it. Every Run keeps close to its slice (by this thread's time;
// reading a few hundred digits once cost a hundred times what it was charged,
// and a Run two to three slices).
const SlowStep kGrowingDigits[] = {
    {"a counter of digits from the start",
     QStringLiteral("i = \"-3\": for(, i != 0, i = i + 2, )")},
    {"a counter of digits from its loop", QStringLiteral("for(i = \"1\", i <> -10, i = i + 1, )")},
};

TEST(Limits, RunsOverGrowingDigitTextsKeepTheirSlice) {
    // A Run's time by this thread, judged on nine in ten of them: a machine shared
    // with others may charge it now and then for time it lost (a slice and a half
    // leaves room for the step after which a look comes).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Each step is several times slower, and so is the step after the deadline.
    constexpr qint64 kBoundMs = 3 * TeskInterpreter::kRunSliceMs;
#else
    constexpr qint64 kBoundMs = 3 * TeskInterpreter::kRunSliceMs / 2;
#endif
    for (const SlowStep& c : kGrowingDigits) {
        TeskInterpreter in;
        ScriptHost host{in};
        in.StartInstance(c.script);
        std::vector<qint64> took;
        QElapsedTimer all;
        all.start();
        while (took.size() < 30 && all.elapsed() < 15000 && in.RunningCount() > 0) {
            const qint64 ran = ThreadRunMs();
            in.Run(INT_MAX);
            took.push_back(ThreadRunMs() - ran);
        }
        ASSERT_GE(took.size(), 20u) << c.what;
        std::sort(took.begin(), took.end());
        const qint64 ninth = took[took.size() * 9 / 10];
        EXPECT_LE(ninth, kBoundMs)
            << c.what << ": nine in ten of " << took.size() << " runs took up to " << ninth
            << " ms, the longest " << took.back() << " ms";
        EXPECT_TRUE(host.errors.isEmpty()) << c.what << ": " << host.errors.value(0).toStdString();
    }
}

// A request that takes long ends its Run, whatever it carries, also the first
// slow one after many quick ones (before, a second one followed it in that Run
// when the looks had found requests quick).
TEST(Limits, ASlowRequestEndsItsRun) {
    for (const int doublings : {0, 10, 20}) {
        TeskInterpreter in;
        ScriptHost host{in};
        bool slow = false;
        int slowOnes = 0;
        host.onFunction = [&](const QString&, const QStringList& params, QString& value,
                              const QString&) {
            if (slow) {
                ++slowOnes;
                QThread::msleep(24);
            }
            value = params.value(0);
        };
        in.StartInstance(QStringLiteral("s = \"1\": for(i = 1, i <= %1, i = i + 1, s = s + s): "
                                        "for(k = 0, True, k = k + 1, x = ECHO(s))")
                             .arg(doublings));
        for (int run = 0; run < 3; ++run)
            in.Run(1 << 30);
        slow = true;
        int most = 0;
        for (int run = 0; run < 8; ++run) {
            slowOnes = 0;
            in.Run(10);
            most = std::max(most, slowOnes);
        }
        EXPECT_EQ(most, 1) << "a text of 2^" << doublings << " characters";
        EXPECT_TRUE(host.errors.isEmpty()) << host.errors.value(0).toStdString();
    }
}

// A value within the limit passes wherever it goes: to the host as a function's
// argument too, though the call as written is longer than a text may be.
TEST(Limits, ATextOfTheLongestLengthPassesToTheHost) {
    TeskInterpreter in;
    ScriptHost host{in};
    qsizetype handed = 0;
    host.onFunction = [&](const QString&, const QStringList& params, QString& value,
                          const QString&) {
        handed = params.value(0).size();
        value = params.value(0);
    };
    // As an instance, which a slow machine may take several Runs over.
    const Ending e = RunIn(in, host,
                           QStringLiteral("s = \"x\": for(i = 1, i <= 21, i = i + 1, s = s + s): "
                                          "t = Echo(s): (t == s) + \"|\" + (Echo(s, 1) == s)"),
                           INT_MAX);
    EXPECT_EQ(e.end, QStringLiteral("=True|True"));
    EXPECT_EQ(handed, tesk::kMaxTextLength);
}

// A long digit text reads as exactly the number that the whole of it rounds to.
TEST(Limits, LongDigitTextsReadExactly) {
    QRandomGenerator random(54);
    const auto digits = [&](int n) {
        QString d;
        for (int i = 0; i < n; ++i)
            d += QChar(u'0' + random.bounded(10));
        return d;
    };
    QStringList texts = {
        QString(5000, u'0') + u'7',
        QStringLiteral("0.") + QString(3000, u'0') + QStringLiteral("123e3000"),
        QStringLiteral("1") + QString(1000, u'0') + QStringLiteral("e-1000"),
        QStringLiteral("-") + QString(400, u'9') + QStringLiteral(".5e-100"),
        // Halfway between two doubles (2^53 + 1), then a digit past 800 that breaks the tie.
        QStringLiteral("9007199254740993.") + QString(900, u'0'),
        QStringLiteral("9007199254740993.") + QString(900, u'0') + u'1',
        QStringLiteral("0.") + QString(2000, u'3'), QString(1200, u'1'), // too large: no number
    };
    for (int i = 0; i < 200; ++i) {
        QString t = digits(1 + random.bounded(1500));
        if (random.bounded(2))
            t += u'.' + digits(1 + random.bounded(1500));
        if (random.bounded(2))
            t += QStringLiteral("e%1%2")
                     .arg(random.bounded(2) ? u'-' : u'+')
                     .arg(random.bounded(400));
        texts << t;
    }
    for (const QString& t : texts) {
        bool ok = false;
        const double whole = t.toDouble(&ok);
        double read = 0;
        const bool numeric = tesk::LooksNumeric(t, &read);
        EXPECT_EQ(numeric, ok && std::isfinite(whole)) << t.left(60).toStdString();
        if (numeric)
            EXPECT_EQ(read, whole) << t.left(60).toStdString();
    }
}

} // namespace
