#pragma once
// A path and its floor measured side by side, as RatioToFloor does, but each
// figure is the fastest of the iterations rather than their sum, and the two
// sides take turns going first: what another process does to the machine
// meanwhile (a build, a disk flush) lands on single runs, and the minimum of
// several is the time the work itself takes. The benchmark's own time is still
// each run of the path (manual time).

#include "bench/floorratio.h"

#include <algorithm>
#include <limits>

namespace veld::bench {

// batch: how many runs of the path each side makes per call; the counters are
// per run.
template <typename Path, typename Floor>
void MinimumRatioToFloor(benchmark::State& state, Path&& path, Floor&& floor, int batch = 1) {
    double pathSeconds = std::numeric_limits<double>::infinity();
    double floorSeconds = std::numeric_limits<double>::infinity();
    bool pathFirst = true;
    try {
        for (auto _ : state) {
            double p = 0;
            double f = 0;
            if (pathFirst) {
                p = path();
                f = floor();
            } else {
                f = floor();
                p = path();
            }
            pathFirst = !pathFirst;
            pathSeconds = std::min(pathSeconds, p);
            floorSeconds = std::min(floorSeconds, f);
            state.SetIterationTime(p);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["path_ms"] = pathSeconds / batch * 1000;
    state.counters["floor_ms"] = floorSeconds / batch * 1000;
    state.counters["x_floor"] = floorSeconds > 0 ? pathSeconds / floorSeconds : 0;
}

} // namespace veld::bench
