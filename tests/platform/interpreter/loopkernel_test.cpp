// Loops made only of number steps run as routines over numbers: whole rounds at
// a time, the step budget checked per round. Wherever such a routine must hand
// over (a variable that holds no number, a result that is not finite, a slice
// that ends inside a round, a branch that gives the loop an empty value) the
// script ends exactly as by the general rules: the same answer or error (and its
// statement), after the same number of steps, in slices of any size.
#include "scripthost.h"

#include "platform/interpreter/teskcodemodule.h"
#include "platform/interpreter/teskprogram.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <chrono>
#include <climits>

namespace {

struct KernelCase {
    const char* what;
    const char* module; // code of a module, or empty
    const char* script;
    const char* end; // "=answer", or "statement|number|text"
};

const KernelCase kKernelCases[] = {
    {"a loop entered with a text of digits", "",
     "t = \"5\": for(i = 1, i <= 600, i = i + 1, t = t * 1 + i): t", "=180305"},
    {"a loop entered with a text that is no number", "",
     "t = \"x\": for(i = 1, i <= 600, i = i + 1, t = t * 1 + i): t",
     "t = t * 1 + i|13|Type mismatch: \"x\" is not a number"},
    {"a variable emptied inside the loop", "",
     "t = 0: for(i = 1, i <= 600, i = i + 1, t = if(i == 300, , 7) + t * 0 + 1): t", "=8"},
    {"an empty variable read in a round", "",
     "x = if(False, ): t = 0: for(i = 1, i <= 600, i = i + 1, t = t + x + i): t", "=180300"},
    {"a result turning too large in round 309", "",
     "x = 1: for(i = 1, i <= 2000, i = i + 1, x = x * 10): x", "x = x * 10|6|Overflow"},
    {"a temporary too large in round 309, the result finite", "",
     "x = 1: t = 0: for(i = 1, i <= 2000, i = i + 1, x = x * 10: t = 1 / (x * x)): t",
     "t = 1 / (x * x)|6|Overflow"},
    {"a division by zero in round 300", "",
     "t = 0: for(i = 1, i <= 600, i = i + 1, t = t + 1 / (300 - i)): t",
     "t = t + 1 / (300 - i)|11|Division by zero"},
    {"a test turning too large", "",
     "x = 1: n = 0: for(i = 1, x * x > 0, i = i + 1, x = x * 10: n = n + 1): n",
     "for(x * x > 0)|6|Overflow"},
    {"an if inside the loop giving it an empty value", "",
     "t = 0: v = for(i = 1, i <= 600, i = i + 1, if(i < 300, t = t + i, )): t + \"|\" + v",
     "=44850|"},
    {"an if inside the loop giving it a number last", "",
     "t = 0: v = for(i = 1, i <= 600, i = i + 1, if(i > 300, t = t + i, )): t + \"|\" + v",
     "=135150|135150"},
    {"several bodies and tests, a round of four steps", "",
     "a = 0: b = 0: for(i = 1, i <= 777, i = i + 1, a = a + i: b = b + a - i: "
     "if(b > 1000, b = b - 1000, )): a + b",
     "=77738029"},
    {"ifs inside ifs with stores of constants", "",
     "s = 0: t = 0: for(i = 1, i <= 900, i = i + 1, s = if(FLOOR(i / 3) * 3 == i, "
     "if(FLOOR(i / 5) * 5 == i, 15, 3), 1): t = t + s): t",
     "=2220"},
    {"nested loops", "",
     "t = 0: for(i = 1, i <= 40, i = i + 1, for(j = 1, j <= i, j = j + 1, t = t + i * j)): t",
     "=347270"},
    {"nested loops whose inner one is empty", "",
     "t = 0: for(i = 1, i <= 300, i = i + 1, for(j = 1, j < 1, j = j + 1, t = t + 1): "
     "t = t + 2): t",
     "=600"},
    {"a loop whose test is a value", "", "n = 700: t = 0: for(, n, n = n - 1, t = t + -n): t",
     "=-245350"},
    {"a loop of a Static variable", "",
     "Static s: s = 0: for(i = 1, i <= 600, i = i + 1, s = s + i): s", "=180300"},
    {"a loop in a module function, called twice",
     "Function Sum(n)\r\n  t = 0\r\n"
     "  for(i = 1, i <= n, i = i + 1, t = t + FLOOR(i / 2))\r\n  t\r\nEnd Function",
     "Sum(500) + Sum(301)", "=85150"},
    {"an if's branches working out a variable's value", "",
     "c = 0: for(n = 1, n <= 30, n = n + 1, m = n: for(, m != 1, c = c + 1, "
     "m = if(FLOOR(m / 2) * 2 == m, m / 2, 3 * m + 1))): c",
     "=441"},
    {"a branch's value that is no number", "",
     "x = \"a\": t = 0: for(i = 1, i <= 600, i = i + 1, t = if(i < 300, i * 2, x + i)): t",
     "=a600"},
    {"statements that are only a number worked out", "",
     "t = 0: v = for(i = 1, i <= 600, i = i + 1, t = t + i: i * 2: t - i): t + \"|\" + v",
     "=180300|179700"},
    {"a statement that is only a number, too large in round 155", "",
     "x = 1: v = for(i = 1, i <= 400, i = i + 1, x = x * 10: x * x): v", "x * x|6|Overflow"},
    {"a loop that never runs its body", "",
     "t = 5: v = for(i = 1, i < 1, i = i + 1, t = t + i): t + \"|\" + v", "=5|"},
    // A test that is a calculation holds unless the whole calculation is 0.
    {"a loop test that is a difference", "", "t = 0: for(i = 1, i - 4, i = i + 1, t = t + i): t",
     "=6"},
    {"a loop test that is a difference the other way round", "",
     "t = 0: for(i = 1, 4 - i, i = i + 1, t = t + i): t", "=6"},
    {"a loop test of two operations", "", "t = 0: for(i = 4, i / 2 - 0.5, i = i - 1, t = t + i): t",
     "=9"},
    {"an if's test that is a difference", "",
     "t = 0: for(i = 1, i <= 5, i = i + 1, if(i - 3, t = t + 1)): t", "=4"},
    {"an if's test that is always 0", "",
     "t = 0: for(i = 1, i <= 5, i = i + 1, if(i * 0, t = t + 1)): t", "=0"},
    {"an if's test of a negated value", "",
     "t = 0: for(i = -2, i <= 2, i = i + 1, if(-i, t = t + 1, t = t + 10)): t", "=14"},
    {"an if's test rounded down", "",
     "t = 0: for(i = 1, i <= 9, i = i + 1, if(FLOOR(i / 4), t = t + i)): t", "=39"},
};

class LoopKernel : public ::testing::TestWithParam<KernelCase> {};

TEST_P(LoopKernel, EndsAsTheGeneralRulesInSlicesOfAnySize) {
    const KernelCase& c = GetParam();
    TeskInterpreter in;
    if (*c.module) {
        TeskCodeModule module;
        module.AddCode(QString::fromUtf8(c.module));
        in.AddModule(module);
    }
    ScriptHost host{in};
    const QString script = QString::fromUtf8(c.script);
    const auto quick = qScopeGuard([] { tesk::SetQuickSteps(true); });
    tesk::SetQuickSteps(false);
    const Ending general = RunIn(in, host, script, 1);
    const QString evaluated = host.Eval(script);
    tesk::SetQuickSteps(true);
    ASSERT_EQ(general.end, QString::fromUtf8(c.end)) << c.what;
    EXPECT_EQ(host.Eval(script), evaluated) << c.what;
    // Slice 1 took a run per step, and one more that gives the answer or fails.
    for (const int slice : {1, 2, 3, 4, 5, 7, 64, 254, 255, 256, 257, 1000, INT_MAX}) {
        const Ending e = RunIn(in, host, script, slice);
        EXPECT_EQ(e.end, general.end) << c.what << " in slices of " << slice;
        const int runs = slice == INT_MAX ? 1 : (general.runs + slice - 1) / slice;
        EXPECT_EQ(e.runs, runs) << c.what << " in slices of " << slice;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LoopKernel, ::testing::ValuesIn(kKernelCases),
                         [](const ::testing::TestParamInfo<KernelCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// Loops too long or too deep for a routine of their own, and loops just within
// that, end as by the general rules.
TEST(LoopKernelSize, LongAndDeepLoopsEndAsTheGeneralRules) {
    QStringList scripts;
    for (const int n : {100, 600, 1500}) {
        QStringList body;
        for (int i = 0; i < n; ++i)
            body << QStringLiteral("a = a + %1").arg(i % 7);
        scripts << QStringLiteral("a = 0: for(i = 1, i <= 20, i = i + 1, %1): a")
                       .arg(body.join(QStringLiteral(": ")));
    }
    for (const int depth : {50, 300}) {
        QString nested = QStringLiteral("a = a + 1");
        for (int i = 0; i < depth; ++i)
            nested = QStringLiteral("if(i > %1, %2, a = a - 1)").arg(i % 5).arg(nested);
        scripts << QStringLiteral("a = 0: for(i = 1, i <= 20, i = i + 1, %1): a").arg(nested);
    }
    TeskInterpreter in;
    ScriptHost host{in};
    const auto quick = qScopeGuard([] { tesk::SetQuickSteps(true); });
    for (const QString& script : scripts) {
        tesk::SetQuickSteps(false);
        const Ending general = RunIn(in, host, script, 1);
        tesk::SetQuickSteps(true);
        ASSERT_TRUE(general.end.startsWith(u'=')) << general;
        for (const int slice : {1, 7, 1000, INT_MAX}) {
            const Ending e = RunIn(in, host, script, slice);
            EXPECT_EQ(e.end, general.end) << script.left(60).toStdString() << " in " << slice;
            const int runs = slice == INT_MAX ? 1 : (general.runs + slice - 1) / slice;
            EXPECT_EQ(e.runs, runs) << script.left(60).toStdString() << " in " << slice;
        }
    }
}

// An endless loop of number steps is bounded as any other: Evaluate stops it at
// its step budget, and a Run of many steps pauses at its time.
TEST(LoopKernelSize, EndlessLoopsStopAtTheirBudgetAndTime) {
    TeskInterpreter in;
    ScriptHost host{in};
    const QString script = QStringLiteral("n = 0: for(, 1, n = n + 1, m = n * 2)");
    const auto quick = qScopeGuard([] { tesk::SetQuickSteps(true); });
    tesk::SetQuickSteps(false);
    const QString general = host.Eval(script);
    tesk::SetQuickSteps(true);
    EXPECT_TRUE(general.startsWith(QStringLiteral("#1003"))) << general.toStdString();
    EXPECT_EQ(host.Eval(script), general);
    in.StartInstance(script);
    const auto start = std::chrono::steady_clock::now();
    in.Run(INT_MAX);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(in.RunningCount(), 1);
    EXPECT_LT(took, std::chrono::milliseconds(500)); // about 20 ms, with room for a busy machine
}

} // namespace
