// Our interpreter beside an embedded Lua 5.4 on a suite of scripts: loops with
// one or several bodies and tests, nested loops, calls of module functions,
// recursion, texts built and compared, branches, requests to the host, and the
// same work written with operands commuted or names changed. Each benchmark runs
// both engines in turn in every iteration (interleaved), checks both answers, and
// reports x_lua: our fastest run divided by Lua's fastest. The last one reports
// the geometric mean of the suite's x_lua. The sliced benchmarks run our script
// in the chat room's 10-step slices beside one unlimited run of it, and report
// x_floor: the sliced time divided by the unlimited time.
#include "platform/interpreter/teskinterpreter.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One piece of work written for both engines. Answers are compared as text, so the Lua version has
// to end in an integer or a string: a float result would print as 700000.0 and fail against
// 700000.
struct Script {
    const char* name;
    QString module;  // our functions, empty when none
    QString tesk;    // our script
    const char* lua; // the same, written for Lua
    QString answer;
};

// The parts of for are start, test, step and body, in that order; a colon separates statements,
// and the last expression is the script's answer. The sum is 1000000 * 1000001 / 2 = 500000500000.
const QString kSumScript =
    QStringLiteral("t = 0: for(i = 1, i <= 1000000, i = i + 1, t = t + i): t");

const Script kSumFor{"sum 1..1000000 (Lua numeric for)", QString(), kSumScript,
                     "local t = 0\n"
                     "for i = 1, 1000000 do\n"
                     "  t = t + i\n"
                     "end\n"
                     "return t\n",
                     QStringLiteral("500000500000")};

// With n < 2 ending the recursion, Fib(24) makes 2 * 75025 - 1 = 150049 calls, so the cost of a
// call dominates this script.
const Script kFib{
    "fib(24)",
    QStringLiteral("Function Fib(n)\r\n  if(n < 2, n, Fib(n - 1) + Fib(n - 2))\r\nEnd Function"),
    QStringLiteral("Fib(24)"),
    "local function fib(n)\n"
    "  if n < 2 then return n end\n"
    "  return fib(n - 1) + fib(n - 2)\n"
    "end\n"
    "return fib(24)\n",
    QStringLiteral("46368")};

// 100,000 pieces "ab".
QString TextAnswer() {
    return QStringLiteral("ab").repeated(100000);
}

// Our script grows s by one piece per pass, while Lua collects the pieces in a table and joins
// them once; appending with .. in Lua would copy the whole text on each pass. The answer is
// 200,000 characters long.
const Script kText{
    "text of 100000 pieces (Lua table.concat)", QString(),
    QStringLiteral("s = \"\": for(i = 1, i <= 100000, i = i + 1, s = s + \"ab\"): s"),
    "local t = {}\n"
    "for i = 1, 100000 do\n"
    "  t[i] = \"ab\"\n"
    "end\n"
    "return table.concat(t)\n",
    TextAnswer()};

