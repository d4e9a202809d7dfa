// Random scripts from a seeded grammar, each run by the general instructions alone
// (the reference) and again with every combination of the quick ways the compiler
// knows (tesk::kEveryFastPath: a quick way added there is covered here at once),
// whole, in slices of 1 to 1,000 steps, through Evaluate and through Evaluate's
// stepped form. Answers, errors (and their statements), the steps taken and the
// requests made to the host all agree.
//
// Every run takes a fresh seed, printed with any failure; TESK_GENERATOR_SEED=<n>
// runs that seed again.
#include "scripthost.h"

#include "platform/interpreter/teskcodemodule.h"
#include "platform/interpreter/teskprogram.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <random>

namespace {

// Functions every script may call: recursion, a Static value, a loop whose test
// is a calculation, recursion that branches. Each ends whatever it is given.
const char* const kFixedFunctions = "Function Sum(n)\r\n"
                                    "  if(n > 0, n + Sum(n - 1), 0)\r\n"
                                    "End Function\r\n"
                                    "Function Cnt(d)\r\n"
                                    "  Static c\r\n"
                                    "  c = c + d\r\n"
                                    "  c\r\n"
                                    "End Function\r\n"
                                    "Function Tri(n)\r\n"
                                    "  m = n\r\n"
                                    "  if(m > 20, m = 20)\r\n"
                                    "  if(m < 0, m = 0)\r\n"
                                    "  t = 0\r\n"
                                    "  for(q = 1, q - FLOOR(m) - 1, q = q + 1, t = t + q * 2)\r\n"
                                    "  t\r\n"
                                    "End Function\r\n"
                                    "Function Fib(n)\r\n"
                                    "  if(n < 2, n, if(n > 9, 0, Fib(n - 1) + Fib(n - 2)))\r\n"
                                    "End Function\r\n";

// A script and the module function G it may call, made from one seed.
struct Generated {
    QString module;
    QString script;
};

class Grammar {
public:
    explicit Grammar(std::uint64_t seed) : m_random(seed) {}

