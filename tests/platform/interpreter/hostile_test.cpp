// Scripts written to hurt their host: each ends with its own clear script error,
// every Run stays short, the host and the other instances go on, and memory stays
// bounded.
#include "scripthost.h"

#include "platform/interpreter/teskmachine.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <climits>

namespace {

// A slice is 20 ms, and an unbounded one took seconds; the margin is for a
// machine busy with other tests or a sanitised build.
constexpr qint64 kSliceBoundMs = 1000;

// A text of 2^20 characters, made by doubling (the longest text allowed is 2^21).
const QString kMegaText = QStringLiteral("a = \"x\": for(i = 0, i < 20, i = i + 1, a = a + a)");

// A text of 163,840 characters, made the same way: a dozen appends of it reach the
// limit, so how soon they do does not depend on the machine's speed.
const QString kChunk =
    QStringLiteral("c = \"0123456789\": for(k = 0, k < 14, k = k + 1, c = c + c)");

struct Hostile {
    const char* what;
    QString script;
    int error;
    const char* message; // the start of the error's description
};

const std::vector<Hostile>& HostileScripts() {
    static const std::vector<Hostile> cases = {
        {"doubles a text forty times",
         QStringLiteral("s = \"x\": for(i = 0, i < 40, i = i + 1, s = s + s): 1"), 14,
         "Out of string space"},
        {"appends 100 characters a step, forever",
         QStringLiteral("s = \"\": for(i = 0, True, i = i + 1, s = s + \"%1\")")
             .arg(QString(100, u'y')),
         14, "Out of string space"},
        {"appends through a second variable, copying every time",
         kChunk + QStringLiteral(": s = \"\": for(, True, , t = s + c: s = t)"), 14,
         "Out of string space"},
        {"keeps many long texts at once",
         kMegaText + QStringLiteral(": b = a + 1: c = a + 2: d = a + 3: e = a + 4: f = a + 5: "
                                    "g = a + 6: h = a + 7: j = a + 8"),
         14, "Out of string space"},
        {"keeps many long answers of the host",
         QStringLiteral("a = Big: b = Big: c = Big: d = Big: e = Big: f = Big: g = Big"), 14,
         "Out of string space"},
        {"passes long texts to the host", kMegaText + QStringLiteral(": Echo(a, a, a)"), 14,
         "Out of string space"},
        {"joins a long text into one expression", kMegaText + QStringLiteral(": x = a + a + a + a"),
         14, "Out of string space"},
        {"recurses without end", QStringLiteral("Forever(1)"), 28, "Out of stack space"},
        {"asks for a member of nothing", QStringLiteral("x = Nothing.Here: x.Deeper"), 424,
         "Object required"},
        {"uses a long text as a condition", kMegaText + QStringLiteral(": if(a, 1, 2)"), 13,
         "Type mismatch"},
    };
    return cases;
}

// A size of this process from /proc/self/status ("VmHWM": its peak resident size,
// "VmRSS": its present one), in bytes, or -1.
qint64 StatusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(status.readAll());
    const auto match =
        QRegularExpression(QStringLiteral(R"(%1:\s+(\d+) kB)").arg(QLatin1String(field)))
            .match(text);
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

// Starts measuring the peak anew from the present size; false where the system cannot.
bool ResetPeakResident() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

class HostileScript : public ::testing::TestWithParam<Hostile> {
protected:
    HostileScript() {
        TeskCodeModule module;
        module.AddCode(QStringLiteral("Function Forever(n)\r\n  Forever(n + 1)\r\nEnd Function"));
        in.AddModule(module);
        host.data.insert(QStringLiteral("BIG"), TeskInterpreter::QuoteText(QString(1500000, u'z')));
        host.functions.insert(QStringLiteral("ECHO"), [](const QStringList& p) {
            return QStringLiteral("\"%1\"").arg(p.join(u','));
        });
    }

