// Instances: ids, bounded steps, events, and a host that calls back into the
// interpreter from inside its events.
#include "scripthost.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>

namespace {

class Instances : public ::testing::Test {
protected:
    TeskInterpreter in;
    ScriptHost host{in};
};

TEST_F(Instances, FinishWithResultAndLeaveTheList) {
    const QString a = in.StartInstance(QStringLiteral("1 + 1"));
    const QString b = in.StartInstance(QStringLiteral("\"x\""));
    EXPECT_NE(a, b);
    ASSERT_EQ(in.RunningCount(), 2);
    EXPECT_EQ(in.Instances()[0]->ID(), a);
    in.Run(10);
    EXPECT_EQ(in.RunningCount(), 0);
    EXPECT_EQ(host.finished, (QStringList{a + QStringLiteral("=2"), b + QStringLiteral("=x")}));
}

TEST_F(Instances, ErrorsNameTheFailingStatement) {
    const QString id = in.StartInstance(QStringLiteral("x = 1\r\ny = x / 0\r\nz = 3"));
    const QString bad = in.StartInstance(QStringLiteral("x = (1"));
    host.RunAll();
    ASSERT_EQ(host.errors.size(), 2);
    EXPECT_EQ(host.errorIds, (QStringList{id, bad}));
    EXPECT_EQ(host.errors[0], QStringLiteral("y = x / 0|11|Division by zero"));
    EXPECT_TRUE(host.errors[1].startsWith(QStringLiteral("x = (1|1001|Syntax error in line 1")));
    EXPECT_TRUE(host.finished.isEmpty());
}

TEST_F(Instances, EndlessLoopCostsTenStepsATick) {
    int requests = 0;
    host.onData = [&](const QString&, QString& value, const QString&) {
        ++requests;
        value = QStringLiteral("1");
    };
    // One request per round of the loop, its test with its body being one step:
    // each tick of 10 steps runs a bounded number.
    in.StartInstance(QStringLiteral("for(i = 0, True, , x = Ping)"));
    in.Run(10);
    EXPECT_EQ(requests, 9); // init, then nine rounds
    for (int tick = 0; tick < 100; ++tick) {
        // A tick that ran out of its time slice (a busy or sanitised machine) may do less,
        // never more; one within its time does all ten steps.
        const int before = requests;
        QElapsedTimer took;
        took.start();
        in.Run(10);
        if (took.elapsed() < TeskInterpreter::kRunSliceMs)
            EXPECT_EQ(requests - before, 10) << "tick " << tick;
        else
            EXPECT_LE(requests - before, 10) << "tick " << tick;
    }
    EXPECT_EQ(in.RunningCount(), 1);

    // A user function's recursion is bounded the same way.
    TeskCodeModule module;
    module.AddCode(QStringLiteral("Function Forever(n)\r\n  Forever(n + 1)\r\nEnd Function"));
    in.AddModule(module);
    in.StartInstance(QStringLiteral("Forever(1)"));
    in.Run(10);
    EXPECT_EQ(in.RunningCount(), 2);
    host.RunAll(10, 100);
    EXPECT_TRUE(host.errors.value(0).contains(QStringLiteral("|28|Out of stack space")));
}

TEST_F(Instances, StepsAreStatementsAndTests) {
    TeskCodeModule module;
    module.AddCode(
        QStringLiteral("Function F()\r\n  1\r\nEnd Function\r\n"
                       "Function Down(n)\r\n  if(n > 0, Down(n - 1), 0)\r\nEnd Function"));
    in.AddModule(module);
    const struct {
        const char* script;
        int steps; // steps to finish
    } cases[] = {
        {"1", 1},
        {"a = 1: b = 2: c = 3", 3},
        {"if(1, 2, 3)", 1},                         // the test, with its branch's statement
        {"if(1, a = 1: b = 2, 3)", 3},              // a longer branch keeps its steps
        {"if(0, 2,)", 1},                           // the test only
        {"for(i = 0, i < 2, i = i + 1, )", 4},      // init, 3 tests (2 rounds with their step)
        {"for(i = 0, i < 2, i = i + 1, a = i)", 4}, // a simple body is part of its round
        {"for(i = 0, i < 2, i = i + 1, a = i: b = i)", 8}, // a longer one keeps its steps
        {"for(i = 0, i < 2, i = i + 1, if(i, 1, 2))", 6},  // as does an if: its test
        {"for(i = 0, i < 2, i = i + 1, F())", 6},          // and a call: its body
        {"F()", 2},                                        // the statement and F's body
        {"Down(3)", 5}, // the statement, then each of 4 calls its test
        {"' nothing", 0},
    };
    for (const auto& c : cases) {
        const QString id = in.StartInstance(QString::fromUtf8(c.script));
        if (c.steps > 0) {
            in.Run(c.steps - 1);
            EXPECT_FALSE(host.results.contains(id)) << c.script;
        }
        in.Run(1);
        EXPECT_TRUE(host.results.contains(id)) << c.script;
    }
}

// Number statements and tests take a quicker way; whatever their operands turn
// out to be (texts, statics, names the host answers, results too large), the
// answers, the failing statement and the steps stay those of the general rules.
TEST_F(Instances, QuickStepsAnswerAndCountAsTheGeneralOnes) {
    host.data.insert(QStringLiteral("LEVEL"), QStringLiteral("7"));
    const struct {
        const char* script;
        const char* answer; // or the failing statement and its error, "statement|number"
        int steps;
    } cases[] = {
        {"x = 1: y = x + 2", "3", 2},
        {"t = 0: for(i = 1, i <= 4, i = i + 1, t = t + i)", "10", 7},
        {"t = 0: for(i = 1, i <= 4, i = i + 1, t = t + i): t", "10", 8},
        {"s = \"a\": for(i = 1, i <= 3, i = i + 1, s = s + i): s", "a123", 7},
        {"t = \"1\": for(i = 1, i <= 4, i = i + 1, t = t + i): t", "11234", 8},
        {"x = \"2\": y = x * 3", "6", 2},
        {"Static n: n = 5: m = n + 1: n = n - m", "-1", 4},
        {"z = Level + 1", "8", 1},
        {"z = Missing + 1", "1", 1},
        {"x = \"5\": if(x < 10, 1, 2)", "1", 2},
        {"x = 5: if(x < y, 1, 2)", "2", 2},
        {"x = 5: if(x >= 5, 1, 2)", "1", 2},
        {"x = 5: if(x >= 5, x = x + 1, 2): x", "6", 3},
        {"x = 1e308: if(x > 0, y = x * 10, 0)", "y = x * 10|6", 2},
        {"x = 1: if(x, y = x / 0, 0)", "y = x / 0|11", 2},
        {"i = 0: for(, i < 3, i = i + 1, )", "", 5},
        {"for(i = 5, i < 3, i = i + 1, i)", "", 2},
        {"n = 0: for(i = 10, i != 0, i = i - 2, n = n + i)", "30", 8},
        {"x = 1e308: y = x * 10", "y = x * 10|6", 2},
        {"x = 1e308: for(i = 0, i < 2, i = i + 1, x = x + x)", "x = x + x|6", 3},
    };
    for (const auto& c : cases) {
        const QString script = QString::fromUtf8(c.script);
        const QString answer = QString::fromUtf8(c.answer);
        host.errors.clear();
        const QString id = in.StartInstance(script);
        int runs = 0;
        while (in.RunningCount() > 0 && runs < 1000) {
            in.Run(1);
            ++runs;
        }
        if (answer.contains(u'|')) {
            ASSERT_EQ(host.errors.size(), 1) << c.script;
            EXPECT_TRUE(host.errors.first().startsWith(answer + u'|'))
                << host.errors.first().toStdString();
        } else {
            EXPECT_EQ(host.results.value(id), answer) << c.script;
            EXPECT_EQ(host.Eval(script), answer) << c.script;
        }
        EXPECT_EQ(runs, c.steps) << c.script; // one step a run, the answer with the last
    }
}

// A run that resumes among quick steps (a counting loop made ready where the
// last run paused) hands the steps it leaves to the general machinery: whatever
// the slice, instances running side by side, quick or not, keep their answers
// and take the runs that their steps need.
TEST_F(Instances, SlicesOfAnySizeKeepAnswersAndSteps) {
    host.data.insert(QStringLiteral("LEVEL"), QStringLiteral("7"));
    host.functions.insert(QStringLiteral("SHOW"),
                          [](const QStringList& params) { return params.join(u' '); });
    TeskCodeModule module;
    module.AddCode(QStringLiteral(
        "Function Fib(n)\r\n  if(n < 2, n, Fib(n - 1) + Fib(n - 2))\r\nEnd Function"));
    in.AddModule(module);
    const struct {
        const char* script;
        const char* answer;
        int steps;
    } cases[] = {
        {"t = 0: for(i = 1, i <= 20, i = i + 1, t = t + i): t", "210", 24},
        {"n = 0: for(i = 10, i != 0, i = i - 2, n = n + i): m = n * 2: m", "60", 10},
        {"t = 0: for(i = 1, i <= 9, i = i + 1, t = t + i): t + Level", "52", 13},
        {"Fib(6)", "8", 26}, // its statement, then a step for each of 25 calls
        // Counting loops that add, with each ordering test, a counter or a fixed
        // operand, counting up or down.
        {"t = 0: for(i = 1, i < 20, i = i + 1, t = t + 3): t", "57", 23},
        {"t = 5: for(i = 30, i > 0, i = i - 3, t = t + i): t", "170", 14},
        {"k = -2: m = -8: t = 1: for(i = 8, i >= m, i = i - 1, t = t + k): t", "-33", 23},
        {"t = 0.5: for(i = 0.25, i <= 3, i = i + 0.5, t = t + i): t", "9.5", 10},
        // The host is handed the loop's variables as its last round left them.
        {"t = 0: for(i = 1, i <= 12, i = i + 1, t = t + i): Show(t, i)", "78 13", 16},
    };
    int run = 0;
    QHash<QString, int> finishedAt;
    QObject::connect(&in, &TeskInterpreter::InstanceFinished,
                     [&](const QString& id, const QString&) { finishedAt.insert(id, run); });
    for (const int slice : {1, 2, 3, 4, 5, 7, 10, 64}) {
        QStringList ids;
        for (const auto& c : cases)
            ids << in.StartInstance(QString::fromUtf8(c.script));
        run = 0;
        while (in.RunningCount() > 0 && run < 1000) {
            ++run;
            in.Run(slice);
        }
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const auto& c = cases[i];
            EXPECT_EQ(host.results.value(ids[i]), QString::fromUtf8(c.answer))
                << c.script << " in slices of " << slice;
            EXPECT_EQ(finishedAt.value(ids[i]), (c.steps + slice - 1) / slice)
                << c.script << " in slices of " << slice;
        }
    }
    EXPECT_TRUE(host.errors.isEmpty());
}

