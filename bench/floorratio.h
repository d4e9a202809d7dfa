#pragma once
// A path and its floor measured side by side: every iteration runs both, each
// timed on the wall clock (what a user waits for, disk and sockets included).
// The benchmark's own time is the path's (manual time), and the counters give
// path_ms, floor_ms and x_floor = path ÷ floor, the figure scripts/bench lists.
//
// Each side is a callable answering the seconds it measured (Seconds() times a
// whole call; a side that prepares something first times only the work). A side
// checks its result and throws std::runtime_error when it is wrong, which ends
// the benchmark with that error, so a fast wrong answer never shows a ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

namespace veld::bench {

// The wall-clock seconds the call takes.
template <typename Work> double Seconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Throws the message when the condition does not hold.
inline void Check(bool holds, const std::string& what) {
    if (!holds)
        throw std::runtime_error(what);
}

namespace detail {

// Runs path and floor in turns, handing each turn's two times to take; false
// when a side threw (the benchmark then ends with that error).
template <typename Path, typename Floor, typename Take>
bool Alternate(benchmark::State& state, Path& path, Floor& floor, Take take) {
    try {
        for (auto _ : state) {
            const double p = path();
            take(p, floor());
            state.SetIterationTime(p);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    return true;
}

inline void Report(benchmark::State& state, double pathSeconds, double floorSeconds) {
    state.counters["path_ms"] = pathSeconds * 1000;
    state.counters["floor_ms"] = floorSeconds * 1000;
    state.counters["x_floor"] = floorSeconds > 0 ? pathSeconds / floorSeconds : 0;
}

} // namespace detail

// batch: how many runs of the path each side makes per call (short paths run in
// batches so that the clock's own cost is no part of either); the counters are
// per run, the benchmark's time per batch.
template <typename Path, typename Floor>
void RatioToFloor(benchmark::State& state, Path&& path, Floor&& floor, int batch = 1) {
    double pathSeconds = 0;
    double floorSeconds = 0;
    if (!detail::Alternate(state, path, floor, [&](double p, double f) {
            pathSeconds += p;
            floorSeconds += f;
        }))
        return;
    const double n = static_cast<double>(state.iterations()) * batch;
    detail::Report(state, pathSeconds / n, floorSeconds / n);
}

// As RatioToFloor, but each side's figure is the fastest of its runs: path and
// floor still take turns, and a run slowed by a neighbour's work on a busy
// machine tells nothing of either. The counters are the two minima per run and
// their ratio; the benchmark's own time is the path's mean.
template <typename Path, typename Floor>
void RatioOfMinima(benchmark::State& state, Path&& path, Floor&& floor, int batch = 1) {
    double pathBest = 0;
    double floorBest = 0;
    if (!detail::Alternate(state, path, floor, [&](double p, double f) {
            pathBest = pathBest > 0 ? std::min(pathBest, p) : p;
            floorBest = floorBest > 0 ? std::min(floorBest, f) : f;
        }))
        return;
    detail::Report(state, pathBest / batch, floorBest / batch);
}

} // namespace veld::bench
