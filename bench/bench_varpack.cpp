// VARPACK against `cp` on the same 60,000-byte file, each started as a whole
// process: the level build runs it once per level, so its start-up counts as
// much as its work. The goal is to take no longer than cp.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "varpack/string_var_file.h"

namespace {

constexpr std::size_t LEVEL_BYTES = 60000;

std::vector<std::uint8_t> level_bytes()
{
    std::vector<std::uint8_t> bytes(LEVEL_BYTES);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 7));
    return bytes;
}

// A fresh folder holding LEVEL.BIN, removed when the benchmark ends.
struct BenchFolder {
    ScratchFolder scratch{"varpack-bench"};
    BenchFolder()
    {
        if (!write_bytes(scratch.path() / "LEVEL.BIN", level_bytes()))
            std::abort();
    }
    std::string file(const char* name) const { return scratch.file(name); }
};

// Wall time per run, and the child's own CPU time (child_cpu_us), which the
// load of a shared machine disturbs less.
void run_each_iteration(benchmark::State& state, const std::vector<std::string>& command)
{
    double cpu_us = 0;
    for (auto _ : state) {
        if (!run_process(command, cpu_us)) {
            state.SkipWithError(("could not run " + command[0]).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LEVEL_BYTES));
    state.counters["child_cpu_us"] = benchmark::Counter(cpu_us, benchmark::Counter::kAvgIterations);
}

void BM_VarpackProcess(benchmark::State& state)
{
    const BenchFolder folder;
    run_each_iteration(
        state, {std::string(SKYVANE_BIN_DIR) + "/VARPACK", folder.file("LEVEL.BIN"), "86", "Skyvane", "level", "file"});
}
BENCHMARK(BM_VarpackProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CpProcess(benchmark::State& state)
{
    const BenchFolder folder;
    run_each_iteration(state, {"cp", folder.file("LEVEL.BIN"), folder.file("LEVEL.86s")});
}
BENCHMARK(BM_CpProcess)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Both in turns, so that the load of a shared machine falls on both alike:
// the ratios are VARPACK's time over cp's (goal: at most 1.0).
void BM_VarpackOverCp(benchmark::State& state)
{
    const BenchFolder folder;
    const std::vector<std::string> varpack = {
        std::string(SKYVANE_BIN_DIR) + "/VARPACK", folder.file("LEVEL.BIN"), "86", "Skyvane", "level", "file"};
    const std::vector<std::string> cp = {"cp", folder.file("LEVEL.BIN"), folder.file("COPY.BIN")};
    double wall_us[2] = {0, 0};
    double cpu_us[2] = {0, 0};
    for (auto _ : state) {
        for (int which = 0; which < 2; ++which) {
            const auto start = std::chrono::steady_clock::now();
            if (!run_process(which == 0 ? varpack : cp, cpu_us[which])) {
                state.SkipWithError("could not run VARPACK or cp");
                return;
            }
            wall_us[which] +=
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
    }
    state.counters["wall_ratio"] = wall_us[1] > 0 ? wall_us[0] / wall_us[1] : 0;
    state.counters["cpu_ratio"] = cpu_us[1] > 0 ? cpu_us[0] / cpu_us[1] : 0;
}
BENCHMARK(BM_VarpackOverCp)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The conversion alone, without a process around it.
void BM_EncodeStringVarFile(benchmark::State& state)
{
    const StringVarFile file{86, make_comment("Skyvane level file "), "LEVEL", level_bytes()};
    for (auto _ : state)
        benchmark::DoNotOptimize(encode_string_var_file(file));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LEVEL_BYTES));
}
BENCHMARK(BM_EncodeStringVarFile)->Unit(benchmark::kMicrosecond);

}  // namespace
