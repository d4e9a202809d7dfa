// Random scripts run every way there is: whole, in slices of several sizes, and
// through Evaluate, with the quick way of number steps and by the general rules
// alone. Answers, errors, the failing statement and the steps taken all agree.
#include "scripthost.h"

#include "platform/interpreter/teskprogram.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QScopeGuard>

#include <climits>

namespace {

// Scripts of a few variables, numbers (some near the largest), texts of digits
// and of letters, arithmetic, FLOOR, comparisons, ifs and bounded loops.
class ScriptMaker {
public:
    explicit ScriptMaker(quint32 seed) : m_random(seed) {}

    QString Script() {
        QStringList statements;
        const int n = 2 + Pick(5);
        for (int i = 0; i < n; ++i)
            statements << Statement(2);
        statements << QStringLiteral("a + \"|\" + b + \"|\" + c + \"|\" + i + \"|\" + k + m");
        return statements.join(QStringLiteral(": "));
    }

private:
    int Pick(int n) { return static_cast<int>(m_random.bounded(n)); }

    QString Variable() {
        static const char* const names[] = {"a", "b", "c", "i", "A", "j"};
        return QString::fromLatin1(names[Pick(6)]);
    }
    // A variable, or a loop's counter, to read.
    QString Read() {
        static const char* const names[] = {"a", "b", "c", "i", "A", "j", "k", "m"};
        return QString::fromLatin1(names[Pick(8)]);
    }

    QString Number() {
        static const char* const numbers[] = {"0",  "1",     "2",      "3",     "7",    "0.5",
                                              "-4", "1e308", "\"12\"", "\"x\"", "\"\"", "\" 3 \""};
        return QString::fromLatin1(numbers[Pick(12)]);
    }

    QString Operand(int depth) {
        switch (depth > 0 ? Pick(5) : Pick(2)) {
        case 0:
            return Read();
        case 1:
            return Number();
        case 2:
            return QStringLiteral("FLOOR(%1)").arg(Expression(depth - 1));
        case 3:
            return QStringLiteral("-") + Operand(depth - 1);
        default:
            return u'(' + Expression(depth - 1) + u')';
        }
    }

    QString Expression(int depth) {
        static const char* const ops[] = {" + ", " - ", " * ", " / "};
        QString e = Operand(depth);
        const int links = Pick(3);
        for (int i = 0; i < links; ++i)
            e += QString::fromLatin1(ops[Pick(4)]) + Operand(depth);
        return e;
    }

    QString Condition(int depth) {
        static const char* const comparisons[] = {" == ", " != ", " < ", " <= ", " > ", " >= "};
        if (Pick(6) == 0)
            return Expression(depth);
        return Expression(depth) + QString::fromLatin1(comparisons[Pick(6)]) + Expression(depth);
    }

    QString Statement(int depth) {
        switch (depth > 0 ? Pick(4) : 0) {
        case 0:
        case 1:
            return Variable() + QStringLiteral(" = ") + Expression(1);
        case 2:
            return QStringLiteral("if(%1, %2, %3)")
                .arg(Condition(1), Statement(depth - 1),
                     Pick(2) ? Statement(depth - 1) : QString());
        default: {
            // Its counter is a name no other statement assigns, so that it ends.
            const QString v = depth > 1 ? QStringLiteral("k") : QStringLiteral("m");
            return QStringLiteral("for(%1 = %2, %1 < %3, %1 = %1 + %4, %5)")
                .arg(v)
                .arg(Pick(3))
                .arg(1 + Pick(12))
                .arg(1 + Pick(3))
                .arg(Pick(3) ? Statement(depth - 1)
                             : Statement(depth - 1) + QStringLiteral(": ") + Statement(depth - 1));
        }
        }
    }

    QRandomGenerator m_random;
};

TEST(Differential, QuickStepsSlicesAndEvaluateAgree) {
    TeskInterpreter in;
    ScriptHost host{in};
    const auto quick = qScopeGuard([] { tesk::SetQuickSteps(true); });
    for (quint32 seed = 1; seed <= 400; ++seed) {
        const QString script = ScriptMaker(seed).Script();
        // By the general rules alone: the reference.
        tesk::SetQuickSteps(false);
        const Ending general = RunIn(in, host, script, 1);
        const QString evaluatedGeneral = host.Eval(script);
        tesk::SetQuickSteps(true);
        const int steps = general.runs - 1; // the last run only gives the answer
        EXPECT_EQ(host.Eval(script), evaluatedGeneral) << script.toStdString();
        if (general.end.startsWith(u'='))
            EXPECT_EQ(QStringLiteral("=") + evaluatedGeneral, general.end) << script.toStdString();
        for (const int slice : {1, 2, 3, 7, 64, 1000, INT_MAX}) {
            const Ending e = RunIn(in, host, script, slice);
            EXPECT_EQ(e.end, general.end) << script.toStdString() << " in slices of " << slice;
            const int runs = slice == INT_MAX ? 1 : (steps + 1 + slice - 1) / slice;
            if (general.end.startsWith(u'='))
                EXPECT_EQ(e.runs, std::max(runs, 1))
                    << script.toStdString() << " in slices of " << slice;
        }
    }
}

} // namespace