// Counting loops near the largest number end as the same loop run by the general
// rules does (a body written `x * 1` is no quick step): the same answer or error,
// after the same steps, in slices of any size.
TEST_F(Instances, LoopsNearTheLargestNumberEndAsTheGeneralRulesDo) {
    // Its answer (or error number and text) and the runs it took.
    const auto runIn = [&](const QString& script, int slice) {
        const QString id = in.StartInstance(script);
        const int runs = host.RunAll(slice, 100000);
        const qsizetype error = host.errorIds.indexOf(id);
        const QString end = error >= 0 ? host.errors[error].section(u'|', 1)
                                       : QStringLiteral("=") + host.results.value(id);
        return std::make_pair(end, runs);
    };
    const struct {
        const char* quick;
        const char* general;
    } cases[] = {
        // The total, or the counter, overflows in the second round.
        {"b = 1e308: t = 0: for(i = 1, i <= 5, i = i + 1, t = t + b): t",
         "b = 1e308: t = 0: for(i = 1, i <= 5, i = i + 1, t = t + b * 1): t"},
        {"t = 0: for(i = 0, i >= 0, i = i + 1e308, t = t + 1): t",
         "t = 0: for(i = 0, i >= 0, i = i + 1e308 * 1, t = t + 1): t"},
        // Large, but finite all along: from beyond the bound that spares a loop its
        // checks, from below it to beyond it, and a counter added as it grows.
        {"t = 1e300: for(i = 1, i <= 20, i = i + 1, t = t + 1e299): t",
         "t = 1e300: for(i = 1, i <= 20, i = i + 1, t = t + 1e299 * 1): t"},
        {"t = -1e294: for(i = 1, i <= 30, i = i + 1, t = t + 1e294): t",
         "t = -1e294: for(i = 1, i <= 30, i = i + 1, t = t + 1e294 * 1): t"},
        {"t = 0: for(i = 1e294, i < 1e296, i = i + 1e294, t = t + i): t",
         "t = 0: for(i = 1e294, i < 1e296, i = i + 1e294, t = t + i * 1): t"},
    };
    for (const auto& c : cases) {
        const auto [expected, steps] = runIn(QString::fromUtf8(c.general), 1);
        ASSERT_FALSE(expected.isEmpty()) << c.general;
        for (const int slice : {1, 2, 3, 4, 5, 7, 10, 64, 1000}) {
            const auto [end, runs] = runIn(QString::fromUtf8(c.quick), slice);
            EXPECT_EQ(end, expected) << c.quick << " in slices of " << slice;
            EXPECT_EQ(runs, (steps + slice - 1) / slice) << c.quick << " in slices of " << slice;
        }
    }
}

