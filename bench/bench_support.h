// bench_support.h -- what the editor, PCX and level-file benchmarks share: a
// scratch folder with the editor's assets, and timing a piece of work in turns
// with its floor so that the load of a shared machine falls on both alike.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

// A fresh folder under the system's temporary folder holding copies of
// STD.FNT and TILS.PCX, made the current folder while it lives.
struct BenchScratch {
    std::filesystem::path dir;
    std::filesystem::path previous;
    BenchScratch()
    {
        namespace fs = std::filesystem;
        std::random_device seed;
        dir = fs::temp_directory_path() /
              ("skyvane-bench-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
        fs::create_directories(dir);
        for (const char* name : {"STD.FNT", "TILS.PCX"})
            fs::copy_file(fs::path(SKYVANE_BIN_DIR) / name, dir / name, fs::copy_options::overwrite_existing);
        previous = fs::current_path();
        fs::current_path(dir);
    }
    ~BenchScratch()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(dir, ignored);
    }
    BenchScratch(const BenchScratch&) = delete;
    BenchScratch& operator=(const BenchScratch&) = delete;
};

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
