// bench_support.h -- what the editor, PCX and level-file benchmarks share: a
// scratch folder with the editor's assets (from the test support library), and
// timing a piece of work in turns with its floor so that the load of a shared
// machine falls on both alike.
#pragma once

#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// Starts the program (found on PATH when it has no slash) with its output to
// /dev/null and waits for it, adding the CPU time it used to cpu_us; false
// when it could not start or failed.
inline bool run_process(const std::vector<std::string>& command, double& cpu_us)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    if (started != 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return false;
    cpu_us += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