TEST_F(Instances, StopAndEndFromInsideAnEvent) {
    QString target;
    int afterStop = 0;
    host.onData = [&](const QString& name, QString& value, const QString& id) {
        if (name == u"StopMe")
            in.StopInstance(id);
        else if (name == u"EndOther")
            in.EndInstance(target);
        else
            ++afterStop;
        value = QStringLiteral("1");
    };
    const QString self = in.StartInstance(QStringLiteral("x = StopMe: y = Later"));
    in.StartInstance(QStringLiteral("w = EndOther: v = Later"));
    target = in.StartInstance(QStringLiteral("z = Later"));
    in.Run(10);
    EXPECT_EQ(afterStop, 1); // only "v = Later" ran: the target was ended before its turn
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_FALSE(host.results.contains(self));
    EXPECT_EQ(in.RunningCount(), 0);
}

TEST_F(Instances, EndingAQueuedInstanceInsideAnEventSkipsIt) {
    QString second;
    host.onFunction = [&](const QString&, const QStringList&, QString& value, const QString&) {
        in.EndInstance(second);
        value = QString();
    };
    in.StartInstance(QStringLiteral("Kill()"));
    second = in.StartInstance(QStringLiteral("Never.Asked"));
    in.Run(10);
    EXPECT_TRUE(host.dataAsked.isEmpty());
    EXPECT_EQ(in.RunningCount(), 0);
    EXPECT_EQ(host.finished.size(), 1);
}

