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

struct Script {
    const char* name;
    QString module;  // our functions, empty when none
    QString tesk;    // our script
    const char* lua; // the same, written for Lua
    QString answer;
};

const QString kSumScript =
    QStringLiteral("t = 0: for(i = 1, i <= 1000000, i = i + 1, t = t + i): t");

const Script kSumFor{"sum 1..1000000 (Lua numeric for)", QString(), kSumScript,
                     "local t = 0\n"
                     "for i = 1, 1000000 do\n"
                     "  t = t + i\n"
                     "end\n"
                     "return t\n",
                     QStringLiteral("500000500000")};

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
    explicit Tesk(const Script& s, int slice = INT_MAX) : m_script(s), m_slice(slice) {
        if (!s.module.isEmpty()) {
            TeskCodeModule module;
            module.AddCode(s.module);
            m_in.AddModule(module);
        }
        QObject::connect(&m_in, &TeskInterpreter::InstanceFinished,
                         [this](const QString&, const QString& result) { m_result = result; });
        QObject::connect(&m_in, &TeskInterpreter::RequestingData,
                         [](const QString& name, QString& value, const QString&) {
                             if (name == u"Level")
                                 value = QStringLiteral("7");
                         });
    }

    void Run() {
        m_result.clear();
        m_in.StartInstance(m_script.tesk);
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

class Lua {
public:
    explicit Lua(const Script& s) : m_script(s), m_state(luaL_newstate(), lua_close) {
        luaL_openlibs(m_state.get());
        // The host's answer, as text, as ours is.
        lua_register(m_state.get(), "Level", [](lua_State* L) {
            lua_pushstring(L, "7");
            return 1;
        });
    }

    void Run() {
        lua_State* L = m_state.get();
        lua_settop(L, 0);
        if (luaL_loadstring(L, m_script.lua) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(L, -1));
    }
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
    if (engine.Result() != s.answer)
        throw std::runtime_error(std::string(s.name) + " answered " +
                                 engine.Result().left(80).toStdString());
    return seconds;
}

// Every suite benchmark's x_lua (its last measure), for the geometric mean.
std::map<std::string, double>& Ratios() {
    static std::map<std::string, double> ratios;
    return ratios;
}

// Both engines in turn in every iteration; the counters tell each one's fastest
// time and their ratio (the fastest of several runs is the least disturbed by a
// busy machine).
void RatioToLua(benchmark::State& state, const Script& s) {
    Tesk tesk(s);
    Lua lua(s);
    double teskSeconds = std::numeric_limits<double>::max();
    double luaSeconds = std::numeric_limits<double>::max();
    try {
        for (auto _ : state) {
            teskSeconds = std::min(teskSeconds, Seconds(tesk, s));
            luaSeconds = std::min(luaSeconds, Seconds(lua, s));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["tesk_ms"] = teskSeconds * 1000;
    state.counters["lua_ms"] = luaSeconds * 1000;
    state.counters["x_lua"] = teskSeconds / luaSeconds;
    Ratios()[s.name] = teskSeconds / luaSeconds;
    state.SetLabel(std::string(s.name) + ": ours is x_lua times Lua 5.4's time");
}

// Runs after the suite: the geometric mean of its ratios.
void BM_SuiteGeometricMean(benchmark::State& state) {
    for (auto _ : state) {
    }
    double logs = 0;
    for (const auto& [name, ratio] : Ratios())
        logs += std::log(ratio);
    const double n = static_cast<double>(Ratios().size());
    state.counters["x_lua"] = n > 0 ? std::exp(logs / n) : 0;
    state.counters["scripts"] = n;
    state.SetLabel("geometric mean of the suite's x_lua");
}

void RegisterSuite() {
    for (const Script& s : Suite()) {
        std::string name = std::string("BM_Suite/") + s.name;
        std::replace_if(
            name.begin() + 9, name.end(), [](char c) { return !std::isalnum(c); }, '_');
        benchmark::RegisterBenchmark(name.c_str(), RatioToLua, s)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3);
    }
    benchmark::RegisterBenchmark("BM_SuiteGeometricMean", BM_SuiteGeometricMean)->Iterations(1);
}

[[maybe_unused]] const bool kRegistered = (RegisterSuite(), true);

// Our script in the chat room's slices of 10 steps beside one unlimited run of it.
void SlicedToUnlimited(benchmark::State& state, const Script& s) {
    Tesk sliced(s, 10);
    Tesk whole(s);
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

} // namespace