// The suite: each a different kind of work, and the sum written three ways.
const std::vector<Script>& Suite() {
    // The answers can be worked out by hand when a script changes. Branches: of 300000 numbers
    // 20000 divide by 15, 60000 - 20000 = 40000 by 5 but not 15, and 100000 - 20000 = 80000 by 3
    // but not 15, packed into one number as 20004000080000. Text compared: 149999 passes add 1 and
    // 150001 add 2, which is 450001. FLOOR(i / 2) * 2 == i tests for an even i: 7 gives 6 and
    // fails. An empty last part of an if means nothing is done otherwise.
    static const std::vector<Script> suite = {
        kSumFor,
        {"sum, operands commuted", QString(),
         QStringLiteral("t = 0: for(i = 1, i <= 1000000, i = i + 1, t = i + t): t"),
         "local t = 0\nfor i = 1, 1000000 do\n  t = i + t\nend\nreturn t\n",
         QStringLiteral("500000500000")},
        {"sum, names changed", QString(),
         QStringLiteral("total = 0: for(k = 1, k <= 1000000, k = k + 1, total = total + k): total"),
         "local total = 0\nfor k = 1, 1000000 do\n  total = total + k\nend\nreturn total\n",
         QStringLiteral("500000500000")},
        {"t = t + i*2 - 1", QString(),
         QStringLiteral("t = 0: for(i = 1, i <= 1000000, i = i + 1, t = t + i * 2 - 1): t"),
         "local t = 0\nfor i = 1, 1000000 do\n  t = t + i * 2 - 1\nend\nreturn t\n",
         QStringLiteral("1000000000000")},
        {"nested loops t = t + i*j", QString(),
         QStringLiteral("t = 0: for(i = 1, i <= 1000, i = i + 1, "
                        "for(j = 1, j <= 1000, j = j + 1, t = t + i * j)): t"),
         "local t = 0\nfor i = 1, 1000 do\n  for j = 1, 1000 do\n    t = t + i * j\n  end\n"
         "end\nreturn t\n",
         QStringLiteral("250500250000")},
        {"module function called in a loop",
         QStringLiteral("Function Twice(x)\r\n  x * 2\r\nEnd Function"),
         QStringLiteral("t = 0: for(i = 1, i <= 200000, i = i + 1, t = t + Twice(i)): t"),
         "local function twice(x)\n  return x * 2\nend\nlocal t = 0\nfor i = 1, 200000 do\n"
         "  t = t + twice(i)\nend\nreturn t\n",
         QStringLiteral("40000200000")},
        kFib,
        kText,
        {"text compared in an if in a loop", QString(),
         QStringLiteral("n = 0: for(i = 1, i <= 300000, i = i + 1, "
                        "s = if(i < 150000, \"abc\", \"abd\"): "
                        "if(s == \"abc\", n = n + 1, n = n + 2)): n"),
         "local n = 0\nfor i = 1, 300000 do\n  local s\n  if i < 150000 then s = \"abc\" "
         "else s = \"abd\" end\n  if s == \"abc\" then n = n + 1 else n = n + 2 end\nend\n"
         "return n\n",
         QStringLiteral("450001")},
        {"sum of i*i with an if and FLOOR", QString(),
         QStringLiteral("t = 0: for(i = 1, i <= 300000, i = i + 1, "
                        "if(FLOOR(i / 2) * 2 == i, t = t + i * i, )): t"),
         "local t = 0\nfor i = 1, 300000 do\n  if math.floor(i / 2) * 2 == i then "
         "t = t + i * i end\nend\nreturn t\n",
         QStringLiteral("4500045000100000")},
        {"Collatz steps", QString(),
         QStringLiteral("c = 0: for(n = 1, n <= 3000, n = n + 1, m = n: "
                        "for(, m != 1, c = c + 1, m = if(FLOOR(m / 2) * 2 == m, m / 2, "
                        "3 * m + 1))): c"),
         "local c = 0\nfor n = 1, 3000 do\n  local m = n\n  while m ~= 1 do\n"
         "    if math.floor(m / 2) * 2 == m then m = m / 2 else m = 3 * m + 1 end\n"
         "    c = c + 1\n  end\nend\nreturn c\n",
         QStringLiteral("215063")},
        {"branches (if inside if)", QString(),
         QStringLiteral("a = 0: b = 0: c = 0: for(i = 1, i <= 300000, i = i + 1, "
                        "if(FLOOR(i / 15) * 15 == i, a = a + 1, "
                        "if(FLOOR(i / 5) * 5 == i, b = b + 1, "
                        "if(FLOOR(i / 3) * 3 == i, c = c + 1, )))): "
                        "a * 1000000000 + b * 100000 + c"),
         "local a, b, c = 0, 0, 0\nfor i = 1, 300000 do\n"
         "  if math.floor(i / 15) * 15 == i then a = a + 1\n"
         "  elseif math.floor(i / 5) * 5 == i then b = b + 1\n"
         "  elseif math.floor(i / 3) * 3 == i then c = c + 1 end\nend\n"
         "return a * 1000000000 + b * 100000 + c\n",
         QStringLiteral("20004000080000")},
        {"loop of several bodies and tests", QString(),
         QStringLiteral("a = 0: b = 0: for(i = 1, i <= 300000, i = i + 1, "
                        "a = a + i: b = b + a - i: if(b > 1000000, b = b - 1000000, )): a + b"),
         "local a, b = 0, 0\nfor i = 1, 300000 do\n  a = a + i\n  b = b + a - i\n"
         "  if b > 1000000 then b = b - 1000000 end\nend\nreturn a + b\n",
         QStringLiteral("4499745943100000")},
        {"requests to the host", QString(),
         QStringLiteral("t = 0: for(i = 1, i <= 100000, i = i + 1, t = t + Level): t"),
         "local t = 0\nfor i = 1, 100000 do\n  t = t + Level()\nend\nreturn t\n",
         QStringLiteral("700000")},
    };
    return suite;
}