TEST_F(Instances, StopFromTheErrorEventIsHarmless) {
    QObject::connect(&in, &TeskInterpreter::InstanceError,
                     [&](const QString& id, const QString&, int, const QString&) {
                         in.StopInstance(id); // a chat room releases the button
                     });
    QObject::connect(&in, &TeskInterpreter::InstanceFinished,
                     [&](const QString& id, const QString&) { in.EndInstance(id); });
    in.StartInstance(QStringLiteral("Bogus()"));
    in.StartInstance(QStringLiteral("1"));
    in.Run(10);
    EXPECT_EQ(host.errors.size(), 1);
    EXPECT_EQ(host.finished.size(), 1);
    EXPECT_EQ(in.RunningCount(), 0);
}

TEST_F(Instances, NestedRunReturnsAtOnceAndStartsWaitForTheNextRun) {
    QString started;
    host.onFunction = [&](const QString&, const QStringList&, QString& value, const QString&) {
        in.Run(10); // as a modal box's event loop would, from a timer
        started = in.StartInstance(QStringLiteral("\"later\""));
        value = QStringLiteral("\"done\"");
    };
    const QString first = in.StartInstance(QStringLiteral("Modal(): Modal()"));
    in.Run(1);
    EXPECT_TRUE(host.results.isEmpty());
    EXPECT_EQ(in.RunningCount(), 2);
    in.Run(10);
    EXPECT_EQ(host.results.value(first), QStringLiteral("done"));
    EXPECT_FALSE(host.results.contains(started));
    host.onFunction = nullptr;
    in.Run(10);
    EXPECT_EQ(host.results.value(started), QStringLiteral("later"));
}

TEST_F(Instances, ResetInsideAnEventKeepsTheRunningFunction) {
    TeskCodeModule module;
    module.AddCode(QStringLiteral("Event_X1()"));
    module.AddCode(QStringLiteral("a = Drop(): a + 1"));
    in.AddModule(module);
    host.onFunction = [&](const QString&, const QStringList&, QString& value, const QString&) {
        in.Reset();
        value = QStringLiteral("41");
    };
    const QString id = in.StartInstance(QStringLiteral("Event_X1()"));
    host.RunAll();
    EXPECT_EQ(host.results.value(id), QStringLiteral("42"));
    EXPECT_EQ(in.FindFunction(QStringLiteral("Event_X1")), nullptr);
}

// The modules are replaced (or only dropped) between two runs while an instance
// is paused inside their functions, F calling G: the paused calls finish with the
// code they began with, and every later call finds the functions of its time, or
// their faults (a syntax error, fewer parameters, none at all).
const QString kReplacedBy = QStringLiteral(
    "Function F(n)\r\n  n + 500\r\nEnd Function\r\nFunction G(n)\r\n  n * 20\r\nEnd Function");
