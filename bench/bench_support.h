// bench_support.h -- what the editor, PCX and level-file benchmarks share: a
// scratch folder with the editor's assets (from the test support library), and
// timing a piece of work in turns with its floor so that the load of a shared
// machine falls on both alike.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/support/test_support.h"

// Runs work and floor alternately, once each per iteration, and reports the
// mean microseconds of each and work's time over the floor's as counters.
template <typename Work, typename Floor>
void time_against_floor(benchmark::State& state, Work work, Floor floor)
{
    using clock = std::chrono::steady_clock;
    double work_us = 0;
    double floor_us = 0;
    for (auto _ : state) {
        const auto start = clock::now();
        work();
        const auto middle = clock::now();
        floor();
        const auto end = clock::now();
        work_us += std::chrono::duration<double, std::micro>(middle - start).count();
        floor_us += std::chrono::duration<double, std::micro>(end - middle).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["work_us"] = work_us / runs;
    state.counters["floor_us"] = floor_us / runs;
    state.counters["ratio"] = floor_us > 0 ? work_us / floor_us : 0;
}