// Our interpreter, run as a chat room runs an instance, in Run slices until it ends.
class Tesk {
public:
    // The script is kept by reference and has to outlive this object. The default slice is so
    // large that one Run call can carry a script to its end; a chat room's slice is 10.
    explicit Tesk(const Script& s, int slice = INT_MAX) : m_script(s), m_slice(slice) {
        // The module is handed over here, in the constructor, so these calls are no part of a
        // timed run.
        if (!s.module.isEmpty()) {
            TeskCodeModule module;
            module.AddCode(s.module);
            m_in.AddModule(module);
        }
        // The handlers are connected without a receiver object, so they run directly inside the
        // emit, and m_result is set before the interpreter goes on.
        QObject::connect(&m_in, &TeskInterpreter::InstanceFinished,
                         [this](const QString&, const QString& result) { m_result = result; });
        QObject::connect(&m_in, &TeskInterpreter::RequestingData,
                         [](const QString& name, QString& value, const QString&) {
                             // A name other than Level leaves value as it came.
                             if (name == u"Level")
                                 value = QStringLiteral("7");
                         });
    }

    void Run() {
        // Cleared first, so that a run which ends without reporting a result cannot pass the check
        // with the answer of the run before.
        m_result.clear();
        m_in.StartInstance(m_script.tesk);
        // A slice of 10 needs many turns of this loop for the suite's scripts; one turn after
        // another carries on the same instance.
        while (m_in.RunningCount() > 0)
            m_in.Run(m_slice);
    }
    QString Result() const { return m_result; }

private:
    const Script& m_script;
    const int m_slice;
    TeskInterpreter m_in;
    QString m_result;
};

// Runs a script's Lua text in one state that is kept across runs and closed by lua_close when the
// object goes. Each run leaves its answer on top of the stack, where Result() reads it, so
// Result() belongs after a Run that did not throw.
class Lua {
public:
    explicit Lua(const Script& s) : m_script(s), m_state(luaL_newstate(), lua_close) {
        luaL_openlibs(m_state.get());
        // The host's answer, as text, as ours is.
        lua_register(m_state.get(), "Level", [](lua_State* L) {
            // Lua's arithmetic turns the text 7 into the integer 7, so t + Level() stays an
            // integer and 100000 passes give 700000.
            lua_pushstring(L, "7");
            return 1;
        });
    }

    void Run() {
        lua_State* L = m_state.get();
        // Drops the previous run's answer; without it the stack would grow by one value with each
        // run.
        lua_settop(L, 0);
        // The text is compiled anew in each run, inside the timed part. The call happens only
        // after a successful load, and a failure of either leaves its message on top of the stack,
        // which is what gets thrown.
        if (luaL_loadstring(L, m_script.lua) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(L, -1));
    }
    // lua_tostring turns a number on the stack into text in place and returns memory owned by Lua;
    // fromUtf8 copies it, so the result stays valid after the next Run.
    QString Result() const { return QString::fromUtf8(lua_tostring(m_state.get(), -1)); }

private:
    const Script& m_script;
    std::unique_ptr<lua_State, void (*)(lua_State*)> m_state;
};

// The time of one run; the answer is checked outside the time.
template <typename Engine> double Seconds(Engine& engine, const Script& s) {
    const auto start = Clock::now();
    engine.Run();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The message carries at most 80 characters of the answer, since the text script's is 200,000
    // long.
    if (engine.Result() != s.answer)
        throw std::runtime_error(std::string(s.name) + " answered " +
                                 engine.Result().left(80).toStdString());
    return seconds;
}

