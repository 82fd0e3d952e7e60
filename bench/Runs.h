// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

namespace bench {

// Each row of the budget table is the median of its runs, printed with their spread, so a
// busy machine shows as spread and not as a miss: seven runs, three for a task over a second.
// bench_table.py refuses a row with fewer.
inline constexpr int kRuns = 7;
inline constexpr int kRunsOverASecond = 3;

// For Apply(): a registration's settings that follow it override these.
inline void runs(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(kRuns);
}

// One iteration a run: a task long enough to time alone.
inline void longRuns(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(kRunsOverASecond)->Iterations(1);
}

} // namespace bench
