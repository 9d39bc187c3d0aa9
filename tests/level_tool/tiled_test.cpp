// skyvane-level export and import: levels the headless editor saved go out as
// Tiled maps and come back as the very files F2 wrote, in TMX and in JSON;
// Tiled's own programs read, re-save and draw what export writes; maps as
// Tiled users leave them (compressed data, tilesets embedded or in JSON,
// layers that are no stages) import; damaged and unsupported maps are
// refused with one line and nothing written.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "level/build_files.h"
#include "level/level_format.h"
#include "tests/level_tool/level_tool_fixture.h"

namespace fs = std::filesystem;

namespace {

// Tiled's programs are started by absolute path, so the tests use the system's installed Tiled and
// tmxrasterizer rather than whatever PATH finds; run_program takes argv[0] as a path.
constexpr const char* TILED = "/usr/bin/tiled";
constexpr const char* RASTERIZER = "/usr/bin/tmxrasterizer";
// This interpreter runs the scripts that python() writes. Those scripts import PIL, so Pillow must
// be installed for it.
constexpr const char* PYTHON = "/usr/bin/python3";

// Title and author at the lengths F1 takes, with what XML and JSON escape.
constexpr std::string_view LONGEST_TITLE = "<A&B> \"Q\" 'S' \\ %d TITLE!";
constexpr std::string_view LONGEST_AUTHOR = "AUTHOR OF THIRTY CHARACTERS...";
// Checked at compile time. 25 and 30 are the limits that TitleOf26 and AuthorOf31 test from the
// other side, so the round trip fills each field to exactly its longest allowed length.
static_assert(LONGEST_TITLE.size() == 25 && LONGEST_AUTHOR.size() == 30);

// Twenty stages, a letter in each.
std::string twenty_stages()
{
    std::string keys;
    // Nineteen passes type the letters A to S, each followed by F10 F8 z. The T typed after the
    // loop is the twentieth stage's letter, and twenty is the most that import accepts, since
    // TwentyOneLayers is refused.
    for (int s = 0; s < 19; ++s)
        keys += std::string("\"") + static_cast<char>('A' + s) + "\" F10 F8 z ";
    return keys + "\"T\" F2 \"LVL\" Enter Esc";
}

// Wraps text as one quoted key-script string, with a backslash before each double quote and
// backslash. For example, a"b becomes "a\"b" inside the outer quotes, so LONGEST_TITLE's quote and
// backslash reach the editor as typed characters.
std::string quoted_keys(std::string_view text)
{
    std::string keys = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            keys += '\\';
        keys += c;
    }
    return keys + "\"";
}

// One level for the round trip; its name is also the first half of each test's name in
// INSTANTIATE_TEST_SUITE_P.
struct RoundTripCase {
    const char* name;
    std::string keys;  // a key script ending in a save as LVL; empty: LVL.OBJ of every code, written directly
};

// Lets googletest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const RoundTripCase& level, std::ostream* out) { *out << level.name; }

const std::vector<RoundTripCase>& round_trip_cases()
{
    // Built once, on the first call, and kept static; the keys from twenty_stages and quoted_keys
    // are computed at that point.
    static const std::vector<RoundTripCase> cases = {
        {"LettersBrushesAndRows", "\"HI!\" Down d d Space 3 Down 7 s l F10 F8 \"SKY\" 0 F2 \"LVL\" Enter Esc"},
        {"EveryTaskAndTime", "F10 F10 F8 t u F8 t t z*10 F2 \"LVL\" Enter Esc"},
        {"TwentyStages", twenty_stages()},
        {"Widths16And128", "d End Space F10 F8 Right*127 Space Down \"END\" F2 \"LVL\" Enter Esc"},
        {"TitleAndAuthorAtTheirLimits",
         "F1 " + quoted_keys(LONGEST_TITLE) + " Enter " + quoted_keys(LONGEST_AUTHOR) + " Enter F2 \"LVL\" Enter Esc"},
        {"EveryCodeAndTask3", ""},
    };
    return cases;
}

// The files a save of LVL leaves.
std::vector<std::string> saved_names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Keeps LVL.OBJ, LVL.TMP, the numbered stage files and the batch file. Here rfind at
        // position 0 is a starts-with test.
        if (name.rfind("LVL.", 0) == 0 || name == "MKLVL.BAT")
            names.push_back(name);
    }
    // Sorted because directory_iterator's order is unspecified, and the lists are compared as
    // whole vectors.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets saved/ inside dir as the folder for the editor's LVL save, plus a runtime folder
// for Tiled's Qt programs.
class TiledTest : public LevelToolTest {
protected:
    void SetUp() override
    {
        LevelToolTest::SetUp();
        copy_assets(dir);
        saved = dir / "saved";
        fs::create_directory(saved);
        fs::create_directories(root / "runtime");
        // Owner-only access, as the XDG base directory rules require of XDG_RUNTIME_DIR; Qt warns
        // about a runtime folder with looser permissions.
        fs::permissions(root / "runtime", fs::perms::owner_all);
    }

    // The level saved in saved/ as LVL, from keys or, without them, written
    // directly: one stage of width 32 holding every code 0..255 (cell
    // (column, row) the code 8 x column + row), time 252 and task 3.
    void save_level(const std::string& keys) const
    {
        // A key script is run by the editor inside saved/, so its F2 save leaves the files there.
        if (!keys.empty()) {
            run_editor(keys, saved);
            return;
        }
        // Without keys, the level library writes the four kinds of file a save leaves: the
        // project, the build header, the first stage's record under its numbered name, and the
        // batch file. This is the same set that saved_names collects.
        auto level = std::make_unique<Level>();
        // Width 32 at 8 rows per column holds all 256 codes; for example, code 200 sits at column
        // 25, row 0.
        level->stages[0] = {32, MAX_TIME, MAX_LOADED_TASK};
        for (int code = 0; code < 256; ++code)
            level->grid[0][code / GRID_ROWS][code % GRID_ROWS] = static_cast<TileCode>(code);
        level->title = "EVERY CODE";
        write_bytes(saved / "LVL.OBJ", encode_project(*level));
        write_bytes(saved / "LVL.TMP", encode_build_header(*level));
        Bytes stage;
        write_stage_record(stage, *level, 0);
        write_bytes(saved / stage_file_name("LVL", 0), stage);
        write_text(saved / BUILD_BATCH_PATH, build_batch_text("LVL"));
    }

