// bench_support.h -- what the editor, PCX and level-file benchmarks share: a
// scratch folder with the editor's assets (from the test support library), and
// timing a piece of work in turns with its floor so that the load of a shared
// machine falls on both alike.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "level/level.h"
#include "tests/support/test_support.h"

// Runs work and floor alternately, once each per iteration, and reports the
// mean microseconds of each and work's time over the floor's as counters.
// reset, untimed, runs after each pair: it sets up the next round of work.
template <typename Work, typename Floor, typename Reset>
void time_against_floor(benchmark::State& state, Work work, Floor floor, Reset reset)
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
        reset();
        work_us += std::chrono::duration<double, std::micro>(middle - start).count();
        floor_us += std::chrono::duration<double, std::micro>(end - middle).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["work_us"] = work_us / runs;
    state.counters["floor_us"] = floor_us / runs;
    state.counters["ratio"] = floor_us > 0 ? work_us / floor_us : 0;
}

template <typename Work, typename Floor>
void time_against_floor(benchmark::State& state, Work work, Floor floor)
{
    time_against_floor(state, work, floor, [] {});
}

// A full level: 20 stages of width 128, a title and an author, tiles
// everywhere (codes below 140, as a level maker places them).
inline void fill_full_level(Level& level)
{
    level = Level{};
    level.stage_count = MAX_STAGES;
    level.title = "THE CASTLE IN THE SKY";
    level.author = "SOMEONE AT SKYVANE";
    for (int s = 0; s < MAX_STAGES; ++s) {
        level.stages[s] = Stage{GRID_COLUMNS, static_cast<std::int16_t>(s * 3), static_cast<std::int16_t>(s % 3)};
        for (int c = 0; c < GRID_COLUMNS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r)
                level.grid[s][c][r] = static_cast<TileCode>((s * 7 + c * 3 + r * 11) % 140);
    }
}
