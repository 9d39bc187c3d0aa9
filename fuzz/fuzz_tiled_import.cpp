// Fuzz target: skyvane-level import of an arbitrary map, in a scratch folder
// that holds the kit's tileset file beside it. The input's first byte says
// the format (even: TMX, odd: Tiled's JSON), the rest is the map. A refusal
// is one line that names the map, and leaves the folder exactly as it was;
// an import writes the level's files, and that level exports to a map that
// imports back as the same level.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "level/level_format.h"
#include "level/tiled_level.h"
#include "level/tmj_format.h"
#include "level/tmx_format.h"
#include "level_tool/import_command.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using FolderFiles = std::map<std::string, Bytes>;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "tiled import: %s\n", what.c_str());
    std::abort();
}

FolderFiles folder_files()
{
    FolderFiles files;
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
        files[entry.path().filename().string()] = read_bytes(entry.path());
    return files;
}

// The scratch folder, made the current one for the whole process, with the
// kit's tileset file in it.
const FolderFiles& begin_folder()
{
    static const ScratchFolder scratch("fuzz-tiled");
    static const CurrentFolder inside(scratch.path());
    write_text(KIT_TILESET_FILE, encode_tsx(kit_tileset()));
    static const FolderFiles start = folder_files();
    return start;
}

// The level the files of an import hold.
std::unique_ptr<Level> saved_level()
{
    const Bytes bytes = read_bytes("LVL.OBJ");
    const DecodedProject decoded = decode_project(bytes);
    if (!decoded.project)
        fail("the imported level's project file does not load: " + decoded.error.reason);
    auto level = std::make_unique<Level>();
    apply_project(*decoded.project, *level);
    return level;
}

// The level out as a map in the format, and back.
void check_round_trip(const Level& level, bool json)
{
    const Result<TiledMap> map = map_of_level(level, "#000000");
    if (!map)
        fail("an imported level does not export: " + map.why());
    const std::string text = json ? encode_tmj(*map) : encode_tmx(*map);
    const Result<TiledMap> read = json ? read_tmj(text) : read_tmx(text);
    if (!read)
        fail("an exported map does not read back: " + read.why());
    const Result<LevelOfMap> back =
        level_of_map(*read, [](const std::string&) { return Result<MapTileset>(kit_tileset()); });
    if (!back)
        fail("an exported map does not import: " + back.why());
    if (encode_project(back->level) != encode_project(level))
        fail("the level came back changed from its map");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FolderFiles& start = begin_folder();
    if (size == 0)
        return 0;
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
        if (!start.contains(entry.path().filename().string()))
            fs::remove_all(entry.path());
    const bool json = data[0] % 2 == 1;
    const std::string map_file = json ? "MAP.tmj" : "MAP.tmx";
    write_bytes(map_file, std::span(data + 1, size - 1));
    const FolderFiles before = folder_files();

    const Result<ImportedMap> imported = import_map(map_file, "LVL");
    if (!imported) {
        const std::string& why = imported.why();
        if (why.rfind(map_file + ": ", 0) != 0 || why.size() == map_file.size() + 2)
            fail("a refusal does not name the map and say why: " + why);
        if (why.find('\n') != std::string::npos)
            fail("a refusal is more than one line: " + why);
        if (folder_files() != before)
            fail("a refused import changed the folder: " + why);
        return 0;
    }
    for (const std::string& file : {"LVL.OBJ", "LVL.TMP", "LVL.000", "MKLVL.BAT"})
        if (!fs::exists(file))
            fail("an import left no " + std::string(file));
    check_round_trip(*saved_level(), json);
    return 0;
}