    // The source stays in saved/, but the map name is relative to dir, the tool's working folder,
    // so the map and its tileset files land in dir.
    ToolRun export_map(const std::string& map) const { return run_tool({"export", "saved/LVL.OBJ", "-o", map}); }

    // Imports map in a fresh folder as LVL and expects there exactly the files
    // the editor's save left in saved/; expected_err is what it says of layers skipped.
    void expect_imports_as_saved(const std::string& map, const std::string& expected_err = "") const
    {
        // One folder per map file name, so a test that imports several maps keeps each result
        // apart.
        const fs::path back = root / ("back-" + fs::path(map).filename().string());
        fs::create_directory(back);
        // Started from the new folder with the map's absolute path, so import writes LVL.* and
        // MKLVL.BAT there, and any message names the map by that absolute path.
        const ToolRun run = run_program({tool.string(), "import", (dir / map).string(), "-o", "LVL"}, back);
        ASSERT_EQ(run.status, 0) << map << ": " << run.err;
        EXPECT_EQ(run.err, expected_err) << map;
        // The names are compared first, so an extra or missing file fails with both lists shown;
        // then every file is compared byte for byte.
        const std::vector<std::string> names = saved_names(saved);
        ASSERT_EQ(saved_names(back), names) << map;
        for (const std::string& name : names)
            EXPECT_EQ(read_bytes(back / name), read_bytes(saved / name)) << map << ": " << name;
    }

    // Tiled's programs without a display, keeping their settings in the test's folder.
    std::vector<std::pair<std::string, std::string>> peer_environment() const
    {
        // "offscreen" lets Tiled and tmxrasterizer start without a display. Config and HOME point
        // into root, so settings these programs save go under the test's folder.
        return {{"QT_QPA_PLATFORM", "offscreen"},
                {"XDG_RUNTIME_DIR", (root / "runtime").string()},
                {"XDG_CONFIG_HOME", (root / "config").string()},
                {"HOME", root.string()}};
    }

    void tiled(const std::vector<std::string>& args) const
    {
        // The args follow the program path. The run is in dir, so map names in the args resolve
        // there, and a non-zero status stops the test with Tiled's stderr.
        std::vector<std::string> argv = {TILED};
        argv.insert(argv.end(), args.begin(), args.end());
        const ToolRun run = run_program(argv, dir, peer_environment());
        ASSERT_EQ(run.status, 0) << run.err;
    }

    // Runs a Python script with the arguments in the working folder.
    void python(const std::string& script, const std::vector<std::string>& args = {}) const
    {
        // The script goes to root, out of dir's listing, and each call overwrites it. It runs in
        // dir, where its relative file names such as LVL.tmx and compared resolve.
        write_text(root / "script.py", script);
        std::vector<std::string> argv = {PYTHON, (root / "script.py").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const ToolRun run = run_program(argv, dir);
        ASSERT_EQ(run.status, 0) << run.err;
    }

    fs::path saved;
};

// Each parameter is a (case, extension) pair, so every level case runs once per format.
class RoundTripTest : public TiledTest, public ::testing::WithParamInterface<std::tuple<RoundTripCase, const char*>> {};

}  // namespace

// Export, then import, gives the files of the editor's own save, byte for byte.
TEST_P(RoundTripTest, ImportGivesTheEditorsOwnSave)
{
    const auto& [level, extension] = GetParam();
    save_level(level.keys);
    // Either LVL.tmx or LVL.tmj; the extension alone chooses the format that export writes.
    const std::string map = std::string("LVL.") + extension;
    const ToolRun exported = export_map(map);
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The stage count for the expected summary line is read back from the saved project rather
    // than fixed per case.
    const DecodedProject project = decode_project(read_bytes(saved / "LVL.OBJ"));
    ASSERT_TRUE(project.project);
    const int stages = project.project->stage_count;
    // "stage" for exactly one, "stages" otherwise; TwentyStages expects "LVL.tmj: 20 stages\n".
    EXPECT_EQ(exported.out, map + ": " + std::to_string(stages) + (stages == 1 ? " stage\n" : " stages\n"));
    // The tileset files are written beside the map in dir, not beside the level in saved/.
    EXPECT_TRUE(fs::exists(dir / "skyvane-tiles.tsx"));
    EXPECT_TRUE(fs::exists(dir / "skyvane-tiles.png"));
    expect_imports_as_saved(map);
}

