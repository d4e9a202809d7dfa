// Our interpreter beside an embedded Lua 5.4 on the same scripts: a loop summing
// 1..1,000,000 (against Lua's `while` and against its numeric `for`), the
// recursive Fibonacci number of 24, and a text built of 100,000 pieces (against
// Lua's table.concat). Each benchmark runs both engines in every iteration,
// checks that both answers are the expected one, and reports x_lua: our time
// divided by Lua's. The sliced benchmarks run our script in the chat room's
// 10-step slices beside one unlimited run of it, and report x_floor: the
// sliced time divided by the unlimited time.
#include "platform/interpreter/teskinterpreter.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <climits>
#include <memory>
#include <stdexcept>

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

const Script kSumWhile{"sum 1..1000000 (Lua while)", QString(), kSumScript,
                       "local t = 0\n"
                       "local i = 1\n"
                       "while i <= 1000000 do\n"
                       "  t = t + i\n"
                       "  i = i + 1\n"
                       "end\n"
                       "return t\n",
                       QStringLiteral("500000500000")};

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

// Both engines in every iteration; the counters tell each one's time and the ratio.
void RatioToLua(benchmark::State& state, const Script& s) {
    Tesk tesk(s);
    Lua lua(s);
    double teskSeconds = 0;
    double luaSeconds = 0;
    for (auto _ : state) {
        teskSeconds += Seconds(tesk, s);
        luaSeconds += Seconds(lua, s);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tesk_ms"] = teskSeconds / n * 1000;
    state.counters["lua_ms"] = luaSeconds / n * 1000;
    state.counters["x_lua"] = teskSeconds / luaSeconds;
    state.SetLabel(std::string(s.name) + ": ours is x_lua times Lua 5.4's time");
}

void BM_SumRatioToLuaWhile(benchmark::State& state) {
    RatioToLua(state, kSumWhile);
}
BENCHMARK(BM_SumRatioToLuaWhile)->Unit(benchmark::kMillisecond);

void BM_SumRatioToLuaFor(benchmark::State& state) {
    RatioToLua(state, kSumFor);
}
BENCHMARK(BM_SumRatioToLuaFor)->Unit(benchmark::kMillisecond);

void BM_FibRatioToLua(benchmark::State& state) {
    RatioToLua(state, kFib);
}
BENCHMARK(BM_FibRatioToLua)->Unit(benchmark::kMillisecond);

void BM_TextRatioToLua(benchmark::State& state) {
    RatioToLua(state, kText);
}
BENCHMARK(BM_TextRatioToLua)->Unit(benchmark::kMillisecond);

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