// Every suite benchmark's x_lua (its last measure), for the geometric mean.
std::map<std::string, double>& Ratios() {
    // A function's own static is created on first use, so it does not depend on the order in which
    // the file's globals are set up.
    static std::map<std::string, double> ratios;
    return ratios;
}

// Both engines in turn in every iteration; the counters tell each one's fastest
// time and their ratio (the fastest of several runs is the least disturbed by a
// busy machine).
void RatioToLua(benchmark::State& state, const Script& s) {
    // Both engines are made once, outside the loop, so setting them up is not timed and each keeps
    // its state from one iteration to the next.
    Tesk tesk(s);
    Lua lua(s);
    // Starts at the largest double, so the first measured run replaces it.
    double teskSeconds = std::numeric_limits<double>::max();
    double luaSeconds = std::numeric_limits<double>::max();
    try {
        for (auto _ : state) {
            teskSeconds = std::min(teskSeconds, Seconds(tesk, s));
            luaSeconds = std::min(luaSeconds, Seconds(lua, s));
        }
    } catch (const std::exception& e) {
        // Leaving here keeps a failed script out of Ratios() for this call, and so its broken
        // figure out of the geometric mean.
        state.SkipWithError(e.what());
        return;
    }
    state.counters["tesk_ms"] = teskSeconds * 1000;
    state.counters["lua_ms"] = luaSeconds * 1000;
    state.counters["x_lua"] = teskSeconds / luaSeconds;
    // Google Benchmark may call this function several times with growing iteration counts; the key
    // is the script's name, so a later call replaces the figure instead of adding a second one.
    Ratios()[s.name] = teskSeconds / luaSeconds;
    state.SetLabel(std::string(s.name) + ": ours is x_lua times Lua 5.4's time");
}

// Runs after the suite and the macros: the geometric mean of their ratios.
void BM_SuiteGeometricMean(benchmark::State& state) {
    // Nothing is measured here, but the library expects a benchmark to go through its state loop.
    for (auto _ : state) {
    }
    // Adding logarithms and taking exp of their mean gives the geometric mean: ratios 2 and 8 give
    // exp((ln 2 + ln 8) / 2) = 4, where the plain mean would be 5. One very slow script therefore
    // weighs less.
    double logs = 0;
    for (const auto& [name, ratio] : Ratios())
        logs += std::log(ratio);
    const double n = static_cast<double>(Ratios().size());
    // The map is empty when a filter left out the benchmarks that fill it; 0 is reported then
    // instead of a division by zero. In a full run n is 26: 14 suite scripts and 6 macros, each
    // warm and cold.
    state.counters["x_lua"] = n > 0 ? std::exp(logs / n) : 0;
    state.counters["scripts"] = n;
    state.SetLabel("geometric mean of the suite's x_lua");
}

void RegisterSuite() {
    for (const Script& s : Suite()) {
        std::string name = std::string("BM_Suite/") + s.name;
        // The first 9 characters are the prefix BM_Suite/, whose underscore and slash have to
        // stay. The rest becomes letters, digits and underscores, so fib(24) is registered as
        // BM_Suite/fib_24_ and is easy to give to a filter.
        std::replace_if(
            name.begin() + 9, name.end(), [](char c) { return !std::isalnum(c); }, '_');
        benchmark::RegisterBenchmark(name.c_str(), RatioToLua, s)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3);
    }
}

// The initializer runs RegisterSuite before main, which is how the benchmarks become known to the
// library. It has to stand below kSumFor, kFib and kText: Suite() copies them, and globals of one
// file are set up from top to bottom.
[[maybe_unused]] const bool kRegistered = (RegisterSuite(), true);

