// Our interpreter beside an embedded Lua 5.4 on the same two scripts: a loop
// summing 1..1,000,000 and the recursive Fibonacci number of 24. Each benchmark
// runs both in every iteration and reports the time of each and their ratio.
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
    const char* answer;
};

const Script kSum{"sum 1..1000000", QString(),
                  QStringLiteral("t = 0: for(i = 1, i <= 1000000, i = i + 1, t = t + i): t"),
                  "local t = 0\n"
                  "local i = 1\n"
                  "while i <= 1000000 do\n"
                  "  t = t + i\n"
                  "  i = i + 1\n"
                  "end\n"
                  "return t\n",
                  "500000500000"};

const Script kFib{
    "fib(24)",
    QStringLiteral("Function Fib(n)\r\n  if(n < 2, n, Fib(n - 1) + Fib(n - 2))\r\nEnd Function"),
    QStringLiteral("Fib(24)"),
    "local function fib(n)\n"
    "  if n < 2 then return n end\n"
    "  return fib(n - 1) + fib(n - 2)\n"
    "end\n"
    "return fib(24)\n",
    "46368"};

// Our interpreter, run as a chat room runs an instance, in Run slices until it ends.
class Tesk {
public:
    explicit Tesk(const Script& s) : m_script(s) {
        if (!s.module.isEmpty()) {
            TeskCodeModule module;
            module.AddCode(s.module);
            m_in.AddModule(module);
        }
        QObject::connect(&m_in, &TeskInterpreter::InstanceFinished,
                         [this](const QString&, const QString& result) { m_result = result; });
    }

    QString Run() {
        m_result.clear();
        m_in.StartInstance(m_script.tesk);
        while (m_in.RunningCount() > 0)
            m_in.Run(INT_MAX);
        return m_result;
    }

private:
    const Script& m_script;
    TeskInterpreter m_in;
    QString m_result;
};

class Lua {
public:
    explicit Lua(const Script& s) : m_script(s), m_state(luaL_newstate(), lua_close) {
        luaL_openlibs(m_state.get());
    }

    QString Run() {
        lua_State* L = m_state.get();
        if (luaL_loadstring(L, m_script.lua) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(L, -1));
        const QString result = QString::fromUtf8(lua_tostring(L, -1));
        lua_pop(L, 1);
        return result;
    }

private:
    const Script& m_script;
    std::unique_ptr<lua_State, void (*)(lua_State*)> m_state;
};

template <typename Engine> double Seconds(Engine& engine, const Script& s) {
    const auto start = Clock::now();
    const QString result = engine.Run();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (result != QLatin1String(s.answer))
        throw std::runtime_error(std::string(s.name) + " answered " + result.toStdString());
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

void BM_SumRatioToLua(benchmark::State& state) {
    RatioToLua(state, kSum);
}
BENCHMARK(BM_SumRatioToLua)->Unit(benchmark::kMillisecond);

void BM_FibRatioToLua(benchmark::State& state) {
    RatioToLua(state, kFib);
}
BENCHMARK(BM_FibRatioToLua)->Unit(benchmark::kMillisecond);

// Each engine alone, for the usual time per iteration.
template <typename Engine> void Alone(benchmark::State& state, const Script& s) {
    Engine engine(s);
    for (auto _ : state)
        Seconds(engine, s);
}

void BM_Sum_Tesk(benchmark::State& state) {
    Alone<Tesk>(state, kSum);
}
BENCHMARK(BM_Sum_Tesk)->Unit(benchmark::kMillisecond);

void BM_Floor_Sum_Lua(benchmark::State& state) {
    Alone<Lua>(state, kSum);
}
BENCHMARK(BM_Floor_Sum_Lua)->Unit(benchmark::kMillisecond);

void BM_Fib_Tesk(benchmark::State& state) {
    Alone<Tesk>(state, kFib);
}
BENCHMARK(BM_Fib_Tesk)->Unit(benchmark::kMillisecond);

void BM_Floor_Fib_Lua(benchmark::State& state) {
    Alone<Lua>(state, kFib);
}
BENCHMARK(BM_Floor_Fib_Lua)->Unit(benchmark::kMillisecond);

} // namespace