// Combine gives 6 cases × 2 formats = 12 tests, named from case and extension, for example
// TwentyStages_tmx.
INSTANTIATE_TEST_SUITE_P(Levels, RoundTripTest,
                         ::testing::Combine(::testing::ValuesIn(round_trip_cases()), ::testing::Values("tmx", "tmj")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

namespace {

// Three stages of widths 16, 42 and 128: letters, brushes, tiles from all
// over the picker, and a tile in the last column.
constexpr const char* THREE_STAGES =
    "\"HI!\" Down d d Space 3 Down 7 s l F1 \"PEERS\" Enter \"TILED\" Enter t z "
    "F10 F8 PgUp PgUp Right*7 s s s Space Left 0 Up \"SKY\" u "
    "F10 F8 Right*127 w Space Home Down*7 4 t t F2 \"LVL\" Enter Esc";

// The map after Tiled read it and saved it in the format the name says.
class TiledPeerTest : public TiledTest {
protected:
    void SetUp() override
    {
        TiledTest::SetUp();
        // Every TiledPeerTest starts from the same three-stage level in saved/.
        save_level(THREE_STAGES);
    }
};

}  // namespace

TEST_F(TiledPeerTest, TiledReSavesOurTmxAsJsonAndOurJsonAsTmx)
{
    ASSERT_EQ(export_map("LVL.tmx").status, 0);
    ASSERT_EQ(export_map("LVL.tmj").status, 0);
    // Tiled reads each format and writes the other, so both of export's writers meet Tiled's
    // reader and both of Tiled's writers meet import.
    tiled({"--export-map", "json", "LVL.tmx", "from-tmx.json"});
    tiled({"--export-map", "tmx", "LVL.tmj", "from-tmj.tmx"});
    // Tiled kept what it read: our TMX, read and written by Tiled, is the same map.
    tiled({"--export-map", "tmx", "LVL.tmx", "resaved.tmx"});
    // Each re-saved map must import as the exact files the editor saved, so no property or cell
    // may be lost on the way through Tiled.
    for (const char* map : {"from-tmx.json", "from-tmj.tmx", "resaved.tmx"})
        expect_imports_as_saved(map);
    EXPECT_NE(read_text(dir / "from-tmx.json").find("\"name\":\"width\""), std::string::npos)
        << "Tiled wrote the layer properties";
}

// tmxrasterizer draws each stage alone (every other layer hidden) as render
// --stage draws it, pixel for pixel, the empty cells in the map's background
// colour; right of the stage's width it draws nothing.
TEST_F(TiledPeerTest, TmxrasterizerDrawsEachStageAsRenderDoes)
{
    ASSERT_EQ(export_map("LVL.tmx").status, 0);
    // Export must name this colour as the map's backgroundcolor, so that tmxrasterizer fills empty
    // cells with it.
    const std::string background = "#7dbef7";  // the kit sheet's empty cell
    EXPECT_NE(read_text(dir / "LVL.tmx").find("backgroundcolor=\"" + background + "\""), std::string::npos);
    const Bytes project_bytes = read_bytes(saved / "LVL.OBJ");
    const DecodedProject project = decode_project(project_bytes);
    ASSERT_TRUE(project.project);
    ASSERT_EQ(project.project->stage_count, 3);
    // The third stage at 128 columns puts THREE_STAGES' last-column tile inside the compared area.
    EXPECT_EQ(project.project->stages[2].width, 128);
    for (int stage = 1; stage <= 3; ++stage) {
        const std::string n = std::to_string(stage);
        const ToolRun rendered = run_tool({"render", "saved/LVL.OBJ", "--stage", n, "-o", "render-" + n + ".png"});
        ASSERT_EQ(rendered.status, 0) << rendered.err;
        // --show-layer picks the layer by its name "stage N", the same number render's --stage
        // takes, so both draw one stage alone.
        const ToolRun drawn = run_program({RASTERIZER, "--show-layer", "stage " + n, "LVL.tmx", "tiled-" + n + ".png"},
                                          dir, peer_environment());
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        // Pillow compares: the count of pixels that differ, within the stage and right of it.
        python(
            "import sys\n"
            "from PIL import Image\n"
            "tiled = Image.open(sys.argv[1]).convert('RGBA')\n"
            "ours = Image.open(sys.argv[2]).convert('RGB')\n"
            "bg = tuple(int(sys.argv[3][i:i + 2], 16) for i in (1, 3, 5))\n"
            "w, h = ours.size\n"
            "within = sum(1 for y in range(h) for x in range(w)\n"
            "             if (tiled.getpixel((x, y))[:3] if tiled.getpixel((x, y))[3] == 255 else bg) != "
            "ours.getpixel((x, y)))\n"
            "beyond = sum(1 for y in range(h) for x in range(w, tiled.size[0]) if tiled.getpixel((x, y))[3] != 0)\n"
            "open('compared', 'w').write('%d %d %d %d %d' % (tiled.size[0], tiled.size[1], w, within, beyond))\n",
            {"tiled-" + n + ".png", "render-" + n + ".png", background});
        // The map is as wide as its widest stage, 128 columns of 8 pixels (1024), by 8 rows (64).
        // A 16-column stage therefore expects "1024 64 128 0 0".
        EXPECT_EQ(read_text(dir / "compared"),
                  "1024 64 " + std::to_string(8 * project.project->stages[stage - 1].width) + " 0 0")
            << "stage " << n;
    }
}

// Maps as Tiled users leave them, each written by Tiled itself.
TEST_F(TiledPeerTest, CompressedDataImports)
{
    ASSERT_EQ(export_map("LVL.tmx").status, 0);
    // Our CSV re-encoded as base64 (plain, zlib, gzip) and as Tiled's old
    // element per tile, then re-saved by Tiled, which writes layer data in the
    // form it found.
    for (const std::string compression : {"", "zlib", "gzip", "xml"}) {
        // For example b64zlib; the empty compression gives plain b64.
        const std::string name = "b64" + compression;
        // argv[1] picks the form. Cells are packed as little-endian 32-bit unsigned ints before
        // optional compression, and the xml form writes empty cells as <tile/>. Only the CSV data
        // elements are replaced.
        python(
            "import base64, gzip, re, struct, sys, zlib\n"
            "text = open('LVL.tmx').read()\n"
            "def encode(m):\n"
            "    cells = [int(v) for v in m.group(1).replace('\\n', '').split(',')]\n"
            "    if sys.argv[1] == 'xml':\n"
            "        return '<data>' + ''.join('<tile gid=\"%d\"/>' % c if c else '<tile/>' for c in cells) + "
            "'</data>'\n"
            "    raw = struct.pack('<%dI' % len(cells), *cells)\n"
            "    packed = {'': lambda b: b, 'zlib': zlib.compress, 'gzip': gzip.compress}[sys.argv[1]](raw)\n"
            "    attribute = ' compression=\"%s\"' % sys.argv[1] if sys.argv[1] else ''\n"
            "    return '<data encoding=\"base64\"%s>\\n   %s\\n  </data>' % (attribute, "
            "base64.b64encode(packed).decode())\n"
            "open(sys.argv[2], 'w').write(re.sub(r'<data encoding=\"csv\">(.*?)</data>', encode, text, flags=re.S))\n",
            {compression, "hand-" + name + ".tmx"});
        // Tiled re-saves each hand-made map in both formats, and import is tested on Tiled's
        // output, not on the hand-made file.
        tiled({"--export-map", "tmx", "hand-" + name + ".tmx", name + ".tmx"});
        tiled({"--export-map", "json", "hand-" + name + ".tmx", name + ".tmj"});
        const std::string tmx = read_text(dir / (name + ".tmx"));
        // The text each TMX re-save must contain to show Tiled kept the layer-data form: for xml,
        // a data element opening on an empty tile element; otherwise the base64 data tag, with a
        // compression attribute when one was used.
        const std::string data = compression == "xml" ? "<data>\n   <tile/>"
                                 : compression.empty()
                                     ? "<data encoding=\"base64\">"
                                     : "<data encoding=\"base64\" compression=\"" + compression + "\">";
        EXPECT_NE(tmx.find(data), std::string::npos) << tmx.substr(0, 2000);
        // The JSON map is checked for base64 only in the base64 forms; for xml only its import is
        // checked.
        if (compression != "xml") {
            EXPECT_NE(read_text(dir / (name + ".tmj")).find("\"encoding\":\"base64\""), std::string::npos);
        }
        expect_imports_as_saved(name + ".tmx");
        expect_imports_as_saved(name + ".tmj");
    }
}

TEST_F(TiledPeerTest, TilesetEmbeddedOrInItsOwnJsonFileImports)
{
    ASSERT_EQ(export_map("LVL.tmx").status, 0);
    // --embed-tilesets copies the tileset into the map itself, so import must read the tileset's
    // definition from the map instead of from skyvane-tiles.tsx.
    tiled({"--embed-tilesets", "--export-map", "tmx", "LVL.tmx", "embedded.tmx"});
    tiled({"--embed-tilesets", "--export-map", "json", "LVL.tmx", "embedded.json"});
    // The embedded tileset keeps firstgid 1 and the kit's name, both of which import checks.
    EXPECT_NE(read_text(dir / "embedded.tmx").find("<tileset firstgid=\"1\" name=\"skyvane-tiles\""),
              std::string::npos);
    // The tileset as a JSON file of its own, named by a JSON map in a folder
    // of its own.
    fs::create_directory(dir / "sub");
    // Export's TSX tileset, converted by Tiled into its JSON tileset form inside sub/.
    tiled({"--export-tileset", "json", "skyvane-tiles.tsx", "sub/skyvane-tiles.tsj"});
    // The tileset names its picture by a relative path, so the picture must lie beside the tsj in
    // sub/.
    fs::copy_file(dir / "skyvane-tiles.png", dir / "sub" / "skyvane-tiles.png");
    // Builds a map in sub/ whose only tileset is a reference to the tsj. It starts from the
    // embedded JSON map, so its layers are the exported ones.
    python(
        "import json\n"
        "m = json.load(open('embedded.json'))\n"
        "m['tilesets'] = [{'firstgid': 1, 'source': 'skyvane-tiles.tsj'}]\n"
        "json.dump(m, open('sub/hand.json', 'w'))\n");
    tiled({"--export-map", "json", "sub/hand.json", "sub/external.json"});
    EXPECT_NE(read_text(dir / "sub/external.json").find("\"source\":\"skyvane-tiles.tsj\""), std::string::npos);
    for (const char* map : {"embedded.tmx", "embedded.json", "sub/external.json"})
        expect_imports_as_saved(map);
}

// Group, object and image layers are skipped, a line each on stderr; the
// stages inside a group go with it.
TEST_F(TiledPeerTest, LayersThatAreNoStagesAreSkipped)
{
    // Python inserts an object layer, a group holding a 128 × 8 tile layer filled with gid 5 (1024
    // cells), and an image layer, all before the second stage. nextlayerid goes from 4 to 14 so
    // that ids 10 to 13 are free.
    ASSERT_EQ(export_map("LVL.tmx").status, 0);
    python(
        "text = open('LVL.tmx').read()\n"
        "extra = (' <objectgroup id=\"10\" name=\"things\">\\n'\n"
        "         '  <object id=\"1\" x=\"8\" y=\"16\" width=\"8\" height=\"8\"/>\\n'\n"
        "         ' </objectgroup>\\n'\n"
        "         ' <group id=\"11\" name=\"drafts\">\\n'\n"
        "         '  <layer id=\"12\" name=\"draft\" width=\"128\" height=\"8\">\\n'\n"
        "         '   <data encoding=\"csv\">' + ','.join(['5'] * 1024) + '</data>\\n'\n"
        "         '  </layer>\\n'\n"
        "         ' </group>\\n'\n"
        "         ' <imagelayer id=\"13\" name=\"sky\"/>\\n')\n"
        "at = text.index(' <layer id=\"2\"')\n"
        "open('hand.tmx', 'w').write(text[:at] + extra + text[at:].replace('nextlayerid=\"4\"', "
        "'nextlayerid=\"14\"'))\n");
    tiled({"--export-map", "tmx", "hand.tmx", "layers.tmx"});
    tiled({"--export-map", "json", "hand.tmx", "layers.json"});
    // Both re-saves must import as the saved level: the draft layer inside the group adds no
    // stage, and stderr names the three skipped layers in document order.
    for (const std::string map : {"layers.tmx", "layers.json"}) {
        const std::string path = (dir / map).string();
        expect_imports_as_saved(map, "skyvane-level import: " + path + ": skipped the object layer 'things'\n" +
                                         "skyvane-level import: " + path + ": skipped the group layer 'drafts'\n" +
                                         "skyvane-level import: " + path + ": skipped the image layer 'sky'\n");
    }
}

// Export writes the tileset files only when they are missing or differ.
TEST_F(TiledPeerTest, TilesetFilesAreWrittenWhenMissingOrDifferent)
{
    ASSERT_EQ(export_map("LVL.tmx").status, 0);
    const Bytes png = read_bytes(dir / "skyvane-tiles.png");
    // The picture's time is set back an hour. If export rewrote the picture, even with identical
    // bytes, the time would no longer match.
    const auto written = fs::last_write_time(dir / "skyvane-tiles.png");
    fs::last_write_time(dir / "skyvane-tiles.png", written - std::chrono::hours(1));
    // The tsx is made to differ, so export must write it again.
    write_text(dir / "skyvane-tiles.tsx", "changed by hand");
    ASSERT_EQ(export_map("LVL.tmj").status, 0);
    EXPECT_EQ(fs::last_write_time(dir / "skyvane-tiles.png"), written - std::chrono::hours(1)) << "rewritten unchanged";
    EXPECT_NE(read_text(dir / "skyvane-tiles.tsx"), "changed by hand");
    EXPECT_EQ(read_bytes(dir / "skyvane-tiles.png"), png);
    // The picture is each code's tile as render draws it, 16 to a row.
    const PillowPicture tiles = read_with_pillow(dir / "skyvane-tiles.png");
    // 256 codes at 16 per row make 16 rows, so at 8 pixels per tile the picture is 128 × 128, the
    // size TMX_TILESET states.
    EXPECT_EQ(tiles.width, 128);
    EXPECT_EQ(tiles.height, 128);
    EXPECT_EQ(tiles.mode, "P");
}

namespace {

// A map of one stage of 16 columns with a tile in column 0, row 0, and the
// kit's tileset embedded; each case changes it where it says.
std::string cells_text(int columns, const std::vector<std::pair<int, std::string>>& set = {{0, "5"}})
{
    // All cells start as gid 0, the empty cell. set puts a gid string at an index counted row by
    // row, so in a 16-column layer, index 2 × 16 + 7 is column 7, row 2.
    std::vector<std::string> cells(static_cast<std::size_t>(columns) * GRID_ROWS, "0");
    for (const auto& [at, value] : set)
        cells[static_cast<std::size_t>(at)] = value;
    std::string text;
    // Values joined with commas and none before the first, the form a CSV data element takes.
    for (const std::string& cell : cells)
        text += (text.empty() ? "" : ",") + cell;
    return text;
}

// One tileset of 256 tiles, 8 × 8 each, 16 to a row, starting at gid 1, so a cell's gid is its
// code + 1.
constexpr const char* TMX_TILESET =
    " <tileset firstgid=\"1\" name=\"skyvane-tiles\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"256\" "
    "columns=\"16\">\n"
    "  <image source=\"skyvane-tiles.png\" width=\"128\" height=\"128\"/>\n"
    " </tileset>\n";

// Every layer from this helper is 16 × 8 with id 1. properties takes raw property elements, and
// data takes a whole data element.
std::string tmx_layer(const std::string& name, const std::string& properties, const std::string& data)
{
    return " <layer id=\"1\" name=\"" + name + "\" width=\"16\" height=\"8\">\n  <properties>\n" + properties +
           "  </properties>\n  " + data + "\n </layer>\n";
}

constexpr const char* WIDTH_16 = "   <property name=\"width\" type=\"int\" value=\"16\"/>\n";

// By default: a 16 × 8 map with one layer "stage 1" of width 16, gid 5 in column 0, row 0, and the
// tileset embedded. It always has a title property, with map_properties added after it.
std::string tmx_map(const std::string& layers = tmx_layer("stage 1", WIDTH_16,
                                                          "<data encoding=\"csv\">" + cells_text(16) + "</data>"),
                    const std::string& tilesets = TMX_TILESET, const std::string& map_properties = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"16\" height=\"8\" "
           "tilewidth=\"8\" tileheight=\"8\" infinite=\"0\">\n"
           " <properties>\n  <property name=\"title\" value=\"TITLE\"/>\n" +
           map_properties + " </properties>\n" + tilesets + layers + "</map>\n";
}

// The map with the first `from` replaced by `to`.
std::string changed(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    // A case whose search text is absent fails here, rather than quietly testing the unchanged
    // map, which would import.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string tmx_with_data(const std::string& data) { return tmx_map(tmx_layer("stage 1", WIDTH_16, data)); }

std::string tmx_with_property(const std::string& property)
{
    // The extra property follows the width property in the layer's properties.
    return tmx_map(tmx_layer("stage 1", WIDTH_16 + property, "<data encoding=\"csv\">" + cells_text(16) + "</data>"));
}

// The JSON counterpart of tmx_map's default, with one layer and the tileset embedded. cells
// becomes the data array, so a quoted value makes a cell a JSON string.
std::string json_map(const std::string& cells = cells_text(16))
{
    return "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"width\":16,\"height\":8,\"tilewidth\":8,\"tileheight\":"
           "8,"
           "\"infinite\":false,\"tilesets\":[{\"firstgid\":1,\"name\":\"skyvane-tiles\",\"tilewidth\":8,"
           "\"tileheight\":8,\"tilecount\":256,\"columns\":16,\"image\":\"skyvane-tiles.png\",\"imagewidth\":128,"
           "\"imageheight\":128}],\"layers\":[{\"type\":\"tilelayer\",\"name\":\"stage 1\",\"width\":16,"
           "\"height\":8,\"data\":[" +
           cells + "],\"properties\":[{\"name\":\"width\",\"type\":\"int\",\"value\":16}]}]}";
}

struct RefusedMap {
    const char* name;
    std::string file;  // the map's file name
    std::string text;
    std::string why;  // what the line says after the map's name
};

std::vector<RefusedMap> refused_maps()
{
    // 21 identical stage layers, one more than the 20 stages a level may hold.
    std::string twenty_one;
    for (int s = 1; s <= 21; ++s)
        twenty_one +=
            tmx_layer("stage " + std::to_string(s), WIDTH_16, "<data encoding=\"csv\">" + cells_text(16) + "</data>");
    // A 32-column layer with gid 9 at index 3 × 32 + 20, that is column 20, row 3, while its width
    // property says 16.
    const std::string wide_layer = " <layer id=\"1\" name=\"stage 1\" width=\"32\" height=\"8\">\n  <properties>\n" +
                                   std::string(WIDTH_16) + "  </properties>\n  <data encoding=\"csv\">" +
                                   cells_text(32, {{0, "5"}, {3 * 32 + 20, "9"}}) + "</data>\n </layer>\n";
    // The search strings each match one element: height="8" tilewidth occurs only on the map
    // element, height="8"> only on the layer element, and the first value="16" is the width
    // property. CellsMissing drops the leading "5," to leave 127 cells. In GidOutsideTheTileset,
    // gid 300 lies past the 256 gids starting at 1.
    return {
        {"Isometric", "MAP.tmx", changed(tmx_map(), "orthogonal", "isometric"),
         "orientation 'isometric', not orthogonal"},
        {"TenRows", "MAP.tmx", changed(tmx_map(), "height=\"8\" tilewidth", "height=\"10\" tilewidth"),
         "10 rows, not 8"},
        {"WiderThan128", "MAP.tmx",
         changed(tmx_map(), "width=\"16\" height=\"8\" tilewidth", "width=\"129\" height=\"8\" tilewidth"),
         "129 columns, not 1-128"},
        {"Infinite", "MAP.tmx", changed(tmx_map(), "infinite=\"0\"", "infinite=\"1\""),
         "an infinite map; a level's stages are 8 rows of at most 128 columns"},
        {"Tiles16", "MAP.tmx",
         changed(tmx_map(), "tilewidth=\"8\" tileheight=\"8\" infinite", "tilewidth=\"16\" tileheight=\"16\" infinite"),
         "tiles of 16 x 16 pixels, not 8 x 8"},
        {"NoTileLayer", "MAP.tmx", tmx_map(" <objectgroup id=\"1\" name=\"things\"/>\n"),
         "no tile layer: a level needs one per stage"},
        {"TwentyOneLayers", "MAP.tmx", tmx_map(twenty_one), "21 tile layers, more than 20 (one per stage)"},
        {"OtherTileset", "MAP.tmx", changed(tmx_map(), "name=\"skyvane-tiles\"", "name=\"forest\""),
         "tileset 'forest' of 8 x 8 tiles is not the kit's 'skyvane-tiles' of 8 x 8"},
        {"TilesetOf16", "MAP.tmx",
         changed(tmx_map(), "tilewidth=\"8\" tileheight=\"8\" tilecount",
                 "tilewidth=\"16\" tileheight=\"16\" tilecount"),
         "tileset 'skyvane-tiles' of 16 x 16 tiles is not the kit's 'skyvane-tiles' of 8 x 8"},
        {"MissingTilesetFile", "MAP.tmx",
         tmx_map(tmx_layer("stage 1", WIDTH_16, "<data encoding=\"csv\">" + cells_text(16) + "</data>"),
                 " <tileset firstgid=\"1\" source=\"gone.tsx\"/>\n"),
         "tileset 'gone.tsx': cannot read: no such file"},
        {"TwoTilesets", "MAP.tmx",
         tmx_map(tmx_layer("stage 1", WIDTH_16,
                           "<data encoding=\"csv\">" + cells_text(16, {{0, "5"}, {1, "300"}}) + "</data>"),
                 std::string(TMX_TILESET) +
                     " <tileset firstgid=\"257\" name=\"more\" tilewidth=\"8\" tileheight=\"8\" "
                     "tilecount=\"4\" columns=\"2\"><image source=\"m.png\" width=\"16\" height=\"16\"/></tileset>\n"),
         "layer 'stage 1', column 1, row 0: a tile of a second tileset (first gid 257); a level uses the kit's alone"},
        {"Flipped", "MAP.tmx",
         tmx_with_data("<data encoding=\"csv\">" + cells_text(16, {{2 * 16 + 7, "2147483653"}}) + "</data>"),
         "layer 'stage 1', column 7, row 2: a flipped or rotated tile (gid 0x80000005); level tiles have one "
         "orientation"},
        {"RotatedHexagonally", "MAP.tmx",
         tmx_with_data("<data encoding=\"csv\">" + cells_text(16, {{0, "268435461"}}) + "</data>"),
         "layer 'stage 1', column 0, row 0: a flipped or rotated tile (gid 0x10000005); level tiles have one "
         "orientation"},
        {"GidOutsideTheTileset", "MAP.tmx",
         tmx_with_data("<data encoding=\"csv\">" + cells_text(16, {{5, "300"}}) + "</data>"),
         "layer 'stage 1', column 5, row 0: gid 300 outside the tileset 'skyvane-tiles' of 256 tiles"},
        {"Zstd", "MAP.tmx", tmx_with_data("<data encoding=\"base64\" compression=\"zstd\">KLUv/QBYAAA=</data>"),
         "layer 'stage 1': zstd-compressed data; save the map with CSV or zlib layer data"},
        {"NotBase64", "MAP.tmx", tmx_with_data("<data encoding=\"base64\">AAAA*AAA</data>"),
         "layer 'stage 1': layer data is not base64"},
        {"ZlibCutShort", "MAP.tmx", tmx_with_data("<data encoding=\"base64\" compression=\"zlib\">eJzLSM3J</data>"),
         "layer 'stage 1': zlib data: compressed data is damaged or cut short"},
        {"LayerBeyondAnyMap", "MAP.tmx",
         changed(tmx_map(), "width=\"16\" height=\"8\">", "width=\"2000000\" height=\"8\">"),
         "layer 'stage 1': 2000000 x 8 cells, more than a map may have here"},
        {"CellsMissing", "MAP.tmx", tmx_with_data("<data encoding=\"csv\">" + cells_text(16).substr(2) + "</data>"),
         "layer 'stage 1': 127 cells of data, expected 128"},
        {"Width200", "MAP.tmx", changed(tmx_map(), "value=\"16\"", "value=\"200\""),
         "layer 'stage 1': width '200', not 16-128"},
        {"Width8", "MAP.tmx", changed(tmx_map(), "value=\"16\"", "value=\"8\""),
         "layer 'stage 1': width '8', not 16-128"},
        {"TilePastTheWidth", "MAP.tmx",
         changed(tmx_map(wide_layer), "width=\"16\" height=\"8\" tilewidth", "width=\"32\" height=\"8\" tilewidth"),
         "layer 'stage 1', column 20, row 3: a tile at or past the stage's width 16"},
        {"TimeNotAMultipleOf4", "MAP.tmx", tmx_with_property("   <property name=\"time\" type=\"int\" value=\"7\"/>\n"),
         "layer 'stage 1': time '7', not a multiple of 4 seconds in 0-252"},
        {"Time256", "MAP.tmx", tmx_with_property("   <property name=\"time\" type=\"int\" value=\"256\"/>\n"),
         "layer 'stage 1': time '256', not a multiple of 4 seconds in 0-252"},
        {"UnknownTask", "MAP.tmx", tmx_with_property("   <property name=\"task\" value=\"WIN\"/>\n"),
         "layer 'stage 1': task 'WIN' unknown; one of NONE, COLLECT SKYVANE, TASK 2, TASK 3"},
        {"TitleOf26", "MAP.tmx", changed(tmx_map(), "value=\"TITLE\"", "value=\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\""),
         "title of 26 characters, at most 25"},
        {"AuthorOf31", "MAP.tmx",
         tmx_map(tmx_layer("stage 1", WIDTH_16, "<data encoding=\"csv\">" + cells_text(16) + "</data>"), TMX_TILESET,
                 "  <property name=\"author\" value=\"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234\"/>\n"),
         "author of 31 characters, at most 30"},
        {"TitleBeyondTheFont", "MAP.tmx", changed(tmx_map(), "value=\"TITLE\"", "value=\"T\xC3\xA9TE\""),
         "title: character U+00E9 at position 2 is not one the editor's font shows (printable ASCII, 32-126)"},
        {"NotXml", "MAP.tmx", "<map><layer></map>", "not XML: Start-end tags mismatch at byte 14"},
        {"JsonFlipped", "MAP.json", json_map(cells_text(16, {{16 + 3, "1073741830"}})),
         "layer 'stage 1', column 3, row 1: a flipped or rotated tile (gid 0x40000006); level tiles have one "
         "orientation"},
        {"JsonHexagonal", "MAP.tmj", changed(json_map(), "orthogonal", "hexagonal"),
         "orientation 'hexagonal', not orthogonal"},
        {"NotJson", "MAP.tmj", "{\"type\":\"map\",", "not JSON: parse error at byte 15"},
        {"JsonCellNotANumber", "MAP.json", json_map(cells_text(16, {{4, "\"5\""}})),
         "layer 'stage 1': cell \"5\" is not a tile number"},
    };
}

void PrintTo(const RefusedMap& map, std::ostream* out) { *out << map.name; }

class RefusedMapTest : public TiledTest, public ::testing::WithParamInterface<RefusedMap> {};

}  // namespace

// Exactly one line naming the map (and the layer and cell), status 1, and
// nothing written: the folder is as it was, the map included.
TEST_P(RefusedMapTest, OneLineAndNothingWritten)
{
    const RefusedMap& map = GetParam();
    // The map is written before the snapshot, so the comparison also catches the map itself being
    // changed or removed.
    write_text(dir / map.file, map.text);
    const FolderSnapshot before = snapshot();
    const ToolRun run = run_tool({"import", map.file, "-o", "LVL"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // The line names the map as the command line gave it, then the case's reason.
    EXPECT_EQ(run.err, "skyvane-level import: " + map.file + ": " + map.why + "\n");
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Maps, RefusedMapTest, ::testing::ValuesIn(refused_maps()),
                         [](const auto& info) { return std::string(info.param.name); });

// The name comes from -o, else from the map's file name, under the editor's
// rule for names; one it cannot take is refused before the map is read.
TEST_F(TiledTest, TheLevelsNameFollowsTheEditorsRule)
{
    write_text(dir / "my map.tmx", tmx_map());
    const FolderSnapshot before = snapshot();
    // Without -o, the name is the file name without its extension. "my map" holds a space, so it
    // is refused, and the message says to give one with -o.
    ToolRun run = run_tool({"import", "my map.tmx"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "skyvane-level import: my map.tmx: the level name 'my map' is not 1-8 letters, digits, _ or -; "
              "give one with -o NAME\n");
    // TOOLONGNAME has 11 characters, beyond 8. It is refused too, and after both refusals the
    // folder is unchanged.
    run = run_tool({"import", "my map.tmx", "-o", "TOOLONGNAME"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(snapshot(), before);

    run = run_tool({"import", "my map.tmx", "-o", "castle"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The name keeps the case it was given in, and the summary lists the four files written.
    EXPECT_EQ(run.out, "my map.tmx: castle.OBJ, castle.TMP, castle.000 and MKLVL.BAT\n");
    fs::copy_file(dir / "my map.tmx", dir / "Sky_1.tmx");
    // Sky_1 comes from the file name, so an underscore and a digit are both allowed there.
    run = run_tool({"import", "Sky_1.tmx"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "Sky_1.OBJ"));
    // The batch file's first 23 characters, "KZ.EXE Sky_1.KZ Sky_1.0", show the name carried into
    // the build commands.
    EXPECT_EQ(read_text(dir / "MKLVL.BAT").substr(0, 23), "KZ.EXE Sky_1.KZ Sky_1.0");
}

// What a map leaves out takes the values of a new stage; the width, the last
// used column + 1, at least 16. Task names and numbers both count.
TEST_F(TiledTest, MissingPropertiesTakeANewStagesValues)
{
    // Three layers named a, b and c; their names are not stage numbers. Layer a has no properties
    // and gid 2 at index 7 × 16 + 3, that is column 3, row 7.
    const std::string layers =
        tmx_layer("a", "", "<data encoding=\"csv\">" + cells_text(16, {{7 * 16 + 3, "2"}}) + "</data>") +
        tmx_layer(
            "b", "   <property name=\"task\" value=\"COLLECT SKYVANE\"/>\n   <property name=\"time\" value=\"252\"/>\n",
            "<data encoding=\"csv\">" + cells_text(16, {}) + "</data>") +
        tmx_layer("c", "   <property name=\"task\" value=\"3\"/>\n",
                  "<data encoding=\"csv\">" + cells_text(16, {{1, "1"}}) + "</data>");
    // The map's whole properties element is removed, so title and author are missing as well.
    write_text(
        dir / "MAP.tmx",
        changed(tmx_map(layers), " <properties>\n  <property name=\"title\" value=\"TITLE\"/>\n </properties>\n", ""));
    const ToolRun run = run_tool({"import", "MAP.tmx"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes bytes = read_bytes(dir / "MAP.OBJ");
    const DecodedProject project = decode_project(bytes);
    ASSERT_TRUE(project.project);
    EXPECT_EQ(project.project->title, "");
    EXPECT_EQ(project.project->author, "");
    ASSERT_EQ(project.project->stage_count, 3);
    const StageRecord& a = project.project->stages[0];
    // Column 3 is the last one used, giving 3 + 1 = 4, which is raised to the minimum of 16.
    EXPECT_EQ(a.width, 16);
    EXPECT_EQ(a.time_and_task, 0);
    // Stage tiles are stored column by column, so column 3, row 7 is at 3 × 8 + 7.
    EXPECT_EQ(a.tiles[3 * GRID_ROWS + 7], 1) << "gid 2 is code 1";
    // Time 252 counts 252 / 4 = 63, and COLLECT SKYVANE, second in the task list, adds 64 × 1.
    EXPECT_EQ(project.project->stages[1].time_and_task, 63 + 64 * 1);
    // Task given as the number 3; time is missing and so 0, giving 64 × 3.
    EXPECT_EQ(project.project->stages[2].time_and_task, 64 * 3);
    EXPECT_EQ(project.project->stages[2].tiles[GRID_ROWS], 0) << "gid 1, the empty cell's own tile, is code 0";
}

// The whole road: a level from the editor opens in Tiled, is changed there
// (a tile, a stage's time, a stage added by copying a layer) and saved, comes
// back with import, and builds; the editor loads the result and saves it back
// to the same bytes.
TEST_F(TiledPeerTest, ALevelChangedInTiledComesBackAndBuilds)
{
    ASSERT_EQ(export_map("LVL.tmx").status, 0);
    // Python sets the first layer's first cell to gid 7 and writes its 1024 values back as 8 rows
    // of 128. After the last layer, it appends a copy of the unchanged first layer named "copy"
    // with time 100. The regex relies on the newlines export writes around CSV data.
    python(
        "import re\n"
        "text = open('LVL.tmx').read()\n"
        "first = text.index('<layer id=\"1\"')\n"
        "end = text.index('</layer>', first) + len('</layer>')\n"
        "layer = text[first:end]\n"
        "data = re.search(r'<data encoding=\"csv\">\\n(.*?)\\n</data>', layer, re.S)\n"
        "values = data.group(1).replace('\\n', '').split(',')\n"
        "values[0] = '7'\n"
        "rows = ',\\n'.join(','.join(values[i:i + 128]) for i in range(0, 1024, 128))\n"
        "changed = layer[:data.start(1)] + rows + layer[data.end(1):]\n"
        "copy = layer.replace('id=\"1\" name=\"stage 1\"', 'id=\"9\" name=\"copy\"')\n"
        "copy = re.sub(r'name=\"time\" type=\"int\" value=\"\\d+\"', 'name=\"time\" type=\"int\" value=\"100\"', "
        "copy)\n"
        "text = text[:first] + changed + text[end:]\n"
        "last = text.rindex('</layer>') + len('</layer>')\n"
        "open('hand.tmx', 'w').write(text[:last] + '\\n ' + copy + text[last:])\n");
    // Tiled re-saves the hand-edited map, so import reads Tiled's own output.
    tiled({"--export-map", "tmx", "hand.tmx", "changed.tmx"});
    const fs::path back = root / "back";
    fs::create_directory(back);
    ToolRun run = run_program({tool.string(), "import", (dir / "changed.tmx").string(), "-o", "LVL"}, back);
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes bytes = read_bytes(back / "LVL.OBJ");
    const DecodedProject project = decode_project(bytes);
    ASSERT_TRUE(project.project);
    // The copied layer becomes a fourth stage.
    ASSERT_EQ(project.project->stage_count, 4);
    EXPECT_EQ(project.project->stages[0].tiles[0], 6) << "gid 7 in column 0, row 0";
    // time() counts units of 4 seconds, so 100 seconds reads as 25.
    EXPECT_EQ(project.project->stages[3].time(), 25) << "100 seconds";
    // The copy carries stage 1's width property, so its width is stage 1's.
    EXPECT_EQ(project.project->stages[3].width, project.project->stages[0].width);

    // The editor loads the imported level and saves it back unchanged.
    copy_assets(back);
    // The editor needs the font and sheet beside it in back/. It loads LVL and saves it as AGAIN,
    // which must equal import's project bytes.
    run_editor("F3 \"LVL\" Enter F2 \"AGAIN\" Enter Esc", back);
    EXPECT_EQ(read_bytes(back / "AGAIN.OBJ"), bytes);

    // A shell script in root serves as the compressor: $1 is the output, set -- splits $2 into
    // words, and those files are concatenated into the output. That is enough for build to write
    // its result.
    const fs::path stand_in = write_script("stand-in.sh", "out=$1\nset -- $2\ncat \"$@\" > \"$out\"\n");
    run = run_program({tool.string(), "build", "LVL", "--compressor", stand_in.string()}, back);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(back / "LVL.86s"));
}

// Export goes on past a level it cannot read, each failure one line; -o names
// the map of one level only, and its name says the format.
TEST_F(TiledTest, ExportSaysWhichLevelFailedAndGoesOn)
{
    save_level("F2 \"LVL\" Enter Esc");
    // A single zero byte, which the tool cannot read as a level.
    write_bytes(dir / "BAD.OBJ", Bytes{0});
    // Three levels in one run: BAD fails, GONE is missing, LVL still exports, and the status is 1
    // because of the failures.
    ToolRun run = run_tool({"export", "BAD.OBJ", "GONE.OBJ", "saved/LVL.OBJ"});
    EXPECT_EQ(run.status, 1);
    // Without -o, the map goes beside its level, named after it with .tmx.
    EXPECT_EQ(run.out, "saved/LVL.tmx: 1 stage\n");
    const std::vector<std::string> lines = lines_of(run.err);
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0].rfind("skyvane-level export: BAD.OBJ: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "skyvane-level export: GONE.OBJ: cannot read: no such file");
    EXPECT_FALSE(fs::exists(dir / "BAD.tmx"));
    // The tileset files are written beside that map in saved/.
    EXPECT_TRUE(fs::exists(dir / "saved" / "skyvane-tiles.tsx"));

    run = run_tool({"export", "BAD.OBJ", "saved/LVL.OBJ", "-o", "two.tmx"});
    // Naming one map for two levels is a usage error, status 2.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(lines_of(run.err).front(), "skyvane-level export: -o names the map of one level only");
    run = run_tool({"export", "saved/LVL.OBJ", "-o", "map.xml"});
    // Also status 2: an extension that chooses no format.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(lines_of(run.err).front(), "skyvane-level export: the map's name must end in .tmx, .tmj or .json");
    // Status 1. The message names the tile picture, so the picture goes into the folder -o names,
    // and its write fails before the map's.
    run = run_tool({"export", "saved/LVL.OBJ", "-o", "no-such-folder/map.tmx"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "skyvane-level export: cannot write no-such-folder/skyvane-tiles.png: No such file or directory\n");
}