// Our script in the chat room's slices of 10 steps beside one unlimited run of it.
void SlicedToUnlimited(benchmark::State& state, const Script& s) {
    Tesk sliced(s, 10);
    Tesk whole(s);
    // These are totals, not minima as in RatioToLua, so x_floor compares the mean times of the
    // two; the number of iterations cancels out.
    double slicedSeconds = 0;
    double wholeSeconds = 0;
    for (auto _ : state) {
        slicedSeconds += Seconds(sliced, s);
        wholeSeconds += Seconds(whole, s);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["path_ms"] = slicedSeconds / n * 1000;
    state.counters["floor_ms"] = wholeSeconds / n * 1000;
    state.counters["x_floor"] = slicedSeconds / wholeSeconds;
    state.SetLabel(std::string(s.name) + ": 10-step slices are x_floor times one unlimited run");
}

void BM_SumSlicedToUnlimited(benchmark::State& state) {
    SlicedToUnlimited(state, kSumFor);
}
BENCHMARK(BM_SumSlicedToUnlimited)->Unit(benchmark::kMillisecond);

void BM_FibSlicedToUnlimited(benchmark::State& state) {
    SlicedToUnlimited(state, kFib);
}
BENCHMARK(BM_FibSlicedToUnlimited)->Unit(benchmark::kMillisecond);

void BM_TextSlicedToUnlimited(benchmark::State& state) {
    SlicedToUnlimited(state, kText);
}
BENCHMARK(BM_TextSlicedToUnlimited)->Unit(benchmark::kMillisecond);

// Macro-sized scripts, the interpreter's everyday work: a macro on a button or
// an event runs once, start (its text parsed) to answer, a few statements with
// a roll, a text and a request or two. Their input (what the host answers for
// Input) changes from one iteration to the next, and so does the answer.
struct Macro {
    const char* name;
    QString module;
    QString tesk;
    const char* lua;
    // Works out the expected text in C++ for a given input, since one fixed answer would not do.
    // It is a plain function pointer, so the lambdas given for it cannot capture anything.
    QString (*answer)(int input);
};

QString Number(long long n) {
    return QString::number(n);
}

// The loop that touches 70 variables: one more than a loop routine holds.
QString SeventyVariables(bool lua) {
    // Each of v0 to v69 grows by i in each pass, so the script's answer is 70 * n * (n + 1) / 2;
    // for n = 3 that is 70 * 6 = 420.
    QStringList names;
    for (int v = 0; v < 70; ++v)
        names << QStringLiteral("v%1").arg(v);
    QStringList body;
    QStringList sum;
    for (const QString& v : names) {
        // One arg call fills both places marked %1, giving v0 = v0 + i and so on.
        body << QStringLiteral("%1 = %1 + i").arg(v);
        sum << v;
    }
    // Lua declares the 70 names in one local statement: 69 times "0," and a last 0 make the 70
    // values. Our version, built below, sets each name in a statement of its own.
    if (lua)
        return QStringLiteral("local n = tonumber(Input())\n") +
               QStringLiteral("local %1 = %2\n")
                   .arg(names.join(u','), QStringLiteral("0,").repeated(69) + u'0') +
               QStringLiteral("for i = 1, n do\n  ") + body.join(QStringLiteral("\n  ")) +
               QStringLiteral("\nend\nreturn ") + sum.join(u'+') + u'\n';
    QStringList init;
    for (const QString& v : names)
        init << v + QStringLiteral(" = 0");
    return QStringLiteral("n = Input: ") + init.join(QStringLiteral(": ")) +
           QStringLiteral(": for(i = 1, i <= n, i = i + 1, ") + body.join(QStringLiteral(": ")) +
           QStringLiteral("): ") + sum.join(QStringLiteral(" + "));
}

const std::vector<Macro>& Macros() {
    static const QString seventyTesk = SeventyVariables(false);
    // The macro's lua field is a bare pointer into this buffer, so the buffer has to live as long
    // as the list does.
    static const QByteArray seventyLua = SeventyVariables(true).toUtf8();
    static const std::vector<Macro> macros = {
        {"macro: a roll and a text", QString(),
         QStringLiteral("r = FLOOR(Input * 7 / 11) + 1: n = Name: s = n + \" rolls \" + r: "
                        "if(r >= 15, s + \", a hit!\", s + \", a miss.\")"),
         "local r = math.floor(tonumber(Input()) * 7 / 11) + 1\nlocal n = Name()\n"
         "local s = n .. \" rolls \" .. r\n"
         "if r >= 15 then return s .. \", a hit!\" else return s .. \", a miss.\" end\n",
         [](int input) {
             // Integer division stands for FLOOR, which agrees because the input is positive.
             // Input 21 gives 147 / 11 = 13, so r is 14 and a miss; 22 gives 154 / 11 = 14, so r
             // is 15 and a hit. The inputs 1 to 97 thus take both branches.
             const long long r = input * 7 / 11 + 1;
             return QStringLiteral("Bob rolls %1%2")
                 .arg(r)
                 .arg(r >= 15 ? QStringLiteral(", a hit!") : QStringLiteral(", a miss."));
         }},
        {"macro: damage of a few dice", QString(),
         QStringLiteral("d = Input: t = 0: for(k = 1, k <= 3, k = k + 1, "
                        "t = t + FLOOR(d * k / 3) + 1): \"Damage: \" + t"),
         "local d = tonumber(Input())\nlocal t = 0\nfor k = 1, 3 do\n"
         "  t = t + math.floor(d * k / 3) + 1\nend\nreturn \"Damage: \" .. t\n",
         [](int input) {
             long long t = 0;
             // For input 10 the passes add 3 + 1, 6 + 1 and 10 + 1, so the text is Damage: 22.
             for (int k = 1; k <= 3; ++k)
                 t += input * k / 3 + 1;
             return QStringLiteral("Damage: ") + Number(t);
         }},
        {"macro: a shape for a value", QString(),
         QStringLiteral("v = Input: s = if(v < 20, \"small\", if(v < 60, \"medium\", \"large\")): "
                        "s + \" \" + v"),
         "local v = tonumber(Input())\nlocal s\nif v < 20 then s = \"small\" "
         "elseif v < 60 then s = \"medium\" else s = \"large\" end\nreturn s .. \" \" .. v\n",
         [](int input) {
             // The limits belong to the upper group: 19 is small, 20 medium, 59 medium and 60
             // large.
             return QStringLiteral("%1 %2")
                 .arg(input < 20   ? QStringLiteral("small")
                      : input < 60 ? QStringLiteral("medium")
                                   : QStringLiteral("large"))
                 .arg(input);
         }},
        {"macro: a counter added to a total", QString(),
         QStringLiteral("n = Input: t = 0: for(i = 1, i <= n, i = i + 1, t = t + i): t"),
         "local n = tonumber(Input())\nlocal t = 0\nfor i = 1, n do\n  t = t + i\nend\nreturn t\n",
         [](int input) { return Number(static_cast<long long>(input) * (input + 1) / 2); }},
        {"macro: a module function in a loop",
         QStringLiteral("Function Bonus(x)\r\n  FLOOR(x / 2) - 5\r\nEnd Function"),
         QStringLiteral("n = Input: t = 0: for(i = 1, i <= n, i = i + 1, t = t + Bonus(i)): t"),
         "local function bonus(x)\n  return math.floor(x / 2) - 5\nend\n"
         "local n = tonumber(Input())\nlocal t = 0\nfor i = 1, n do\n  t = t + bonus(i)\nend\n"
         "return t\n",
         [](int input) {
             long long t = 0;
             // Small inputs give a negative total: for 4 the passes add -5, -4, -4 and -3, which
             // is -16, so the minus sign is part of the compared text.
             for (int i = 1; i <= input; ++i)
                 t += i / 2 - 5;
             return Number(t);
         }},
        {"macro: a loop of 70 variables", QString(), seventyTesk, seventyLua.constData(),
         [](int input) { return Number(70LL * input * (input + 1) / 2); }},
    };
    return macros;
}

// The input of an iteration: 1 to 97, a different one each time.
int InputOf(long long iteration) {
    // Iteration 0 gives 1, iteration 96 gives 97 and iteration 97 starts again at 1. The input is
    // never 0, so the loops that count up to it run at least once.
    return static_cast<int>(iteration % 97) + 1;
}

// A macro in our interpreter, started from its text each time, answered by a host
// that gives the input and a name.
class TeskMacro {
public:
    // The macro's script is not kept: Run gets the text each time, so that a cold run can pass a
    // changed one. The module is handed over once, here, for warm and cold runs alike.
    TeskMacro(const Macro& m, int slice) : m_slice(slice) {
        if (!m.module.isEmpty()) {
            TeskCodeModule module;
            module.AddCode(m.module);
            m_in.AddModule(module);
        }
        QObject::connect(&m_in, &TeskInterpreter::InstanceFinished,
                         [this](const QString&, const QString& result) { m_result = result; });
        QObject::connect(&m_in, &TeskInterpreter::RequestingData,
                         [this](const QString& name, QString& value, const QString&) {
                             // The number goes back as bare digits, but the name carries its own
                             // quotation marks, which mark it as a text; they do not appear in the
                             // expected answer, Bob rolls and so on.
                             if (name == u"Input")
                                 value = QString::number(m_input);
                             else if (name == u"Name")
                                 value = QStringLiteral("\"Bob\"");
                         });
    }
    void Run(const QString& script, int input) {
        // Set before the start, because the handler above reads it when the script asks for Input.
        m_input = input;
        m_result.clear();
        m_in.StartInstance(script);
        while (m_in.RunningCount() > 0)
            m_in.Run(m_slice);
    }
    const QString& Result() const { return m_result; }

private:
    const int m_slice;
    TeskInterpreter m_in;
    QString m_result;
    int m_input = 0;
};

// The Lua side of a macro run, with the host's Input and Name as global functions. The closure for
// Input holds this object's address, so the object must stay where it was made for as long as the
// state is used.
class LuaMacro {
public:
    LuaMacro() : m_state(luaL_newstate(), lua_close) {
        lua_State* L = m_state.get();
        luaL_openlibs(L);
        // The pointer becomes the closure's first upvalue, which lets a plain C function find the
        // object and read the m_input of the current run.
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(
            L,
            [](lua_State* L) {
                auto* self = static_cast<LuaMacro*>(lua_touserdata(L, lua_upvalueindex(1)));
                // Input is given as text, as on our side, which is why the Lua scripts wrap it in
                // tonumber. Lua copies the string, so the temporary may end here.
                lua_pushstring(L, std::to_string(self->m_input).c_str());
                return 1;
            },
            1);
        lua_setglobal(L, "Input");
        lua_register(L, "Name", [](lua_State* L) {
            lua_pushstring(L, "Bob");
            return 1;
        });
    }
    void Run(const char* script, int input) {
        m_input = input;
        lua_State* L = m_state.get();
        lua_settop(L, 0);
        if (luaL_loadstring(L, script) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(L, -1));
    }
    QString Result() const { return QString::fromUtf8(lua_tostring(m_state.get(), -1)); }

private:
    std::unique_ptr<lua_State, void (*)(lua_State*)> m_state;
    int m_input = 0;
};

// Text is a QString for our engine and a C string for Lua, so one template serves both. The
// expected answer is worked out after the clock has stopped, and an error names the input, without
// which a wrong answer could not be repeated.
template <typename Engine, typename Text>
double MacroSeconds(Engine& engine, const Macro& m, const Text& script, int input) {
    const auto start = Clock::now();
    engine.Run(script, input);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (engine.Result() != m.answer(input))
        throw std::runtime_error(std::string(m.name) + " answered " +
                                 engine.Result().left(80).toStdString() + " for " +
                                 std::to_string(input));
    return seconds;
}

// A macro start to answer, ours beside Lua's, interleaved, inputs varied; each
// engine's fastest run at each input counts (the input changes the work), and
// x_lua is the ratio of their sums. Warm: the same macro text again, as a button
// or an event starts it (Lua compiles it each time, we keep what we compiled).
// Cold: a text never started before (a comment of its own), each compiling it.
void MacroToLua(benchmark::State& state, const Macro& m, bool cold) {
    TeskMacro tesk(m, INT_MAX);
    LuaMacro lua;
    // Keyed by input; the pair holds our fastest time first and Lua's second, in seconds.
    std::map<int, std::pair<double, double>> fastest;
    long long iteration = 0;
    try {
        for (auto _ : state) {
            const int input = InputOf(iteration++);
            // try_emplace inserts the huge starting times when an input comes up first and leaves
            // an existing entry alone later. The names are bound to the pair inside the map, so
            // the assignments below update the map itself.
            auto& [ours, theirs] = fastest.try_emplace(input, 1e9, 1e9).first->second;
            if (cold) {
                // iteration was already raised above, so the number differs in each pass of this
                // loop. The apostrophe opens a comment in our language and -- one in Lua's, so the
                // text changes while the answer does not.
                const QString note = QStringLiteral(": ' %1").arg(iteration);
                // Both notes are put together before the clock starts. The Lua texts end with a
                // line break, so the note stands on a line of its own.
                const QByteArray luaNote =
                    QByteArray(m.lua) + "-- " + QByteArray::number(iteration);
                ours = std::min(ours, MacroSeconds(tesk, m, m.tesk + note, input));
                theirs = std::min(theirs, MacroSeconds(lua, m, luaNote.constData(), input));
                continue;
            }
            ours = std::min(ours, MacroSeconds(tesk, m, m.tesk, input));
            theirs = std::min(theirs, MacroSeconds(lua, m, m.lua, input));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // The ratio is taken from the sums, so slower inputs weigh more: times of 2 and 10 beside 1
    // and 4 give 12 / 5 = 2.4, not the mean of 2 and 2.5.
    double ours = 0;
    double theirs = 0;
    for (const auto& [input, times] : fastest) {
        ours += times.first;
        theirs += times.second;
    }
    // The number of inputs seen, at most 97, not the number of iterations; the counters are means
    // over the inputs.
    const double n = static_cast<double>(fastest.size());
    state.counters["tesk_ms"] = ours / n * 1000;
    state.counters["lua_ms"] = theirs / n * 1000;
    state.counters["x_lua"] = ours / theirs;
    // The suffix keeps the cold figure from replacing the warm one, so both enter the geometric
    // mean.
    Ratios()[std::string(m.name) + (cold ? " (cold)" : "")] = ours / theirs;
    state.SetLabel(std::string(m.name) + (cold ? ", cold" : ", warm") +
                   ": start to answer, ours is x_lua times Lua 5.4's");
}

// The same macro in the chat room's 10-step slices beside one unlimited run.
void MacroSlicedToUnlimited(benchmark::State& state, const Macro& m) {
    // The two interpreters differ in their slice alone; both get the same unchanged text each
    // time, so after the first iteration this is the warm case of MacroToLua.
    TeskMacro sliced(m, 10);
    TeskMacro whole(m, INT_MAX);
    std::map<int, std::pair<double, double>> fastest;
    long long iteration = 0;
    try {
        for (auto _ : state) {
            const int input = InputOf(iteration++);
            auto& [inSlices, unlimited] = fastest.try_emplace(input, 1e9, 1e9).first->second;
            inSlices = std::min(inSlices, MacroSeconds(sliced, m, m.tesk, input));
            unlimited = std::min(unlimited, MacroSeconds(whole, m, m.tesk, input));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    double inSlices = 0;
    double unlimited = 0;
    for (const auto& [input, times] : fastest) {
        inSlices += times.first;
        unlimited += times.second;
    }
    const double n = static_cast<double>(fastest.size());
    state.counters["path_ms"] = inSlices / n * 1000;
    state.counters["floor_ms"] = unlimited / n * 1000;
    // This figure is not put into Ratios(), since the geometric mean is about Lua and not about
    // slicing.
    state.counters["x_floor"] = inSlices / unlimited;
    state.SetLabel(std::string(m.name) + ": 10-step slices are x_floor times one unlimited run");
}

void RegisterMacros() {
    for (const Macro& m : Macros()) {
        std::string name = m.name;
        // The prefix is added afterwards, so its slash survives: "macro: a roll and a text"
        // becomes BM_Macro/macro__a_roll_and_a_text, with one underscore for the colon and one for
        // the space.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        for (const bool cold : {false, true}) {
            benchmark::RegisterBenchmark(((cold ? "BM_MacroCold/" : "BM_Macro/") + name).c_str(),
                                         MacroToLua, m, cold)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.3);
        }
        benchmark::RegisterBenchmark(("BM_MacroSliced/" + name).c_str(), MacroSlicedToUnlimited, m)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.3);
    }
    // After every script beside Lua, the suite's and the macros'.
    benchmark::RegisterBenchmark("BM_SuiteGeometricMean", BM_SuiteGeometricMean)->Iterations(1);
}

// Runs before main as kRegistered does, and has to stay below it: benchmarks run in the order they
// were registered, and the geometric mean registered here needs the suite's ratios to be there
// already.
[[maybe_unused]] const bool kMacrosRegistered = (RegisterMacros(), true);

} // namespace
