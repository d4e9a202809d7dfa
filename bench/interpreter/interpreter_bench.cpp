// Interpreter steps per second on a loop-heavy script and on the bench's sample
// script, beside a floor: the same loop in plain C++.
#include "platform/interpreter/teskinterpreter.h"
#include "runbench/sampleanswers.h"
#include "runbench/samplescript.h"

#include <benchmark/benchmark.h>

namespace {

const QString kLoopScript =
    QStringLiteral("t = 0: for(i = 1, i <= 20000, i = i + 1, t = t + i * 2 - 1): t");

void AnswerLikeRunbench(TeskInterpreter& in) {
    QObject::connect(&in, &TeskInterpreter::RequestingData,
                     [](const QString& name, QString& value, const QString&) {
                         value = runbench::AnswerData(name, value, runbench::kSampleCharacterName);
                     });
    QObject::connect(&in, &TeskInterpreter::RequestingFunction,
                     [](const QString& name, const QStringList& p, int, QString& value,
                        const QString&) { value = runbench::AnswerFunction(name, p, value); });
}

// How many steps the script takes to finish (one Run(1) per step).
int64_t CountSteps(const QString& script) {
    TeskInterpreter in;
    AnswerLikeRunbench(in);
    in.StartInstance(script);
    int64_t runs = 0;
    while (in.RunningCount() > 0) {
        in.Run(1);
        ++runs;
    }
    return runs - 1; // the last run only returns the answer
}

// Runs the script as a chat room does, 10 steps a tick, until it finishes.
void RunInSlices(benchmark::State& state, const QString& script) {
    const int64_t steps = CountSteps(script);
    TeskInterpreter in;
    AnswerLikeRunbench(in);
    for (auto _ : state) {
        in.StartInstance(script);
        while (in.RunningCount() > 0)
            in.Run(10);
    }
    state.SetItemsProcessed(state.iterations() * steps);
    state.counters["steps/s"] =
        benchmark::Counter(double(state.iterations() * steps), benchmark::Counter::kIsRate);
}

void BM_LoopHeavyScript(benchmark::State& state) {
    RunInSlices(state, kLoopScript);
}
BENCHMARK(BM_LoopHeavyScript)->Unit(benchmark::kMillisecond);

void BM_SampleScript(benchmark::State& state) {
    RunInSlices(state, runbench::kSampleScript);
}
BENCHMARK(BM_SampleScript)->Unit(benchmark::kMicrosecond);

void BM_SampleScriptEvaluate(benchmark::State& state) {
    TeskInterpreter in;
    AnswerLikeRunbench(in);
    for (auto _ : state) {
        bool done = false;
        QString result;
        in.Evaluate(runbench::kSampleScript, -1, done, result);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SampleScriptEvaluate)->Unit(benchmark::kMicrosecond);

// Floor: the loop-heavy script's work in plain C++, one "step" per statement and test.
void BM_Floor_NativeLoop(benchmark::State& state) {
    const int64_t steps = CountSteps(kLoopScript);
    for (auto _ : state) {
        double t = 0;
        for (double i = 1; i <= 20000; i = i + 1) {
            t = t + i * 2 - 1;
            benchmark::DoNotOptimize(t);
        }
    }
    state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(BM_Floor_NativeLoop)->Unit(benchmark::kMillisecond);

} // namespace
