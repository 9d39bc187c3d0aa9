// A full level (20 stages of width 128) out to a Tiled map and back, as
// skyvane-level export and import do it, each next to its floor: in memory
// against the project file's own encoding and decoding (goal: each at most
// 5 ms); with the disk, export against the safe write of the map alone and
// import against F2's save of the same level, which the import ends with. Then the two as whole processes against one
// `tiled --export-map json` of the same map (goal: at least 10 times faster).
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "level/build_files.h"
#include "level/project_file.h"
#include "level/tiled_level.h"
#include "level/tiled_map_file.h"
#include "level/tmj_format.h"
#include "level/tmx_format.h"

namespace {

constexpr double GOAL_US = 5000;
constexpr double PROCESS_GOAL_SPEEDUP = 10;
constexpr const char* TILED = "/usr/bin/tiled";

std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// FULL.OBJ and its save in the current folder, and the map of the level
// exported beside it with its tileset file.
void save_full_level()
{
    auto level = std::make_unique<Level>();
    fill_full_level(*level);
    if (!save_level_as(*level, "FULL"))
        std::abort();
    write_text(KIT_TILESET_FILE, encode_tsx(kit_tileset()));
}

// What export does for one level once the tile art is there: the project
// file read and decoded, the map made, encoded and written whole.
std::string export_map(const std::string& path, bool json)
{
    Bytes bytes;
    if (!read_whole_file("FULL.OBJ", bytes))
        return "cannot read FULL.OBJ";
    const DecodedProject decoded = decode_project(bytes);
    if (!decoded.project)
        return "FULL.OBJ does not decode";
    auto level = std::make_unique<Level>();
    apply_project(*decoded.project, *level);
    const Result<TiledMap> map = map_of_level(*level, "#7dbef7");
    if (!map)
        return map.why();
    const std::string text = json ? encode_tmj(*map) : encode_tmx(*map);
    return write_file_safely(path, bytes_of(text)).why();
}

// What import does: the map read and checked, the level saved as F2 saves it.
std::string import_map(const std::string& path, const char* name)
{
    const Result<TiledMap> read = read_map_file(path);
    if (!read)
        return read.why();
    const Result<LevelOfMap> level = level_of_map(*read, tileset_files_of(path));
    if (!level)
        return level.why();
    return save_level_as(level->level, name).why();
}

// The same work in memory, without the disk: the project file's bytes to the
// map's text, and the map's text to the bytes of the files a save writes.
// Floor: the project file encoded and decoded, the kit's own format's round.
void BM_TiledInMemoryOverFloor(benchmark::State& state)
{
    auto level = std::make_unique<Level>();
    fill_full_level(*level);
    const Bytes project = encode_project(*level);
    const bool json = state.range(1) == 1;
    const bool exporting = state.range(0) == 0;
    const auto export_text = [&] {
        const DecodedProject decoded = decode_project(project);
        auto loaded = std::make_unique<Level>();
        apply_project(*decoded.project, *loaded);
        const Result<TiledMap> map = map_of_level(*loaded, "#7dbef7");
        return json ? encode_tmj(*map) : encode_tmx(*map);
    };
    const std::string text = export_text();
    const TilesetLoader kit = [](const std::string&) { return Result<MapTileset>(kit_tileset()); };
    const auto import_files = [&] {
        const Result<TiledMap> map = json ? read_tmj(text) : read_tmx(text);
        const Result<LevelOfMap> back = level_of_map(*map, kit);
        std::vector<Bytes> files = {encode_project(back->level), encode_build_header(back->level)};
        for (int s = 0; s < back->level.stage_count; ++s)
            write_stage_record(files.emplace_back(), back->level, s);
        return files;
    };
    if (import_files().front() != project) {
        state.SkipWithError("the level did not come back from its map");
        return;
    }
    time_against_floor(
        state,
        [&] {
            if (exporting)
                benchmark::DoNotOptimize(export_text());
            else
                benchmark::DoNotOptimize(import_files());
        },
        [&] {
            auto loaded = std::make_unique<Level>();
            apply_project(*decode_project(project).project, *loaded);
            benchmark::DoNotOptimize(encode_project(*loaded));
        });
    state.counters["goal_us"] = GOAL_US;
}
// Export then import, each in TMX and in JSON.
BENCHMARK(BM_TiledInMemoryOverFloor)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_TiledExportOverFloor(benchmark::State& state)
{
    const AssetScratch scratch("bench-tiled");
    save_full_level();
    const bool json = state.range(0) == 1;
    const std::string path = json ? "FULL.tmj" : "FULL.tmx";
    if (const std::string error = export_map(path, json); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string text = read_text(path);
    time_against_floor(
        state, [&] { benchmark::DoNotOptimize(export_map(path, json)); },
        [&] { benchmark::DoNotOptimize(write_file_safely("FLOOR.map", bytes_of(text))); });
    state.counters["goal_us"] = GOAL_US;
    state.counters["map_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TiledExportOverFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TiledImportOverSave(benchmark::State& state)
{
    const AssetScratch scratch("bench-tiled");
    save_full_level();
    const bool json = state.range(0) == 1;
    const std::string path = json ? "FULL.tmj" : "FULL.tmx";
    std::string error = export_map(path, json);
    if (error.empty())
        error = import_map(path, "BACK");
    if (error.empty() && read_bytes("BACK.OBJ") != read_bytes("FULL.OBJ"))
        error = "the imported level differs from the saved one";
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto level = std::make_unique<Level>();
    fill_full_level(*level);
    time_against_floor(
        state, [&] { benchmark::DoNotOptimize(import_map(path, "BACK")); },
        [&] { benchmark::DoNotOptimize(save_level_as(*level, "SAVED")); });
}
BENCHMARK(BM_TiledImportOverSave)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// skyvane-level export and import, one after the other, against one run of
// Tiled's own export of the same map to JSON, in turns. Tiled runs without a
// display, keeping its settings in the scratch folder.
void BM_TiledProcessesOverTiled(benchmark::State& state)
{
    const AssetScratch scratch("bench-tiled");
    save_full_level();
    const std::string folder = scratch.path().string();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const std::string tool = std::string(SKYVANE_BIN_DIR) + "/skyvane-level";
    const std::vector<std::vector<std::string>> ours = {
        {tool, "export", "FULL.OBJ", "-o", "FULL.tmx"},
        {tool, "import", "FULL.tmx", "-o", "BACK"},
    };
    const std::vector<std::string> tiled = {TILED, "--export-map", "json", "FULL.tmx", "TILED.json"};
    double wall_us[2] = {0, 0};
    double cpu_us[2] = {0, 0};
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const auto& command : ours) {
            if (!run_process(command, cpu_us[0])) {
                state.SkipWithError("skyvane-level export or import failed");
                return;
            }
        }
        auto middle = std::chrono::steady_clock::now();
        if (!run_process(tiled, cpu_us[1])) {
            state.SkipWithError("tiled --export-map failed (is tiled installed?)");
            return;
        }
        auto end = std::chrono::steady_clock::now();
        wall_us[0] += std::chrono::duration<double, std::micro>(middle - start).count();
        wall_us[1] += std::chrono::duration<double, std::micro>(end - middle).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ours_us"] = wall_us[0] / runs;
    state.counters["tiled_us"] = wall_us[1] / runs;
    state.counters["speedup"] = wall_us[0] > 0 ? wall_us[1] / wall_us[0] : 0;
    state.counters["cpu_speedup"] = cpu_us[0] > 0 ? cpu_us[1] / cpu_us[0] : 0;
    state.counters["goal_speedup"] = PROCESS_GOAL_SPEEDUP;
}
BENCHMARK(BM_TiledProcessesOverTiled)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