const QString kBrokenBy = QStringLiteral(
    "Function F(n)\r\n  x = (1 +\r\nEnd Function\r\nFunction G(n)\r\n  1\r\nEnd Function");
const QString kNarrowedBy =
    QStringLiteral("Function F()\r\n  1\r\nEnd Function\r\nFunction G()\r\n  2\r\nEnd Function");
struct Replacement {
    int runs;              // one-step runs before the modules change
    const QString* module; // null: only dropped
    const char* answer;
};
const Replacement kReplacements[] = {
    {0, &kReplacedBy, "501502"}, {1, &kReplacedBy, "21502"}, {2, &kReplacedBy, "11502"},
    {3, &kReplacedBy, "11502"},  {4, &kReplacedBy, "11502"}, {5, &kReplacedBy, "11041"},
    {6, &kReplacedBy, "11021"},  {7, &kReplacedBy, "11021"}, {12, &kReplacedBy, "11021"},
    {1, nullptr, "#1002"},       {2, nullptr, "#1002"},      {6, nullptr, "11021"},
    {1, &kBrokenBy, "#1001"},    {4, &kBrokenBy, "#1001"},   {6, &kBrokenBy, "11021"},
    {1, &kNarrowedBy, "#1004"},  {4, &kNarrowedBy, "#1004"}, {6, &kNarrowedBy, "11021"},
};

TEST_F(Instances, ModulesReplacedWhileAnInstanceIsPausedInsideTheirFunctions) {
    for (const Replacement& r : kReplacements) {
        TeskCodeModule old;
        old.AddCode(QStringLiteral("Function F(n)\r\n  x = G(n): x + 1\r\nEnd Function\r\n"
                                   "Function G(n)\r\n  n * 10\r\nEnd Function"));
        ASSERT_TRUE(in.AddModule(old));
        const QString id = in.StartInstance(QStringLiteral("a = F(1): b = F(2): a * 1000 + b"));
        for (int i = 0; i < r.runs; ++i)
            in.Run(1);
        in.Reset();
        if (r.module) {
            TeskCodeModule replaced;
            replaced.AddCode(*r.module);
            in.AddModule(replaced);
        }
        host.RunAll(1);
        const QString answer =
            host.results.contains(id)
                ? host.results.value(id)
                : QStringLiteral("#%1").arg(host.errors.value(0).section(u'|', 1, 1));
        EXPECT_EQ(answer, QString::fromLatin1(r.answer))
            << "replaced after " << r.runs << " runs by "
            << (r.module ? r.module->left(40).toStdString() : "nothing");
        in.Reset();
        host.errors.clear();
    }
}

TEST_F(Instances, DestroyingTheInterpreterInsideAnEventStopsEverything) {
    auto owned = std::make_unique<TeskInterpreter>();
    TeskInterpreter* raw = owned.get();
    int asked = 0;
    QObject::connect(raw, &TeskInterpreter::RequestingData,
                     [&](const QString&, QString&, const QString&) {
                         ++asked;
                         owned.reset(); // the room closed inside the request
                     });
    raw->StartInstance(QStringLiteral("a = One: b = Two"));
    raw->StartInstance(QStringLiteral("c = Three"));
    raw->Run(10);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(owned, nullptr);
}

TEST_F(Instances, AHandlerThatThrowsEndsItsInstanceAndNamesIt) {
    host.onFunction = [&](const QString&, const QStringList&, QString&, const QString&) {
        throw std::runtime_error("handler broke");
    };
    const QString id = in.StartInstance(QStringLiteral("Boom()"));
    try {
        in.Run(10);
        ADD_FAILURE() << "Run did not fail";
    } catch (const TeskScriptError& e) {
        EXPECT_EQ(e.Source(), id);
        EXPECT_EQ(e.Description(), QStringLiteral("handler broke"));
    }
    EXPECT_EQ(in.RunningCount(), 0);
    // The interpreter still runs.
    const QString next = in.StartInstance(QStringLiteral("2"));
    in.Run(10);
    EXPECT_EQ(host.results.value(next), QStringLiteral("2"));
}

TEST_F(Instances, UnknownIdsAreIgnored) {
    in.StopInstance(QStringLiteral("<Instance:0>"));
    in.EndInstance(QString());
    EXPECT_EQ(in.RunningCount(), 0);
}

} // namespace