    Generated Make() {
        Generated g;
        // G's own variables are its parameter and locals of the same names as the
        // script's: a function sees none of the script's.
        m_inFunction = true;
        g.module = QString::fromLatin1(kFixedFunctions) + QStringLiteral("Function G(p)\r\n") +
                   Sequence(2 + Pick(3), 1).join(QStringLiteral("\r\n")) +
                   QStringLiteral("\r\nEnd Function\r\n");
        m_inFunction = false;
        QStringList statements;
        if (Pick(3) == 0)
            statements << QStringLiteral("Static w");
        for (const char* name : {"a", "b", "c"}) {
            if (Pick(5))
                statements << QString::fromLatin1(name) + QStringLiteral(" = ") + Literal();
        }
        if (Pick(2))
            statements << QStringLiteral("s = \"ab\"");
        statements << Sequence(2 + Pick(5), 0);
        statements << QStringLiteral("a + \"|\" + b + \"|\" + c + \"|\" + s + \"|\" + w");
        g.script = statements.join(Pick(2) ? QStringLiteral(": ") : QStringLiteral("\r\n"));
        return g;
    }

private:
    int Pick(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    template <size_t N> QString OneOf(const char* const (&words)[N]) {
        return QString::fromLatin1(words[Pick(static_cast<int>(N))]);
    }

    QStringList Sequence(int n, int loops) {
        QStringList statements;
        for (int i = 0; i < n; ++i)
            statements << Statement(loops, 2);
        return statements;
    }

    // A variable to assign.
    QString Target() {
        if (m_inFunction && Pick(3) == 0)
            return QStringLiteral("p");
        static const char* const names[] = {"a", "b", "c", "s", "w", "A"};
        return OneOf(names);
    }

    // A variable to read: one assigned, a loop's counter, or now and then one
    // never set (a request to the host).
    QString Read() {
        if (!m_counters.isEmpty() && Pick(3) == 0)
            return m_counters[Pick(static_cast<int>(m_counters.size()))];
        if (m_inFunction && Pick(3) == 0)
            return QStringLiteral("p");
        if (Pick(12) == 0) {
            static const char* const unset[] = {"B", "i", "u"};
            return OneOf(unset);
        }
        static const char* const names[] = {"a", "b", "c", "w", "A"};
        return OneOf(names);
    }

    QString Number() {
        static const char* const numbers[] = {"0",  "1",    "2",  "3",    "7", "0.5", "0.1",  "4",
                                              "12", "2.25", "-4", "1e15", "5", "10",  "0.25", "9"};
        return Pick(40) == 0 ? QStringLiteral("1e308") : OneOf(numbers);
    }
    // A number to divide by: seldom 0.
    QString Divisor() {
        static const char* const divisors[] = {"2", "3", "4", "0.5", "7"};
        return Pick(5) ? OneOf(divisors) : Operand(0);
    }

    QString Literal() {
        if (Pick(6))
            return Number();
        static const char* const digits[] = {"\"12\"", "\" 3 \"", "\"-3\"", "\"1.5\""};
        static const char* const others[] = {"\"x\"", "\"\"", "True", "\"True\""};
        return Pick(6) ? OneOf(digits) : OneOf(others);
    }

    QString Request() {
        switch (Pick(16)) {
        case 0:
            return QStringLiteral("Hp");
        case 1:
            return QStringLiteral("Name");
        case 2:
            return QStringLiteral("Flag");
        case 3:
            return QStringLiteral("Hp.Max");
        case 4:
            return QStringLiteral("ECHO(%1)").arg(Expression(0));
        case 5:
            return QStringLiteral("ROLL(%1)").arg(Expression(0));
        case 6:
            return QStringLiteral("Twice(%1, %2)").arg(Expression(0), Expression(0));
        case 7:
            return QStringLiteral("Name.Len");
        case 8:
            return QStringLiteral("Nothing(1)");
        default:
            return QStringLiteral("Hp");
        }
    }

    QString Call() {
        static const char* const functions[] = {"Sum", "Cnt", "Tri", "Fib", "G"};
        QString name = OneOf(functions);
        if (name == u"G" && m_inFunction)
            name = QStringLiteral("Sum"); // G calling itself without end
        return name + u'(' + Expression(0) + u')';
    }

    QString Operand(int depth) {
        const int kind = Pick(depth > 0 ? 24 : 20);
        if (kind < 10)
            return Read();
        if (kind < 16)
            return Literal();
        if (kind == 16)
            return Pick(3) == 0 ? Request() : Read();
        if (kind == 17)
            return Pick(2) == 0 ? Call() : Number();
        if (kind == 18)
            return QStringLiteral("FLOOR(%1)").arg(depth > 0 ? Expression(depth - 1) : Read());
        if (kind == 19 || kind == 20)
            return QStringLiteral("-") + Operand(depth > 0 ? depth - 1 : 0);
        return u'(' + Expression(depth - 1) + u')';
    }

    QString Expression(int depth) {
        static const char* const ops[] = {" + ", " - ", " * ", " / "};
        QString e = Operand(depth);
        const int links = Pick(3);
        for (int i = 0; i < links; ++i) {
            const QString op = OneOf(ops);
            e += op + (op == u" / " ? Divisor() : Operand(depth));
        }
        return e;
    }

    // A test: mostly a comparison, often a calculation (holds unless 0).
    QString Condition() {
        static const char* const comparisons[] = {
            " == ", " != ", " < ", " <= ", " > ", " >= ", " <> "};
        switch (Pick(8)) {
        case 0:
        case 1: {
            // A calculation that is 0 now and then.
            static const char* const forms[] = {"%1 - %2",       "%2 - %1",
                                                "%1 * 0",        "FLOOR(%1 / 2) * 2 - %1",
                                                "(%1 - %2) * 3", "%1 / 2 - 0.5"};
            return OneOf(forms)
                .replace(QStringLiteral("%1"), Read())
                .replace(QStringLiteral("%2"), QString::number(Pick(5)));
        }
        case 2:
            return Expression(1);
        default:
            return Expression(1) + OneOf(comparisons) + Expression(1);
        }
    }

    QString Statement(int loops, int depth) {
        const int kind = depth > 0 ? Pick(12) : Pick(4);
        if (kind < 4)
            return Target() + QStringLiteral(" = ") + Expression(1);
        if (kind == 4) {
            if (Pick(2))
                return Expression(1); // a statement that is only a value
            // A value that turns from number to text and back.
            static const char* const turns[] = {"%1 = %1 + \"\"", "%1 = %1 * 1", "%1 = %1 + \"1\"",
                                                "s = s + %1", "%1 = if(%1 > 50, \"9\", %1 + 1)"};
            return OneOf(turns).replace(QStringLiteral("%1"), Target());
        }
        if (kind == 5)
            return Target() + QStringLiteral(" = ") + Request();
        if (kind < 8) {
            // A branch of one statement is part of the test's step; of two, not.
            const QString then = Pick(3) ? Statement(loops, depth - 1)
                                         : Statement(loops, depth - 1) + QStringLiteral(": ") +
                                               Statement(loops, depth - 1);
            return QStringLiteral("if(%1, %2%3)")
                .arg(Condition(), then,
                     Pick(2) ? QStringLiteral(", ") + Statement(loops, depth - 1) : QString());
        }
        if (kind == 8 && !m_counters.isEmpty())
            return Exit();
        if (kind == 8)
            return Target() + QStringLiteral(" = ") + Call();
        if (loops >= 2 || m_counters.size() >= 2)
            return Target() + QStringLiteral(" = ") + Expression(1);
        return Loop(loops, depth);
    }

    // Leaves the innermost loop early: its counter is set so that its step reaches
    // the end its test looks for.
    QString Exit() {
        const Counter& c = m_loops.back();
        return QStringLiteral("if(%1, %2 = %3)")
            .arg(Condition(), c.name, QString::number(c.end - c.by));
    }

    struct Counter {
        QString name;
        int end = 0;
        int by = 1;
    };

    // A loop that ends: its counter is a name no other statement assigns, counted
    // from its start by a fixed step to an end its test finds (a calculated test
    // is 0 exactly there).
    QString Loop(int loops, int depth) {
        const QString name = m_counters.isEmpty() ? QStringLiteral("k") : QStringLiteral("j");
        const int by = 1 + Pick(3);
        const int from = Pick(4);
        const int rounds = Pick(depth > 1 ? 14 : 6);
        const int end = from + by * rounds;
        QString test;
        bool compared = true;
        switch (Pick(7)) {
        case 0:
            test = QStringLiteral("%1 <= %2");
            break;
        case 1:
            test = QStringLiteral("%2 > %1");
            break;
        case 2:
            test = QStringLiteral("%1 - %2");
            compared = false;
            break;
        case 3:
            test = QStringLiteral("%2 - %1");
            compared = false;
            break;
        case 4:
            test = QStringLiteral("(%1 - %2) * 2");
            compared = false;
            break;
        case 5:
            test = QStringLiteral("%1 / %2 - 1");
            compared = false;
            break;
        default:
            test = QStringLiteral("%1 < %2");
            break;
        }
        if (!compared && end == 0)
            test = QStringLiteral("%1 <= %2"); // a division by 0, every round
        // A counter that starts as a text of digits grows as a text: only a
        // comparison ends it.
        const QString start =
            compared && Pick(6) == 0 ? QStringLiteral("\"%1\"").arg(from) : QString::number(from);
        m_counters << name;
        m_loops.push_back(Counter{name, end, by});
        const int statements = 1 + (Pick(3) == 0 ? 1 + Pick(2) : 0);
        QStringList body;
        for (int i = 0; i < statements; ++i)
            body << Statement(loops + 1, depth - 1);
        m_loops.pop_back();
        m_counters.removeLast();
        const QString init = name + QStringLiteral(" = ") + start;
        const QString loop = QStringLiteral("for(%1, %2, %3 = %3 + %4, %5)");
        const QString rest = test.arg(name).arg(end);
        const QString joined = body.join(QStringLiteral(": "));
        const QString step = QString::number(by);
        // The counter set by a statement of its own, or by the loop's first part.
        if (Pick(4) == 0)
            return init + QStringLiteral(": ") + loop.arg(QString(), rest, name, step, joined);
        return loop.arg(init, rest, name, step, joined);
    }

    std::mt19937_64 m_random;
    bool m_inFunction = false;
    QStringList m_counters;
    std::vector<Counter> m_loops;
};

// The most steps a script is followed for: one still running then is compared
// up to there.
constexpr int kStepCap = 3000;
// A Run that lasted less than this cannot have paused for its time (one instance
// gets its whole slice): its steps are exact.
constexpr auto kUntimed = std::chrono::milliseconds(TeskInterpreter::kRunSliceMs - 2);

struct Outcome {
    QString end;       // "=answer", "#number text", or "running"
    QString statement; // where an instance failed
    int runs = 0;
    bool timed = false; // a run may have paused for its time: the runs tell no steps
    QStringList requests;
};

// A fresh interpreter with the module, and a host that answers deterministically.
struct Bench {
    explicit Bench(const QString& module) {
        TeskCodeModule m;
        m.AddCode(module);
        in.AddModule(m);
        host.onData = [this](const QString& name, QString& value, const QString&) {
            const QString upper = name.toUpper();
            if (upper == u"HP")
                value = QStringLiteral("12");
            else if (upper == u"NAME")
                value = QStringLiteral("\"Bob\"");
            else if (upper == u"FLAG")
                value = QStringLiteral("True");
            else if (upper == u"HP.MAX")
                value = QStringLiteral("30");
            else if (upper.endsWith(u".LEN"))
                value = QString::number(name.size());
            requests << u'?' + name;
        };
        QObject::connect(
            &in, &TeskInterpreter::InstanceError,
            [this](const QString&, const QString& expr, int number, const QString& text) {
                error = QStringLiteral("#%1 %2").arg(number).arg(text);
                statement = expr;
            });
        host.onFunction = [this](const QString& name, const QStringList& params, QString& value,
                                 const QString&) {
            const QString upper = name.toUpper();
            if (upper == u"ECHO" && params.size() == 1)
                value = params[0];
            else if (upper == u"ROLL")
                value = QString::number(params.join(QString()).size() % 6 + 1);
            else if (upper == u"TWICE" && params.size() == 2)
                value = TeskInterpreter::QuoteText(params[0] + params[1]);
            requests << u'!' + name + u'(' + params.join(u'|') + u')';
        };
    }
    TeskInterpreter in;
    ScriptHost host{in};
    QStringList requests;
    QString error; // of the instance that failed: "#number text", and its statement
    QString statement;
};

Outcome RunInstance(const Generated& g, int slice, int maxRuns) {
    Bench b(g.module);
    const QString id = b.in.StartInstance(g.script);
    Outcome o;
    // A run paused for its time needs more of them.
    while (b.in.RunningCount() > 0 && (o.runs < maxRuns || (o.timed && o.runs < 4 * maxRuns))) {
        const auto start = std::chrono::steady_clock::now();
        b.in.Run(slice);
        o.timed = o.timed || std::chrono::steady_clock::now() - start >= kUntimed;
        ++o.runs;
    }
    o.requests = b.requests;
    if (!b.error.isEmpty()) {
        o.end = b.error;
        o.statement = b.statement;
    } else if (b.host.results.contains(id))
        o.end = u'=' + b.host.results.value(id);
    else
        o.end = QStringLiteral("running");
    return o;
}

// Evaluate's result, or its error as "#number text".
QString Evaluated(Bench& b, const QString& script, int mode, bool& done) {
    QString result;
    try {
        b.in.Evaluate(script, mode, done, result);
    } catch (const TeskScriptError& e) {
        done = true;
        return QStringLiteral("#%1 %2").arg(e.Number()).arg(e.Description());
    }
    return result;
}

Outcome RunEvaluate(const Generated& g) {
    Bench b(g.module);
    bool done = false;
    const QString answer = Evaluated(b, g.script, -1, done);
    return {answer.startsWith(u'#') ? answer : u'=' + answer, {}, 0, false, b.requests};
}

// The stepped form, one statement a call, until done; its last literal read back.
Outcome RunStepped(const Generated& g) {
    Bench b(g.module);
    QString current = g.script;
    bool done = false;
    for (int calls = 0; !done && calls < 200; ++calls) {
        const QString next = Evaluated(b, current, 1, done);
        if (next.startsWith(u'#'))
            return {next, {}, 0, false, b.requests};
        current = next;
    }
    if (!done)
        return {QStringLiteral("more than 200 statements"), {}, 0, false, b.requests};
    const QStringList requests = b.requests;
    bool unused = false;
    return {u'=' + Evaluated(b, current, -1, unused), {}, 0, false, requests};
}

// The seed of this run: given, or new.
std::uint64_t BaseSeed() {
    static const std::uint64_t seed = [] {
        if (const char* given = std::getenv("TESK_GENERATOR_SEED"); given && *given)
            return static_cast<std::uint64_t>(std::strtoull(given, nullptr, 10));
        return (static_cast<std::uint64_t>(std::random_device{}()) << 20) ^
               static_cast<std::uint64_t>(
                   std::chrono::steady_clock::now().time_since_epoch().count());
    }();
    return seed;
}

constexpr int kBatches = 12;
// Scripts per batch: a sanitised build runs them some fifty times slower, and
// takes fewer so that the program keeps to its minute; TESK_GENERATOR_SCRIPTS=<n>
// asks for n (for a longer search).
int ScriptsPerBatch() {
    if (const char* given = std::getenv("TESK_GENERATOR_SCRIPTS"); given && *given)
        return std::max(1, std::atoi(given) / kBatches);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 50;
#else
    return 200;
#endif
}

class Generator : public ::testing::TestWithParam<int> {};

TEST_P(Generator, EveryQuickWayEndsAsTheGeneralInstructions) {
    const std::uint64_t base = BaseSeed();
    const auto restore = qScopeGuard([] { tesk::SetFastPaths(tesk::kEveryFastPath); });
    std::mt19937_64 slices(base + static_cast<std::uint64_t>(GetParam()));
    int failed = 0;
    const int scripts = ScriptsPerBatch();
    for (int n = 0; n < scripts && failed < 3; ++n) {
        const std::uint64_t seed = base + static_cast<std::uint64_t>(GetParam()) * 1000003u +
                                   static_cast<std::uint64_t>(n);
        const Generated g = Grammar(seed).Make();
        const auto where = [&](const std::string& how) {
            return "seed " + std::to_string(base) + ", script " + std::to_string(seed) +
                   " (TESK_GENERATOR_SEED=" + std::to_string(base) + "), " + how + "\n  module:\n" +
                   g.module.toStdString() + "\n  script: " + g.script.toStdString();
        };
        bool scriptFailed = false;
        // A difference, told with everything needed to see it again.
        const auto same = [&](const auto& got, const auto& expected, const std::string& how) {
            if (got == expected)
                return;
            scriptFailed = true;
            ADD_FAILURE() << where(how) << "\n  got:      " << ::testing::PrintToString(got)
                          << "\n  expected: " << ::testing::PrintToString(expected);
        };
        tesk::SetFastPaths(0);
        const Outcome reference = RunInstance(g, 1, kStepCap);
        const bool running = reference.end == u"running";
        const int steps = reference.runs - 1; // the last run only ends it
        std::optional<Outcome> evaluated;
        std::optional<Outcome> stepped;
        if (!running) {
            evaluated = RunEvaluate(g);
            stepped = RunStepped(g);
            // Evaluate ends as an instance does.
            same(evaluated->end, reference.end, "Evaluate, general instructions");
            same(evaluated->requests, reference.requests, "Evaluate's requests");
            if (reference.end.startsWith(u'='))
                same(stepped->end, evaluated->end, "stepped form");
        }
        for (unsigned paths = 0; paths <= tesk::kEveryFastPath; ++paths) {
            if ((paths & ~tesk::kEveryFastPath) != 0)
                continue;
            tesk::SetFastPaths(paths);
            const std::string ways = "quick ways " + std::to_string(paths);
            const int random = 2 + static_cast<int>(slices() % 999);
            for (const int slice : {1, 10, random, INT_MAX}) {
                const std::string how = ways + ", slices of " + std::to_string(slice);
                if (running) {
                    if (slice == INT_MAX)
                        continue; // it would run out its time
                    const Outcome o = RunInstance(g, slice, kStepCap / slice);
                    same(o.end, reference.end, how);
                    continue;
                }
                // A few runs more than it needs tell that it runs on.
                const int runs = slice == INT_MAX ? 1 : steps / slice + 1;
                const Outcome o = RunInstance(g, slice, runs + 2);
                same(o.end, reference.end, how);
                same(o.statement, reference.statement, how + ", failing statement");
                same(o.requests, reference.requests, how + ", requests");
                if (!o.timed && !reference.timed)
                    same(o.runs, runs, how + ", runs (steps)");
            }
            if (!running && paths != 0) {
                same(RunEvaluate(g).end, evaluated->end, ways + ", Evaluate");
                same(RunStepped(g).end, stepped->end, ways + ", stepped form");
            }
        }
        failed += scriptFailed;
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, Generator, ::testing::Range(0, kBatches));

} // namespace