    TeskInterpreter in;
    ScriptHost host{in};
};

TEST_P(HostileScript, EndsWithItsErrorWhileTheHostAndOthersGoOn) {
    const Hostile& c = GetParam();
    const QString bystander =
        in.StartInstance(QStringLiteral("n = 0: for(i = 0, i < 300, i = i + 1, n = n + 1): n"));
    const QString hostile = in.StartInstance(c.script);
    QElapsedTimer total;
    total.start();
    qint64 longestRun = 0;
    while (in.RunningCount() > 0 && total.elapsed() < 20000) {
        QElapsedTimer one;
        one.start();
        in.Run(10000);
        longestRun = std::max(longestRun, one.elapsed());
    }
    ASSERT_EQ(in.RunningCount(), 0) << c.what;
    ASSERT_EQ(host.errorIds, QStringList{hostile}) << c.what;
    const QStringList parts = host.errors.first().split(u'|');
    EXPECT_EQ(parts.value(1).toInt(), c.error) << c.what << ": " << parts.value(2).toStdString();
    EXPECT_TRUE(parts.value(2).startsWith(QLatin1String(c.message)))
        << c.what << ": " << parts.value(2).toStdString();
    EXPECT_EQ(host.results.value(bystander), QStringLiteral("300")) << c.what;
    EXPECT_LT(longestRun, kSliceBoundMs) << c.what;

    // The host goes on: the same interpreter runs the next script as usual.
    EXPECT_EQ(host.Eval(QStringLiteral("1 + 1")), QStringLiteral("2"));
    // As an evaluation the script fails the same way, unless a machine too busy
    // to finish within the evaluation's time budget ends it there first.
    const QString evaluated = host.Eval(c.script);
    if (!evaluated.startsWith(QStringLiteral("#1003 ")))
        EXPECT_TRUE(evaluated.startsWith(QStringLiteral("#%1 ").arg(c.error)))
            << c.what << ": " << evaluated.left(200).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, HostileScript, ::testing::ValuesIn(HostileScripts()),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                             QString name = QString::fromUtf8(info.param.what);
                             name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
                             return name.toStdString();
                         });

TEST(HostileMemory, DoublingStaysWithinTheStringSpace) {
    if (!ResetPeakResident())
        GTEST_SKIP() << "this system cannot reset the peak resident size";
    const qint64 before = StatusBytes("VmRSS");
    TeskInterpreter in;
    ScriptHost host{in};
    in.StartInstance(QStringLiteral("s = \"x\": for(i = 0, i < 40, i = i + 1, s = s + s): 1"));
    host.RunAll(10000);
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors.first().endsWith(QStringLiteral("|14|Out of string space")));
    const qint64 growth = StatusBytes("VmHWM") - before;
    const qint64 limit = tesk::Machine::kStringSpace * qint64(sizeof(QChar));
    EXPECT_LT(growth, limit + 8 * 1024 * 1024) << "peak grew by " << growth << " bytes";
}

TEST(HostileTime, EvaluateStopsAtItsTimeBudget) {
    TeskInterpreter in;
    ScriptHost host{in};
    // Few steps, each making a text of two million characters: the steps alone would
    // take many seconds.
    const QString script =
        kMegaText + QStringLiteral(": for(n = 0, n < 30000, n = n + 1, x = a + a)");
    QElapsedTimer timer;
    timer.start();
    const QString answer = host.Eval(script);
    EXPECT_TRUE(answer.startsWith(QStringLiteral("#1003 The script ran longer than 1000 ms")))
        << answer.toStdString();
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST(HostileTime, EveryRunSliceIsShort) {
    TeskInterpreter in;
    ScriptHost host{in};
    in.StartInstance(kMegaText + QStringLiteral(": for(, True, , x = (a + \"y\" == a))"));
    in.StartInstance(QStringLiteral("for(, True, , )"));
    // A counting loop, resumed the quick way by the short runs between.
    in.StartInstance(QStringLiteral("t = 0: for(i = 0, i >= 0, i = i + 1, t = t + 1)"));
    for (int run = 0; run < 20; ++run) {
        in.Run(10);
        QElapsedTimer one;
        one.start();
        in.Run(INT_MAX);
        EXPECT_LT(one.elapsed(), kSliceBoundMs);
    }
    EXPECT_EQ(in.RunningCount(), 3);
    EXPECT_TRUE(host.errors.isEmpty());
}

// Whatever a host handler throws, only the interpreter's own error leaves it.
TEST(HostileHost, NoForeignExceptionLeavesTheInterpreter) {
    const std::function<void()> throwers[] = {
        [] { throw 42; },
        [] { throw std::bad_alloc(); },
        [] { throw std::logic_error("broken handler"); },
    };
    for (const auto& thrower : throwers) {
        TeskInterpreter in;
        ScriptHost host{in};
        host.onData = [&](const QString&, QString&, const QString&) { thrower(); };
        const QString id = in.StartInstance(QStringLiteral("x = Ask"));
        // Raised out of Run with the instance as its source, or (memory running
        // out) reported as the instance's error.
        try {
            in.Run(10);
            EXPECT_EQ(host.errorIds, QStringList{id});
        } catch (const TeskScriptError& e) {
            EXPECT_EQ(e.Source(), id);
        }
        EXPECT_EQ(in.RunningCount(), 0);
        bool done = false;
        QString result;
        EXPECT_THROW(in.Evaluate(QStringLiteral("Ask"), -1, done, result), TeskScriptError);
    }
}

} // namespace
