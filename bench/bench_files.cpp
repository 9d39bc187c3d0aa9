// Saving and loading a full level (20 stages of width 128) as F2 and F3 do,
// each next to its floor: the same files written with one fwrite and synced
// apiece and their folder synced once (what a save that survives a power cut
// cannot do without), and the project file read with one fread.
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "level/level.h"
#include "level/project_file.h"

namespace fs = std::filesystem;

namespace {

// The level saved and loaded, as the editor holds it.
Level level;

using FileImage = std::pair<std::string, Bytes>;

// Every file a save left in the current folder, but the editor's assets.
std::vector<FileImage> saved_files()
{
    std::vector<FileImage> files;
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        const std::string name = entry.path().filename().string();
        if (name == FONT_FILE || name == TILE_SHEET_FILE || !entry.is_regular_file())
            continue;
        files.emplace_back("floor-" + name, read_bytes(entry.path()));
    }
    return files;
}

void write_whole(const FileImage& file)
{
    std::FILE* out = std::fopen(file.first.c_str(), "wb");
    if (out == nullptr)
        return;
    std::fwrite(file.second.data(), 1, file.second.size(), out);
    std::fflush(out);
    ::fsync(::fileno(out));
    std::fclose(out);
}

void sync_working_folder()
{
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

void BM_SaveFullLevelOverFloor(benchmark::State& state)
{
    const AssetScratch scratch("bench");
    fill_full_level(level);
    if (!save_level_as(level, "FULL").ok()) {
        state.SkipWithError("the full level could not be saved");
        return;
    }
    const std::vector<FileImage> files = saved_files();
    time_against_floor(
        state, [] { benchmark::DoNotOptimize(save_level_as(level, "FULL")); },
        [&files] {
            for (const FileImage& file : files)
                write_whole(file);
            sync_working_folder();
        });
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_SaveFullLevelOverFloor)->Unit(benchmark::kMicrosecond);

void BM_LoadFullLevelOverFloor(benchmark::State& state)
{
    const AssetScratch scratch("bench");
    fill_full_level(level);
    if (!save_level_as(level, "FULL").ok() || !load_level_from("FULL", level).ok()) {
        state.SkipWithError("the full level could not be saved and loaded");
        return;
    }
    std::vector<char> bytes(static_cast<std::size_t>(fs::file_size("FULL.OBJ")));
    time_against_floor(
        state, [] { benchmark::DoNotOptimize(load_level_from("FULL", level)); },
        [&bytes] {
            std::FILE* in = std::fopen("FULL.OBJ", "rb");
            if (in == nullptr)
                return;
            benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), in));
            std::fclose(in);
        });
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadFullLevelOverFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
