// skyvane-level render: every cell drawn as the editor draws it, checked
// against the tile sheet as Pillow reads it and against the editor's own
// stage view; the geometry of one stage, of all stages, and of --scale;
// failures that write nothing; and a program free of the editor.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kit_info.h"
#include "level/level_format.h"
#include "tests/level_tool/level_tool_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int TILE = 8;
constexpr int FIRST_LETTER = 110;
constexpr int LAST_LETTER = 139;
constexpr int SHEET_CODES = 150;
constexpr int SCREEN_W = 320;
constexpr int VIEW_COLUMNS_SHOWN = 16;

// The six-bit level the VGA keeps of an 8-bit component, widened back.
int as_vga_shows(int component)
{
    const int six = component >> 2;
    return (six << 2) | (six >> 4);
}

class RenderTest : public LevelToolTest {
protected:
    void SetUp() override
    {
        LevelToolTest::SetUp();
        copy_assets(dir);
    }

    // ALL.OBJ: one stage of width 32 whose cells hold every code 0..255, cell
    // (column, row) the code 8 x column + row.
    void write_every_code() const
    {
        auto level = std::make_unique<Level>();
        level->stage_count = 1;
        level->stages[0] = {32, 5, 1};
        for (int code = 0; code < 256; ++code)
            level->grid[0][code / GRID_ROWS][code % GRID_ROWS] = static_cast<TileCode>(code);
        write_bytes(dir / "ALL.OBJ", encode_project(*level));
    }

    // What the editor shows after the keys: display memory, then the DAC.
    Bytes editor_screen(const std::string& keys) const
    {
        run_editor(keys + " Esc", {}, {"--raw", (root / "screen.raw").string()});
        return read_bytes(root / "screen.raw");
    }

    ToolRun render(std::vector<std::string> args) const
    {
        args.insert(args.begin(), "render");
        return run_tool(args);
    }
};

}  // namespace

// The sheet's tiles (0..109 and 140..149) are its 8 x 8 cells, index for
// index, and the palette is the sheet's as the VGA shows it.
TEST_F(RenderTest, TilesAreTheSheetsCells)
{
    write_every_code();
    const ToolRun run = render({"ALL.OBJ", "-o", "all.png", "--stage", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "all.png: 256 x 64 pixels\n");

    const Bytes png = read_bytes(dir / "all.png");
    ASSERT_GE(png.size(), 26u);
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], 3) << "colour type: palette";
    const PillowPicture picture = read_with_pillow(dir / "all.png");
    const PillowPicture sheet = read_with_pillow(dir / "TILS.PCX");
    ASSERT_EQ(picture.mode, "P");
    ASSERT_EQ(sheet.mode, "P");
    ASSERT_EQ(picture.width, 256);
    ASSERT_EQ(picture.height, 64);
    for (int code = 0; code < SHEET_CODES; ++code) {
        if (code >= FIRST_LETTER && code <= LAST_LETTER)
            continue;
        const int column = code / GRID_ROWS;
        const int row = code % GRID_ROWS;
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x) {
                const int sheet_x = TILE * (code % 10) + x;
                const int sheet_y = TILE * (code / 10) + y;
                ASSERT_EQ(picture.pixels[(TILE * row + y) * picture.width + TILE * column + x],
                          sheet.pixels[sheet_y * sheet.width + sheet_x])
                    << "code " << code << " pixel " << x << ", " << y;
            }
    }
    ASSERT_EQ(picture.palette.size(), 768u);
    for (int i = 0; i < 768; ++i)
        EXPECT_EQ(picture.palette[i], as_vga_shows(sheet.palette[i])) << "entry " << i / 3;
}

// Every code -- letters drawn with the font, codes the sheet does not hold --
// is what the editor's stage view shows for it, pixel for pixel, palette too.
TEST_F(RenderTest, EveryCodeAsTheEditorShowsIt)
{
    write_every_code();
    ASSERT_EQ(render({"ALL.OBJ", "-o", "all.png"}).status, 0);
    const PillowPicture picture = read_with_pillow(dir / "all.png");
    ASSERT_EQ(picture.width, 256);

    struct View {
        std::string keys;
        int scroll;       // first column shown
        int skip_column;  // the cursor's cell, or the column under the end marker
    };
    // At the start the cursor outlines cell (0, 0); End scrolls to columns
    // 16..31 and the end-of-stage marker covers the last one.
    for (const View& view : {View{"F3 \"ALL\" Enter", 0, 0}, View{"F3 \"ALL\" Enter End", 16, 31}}) {
        SCOPED_TRACE(view.keys);
        const Bytes screen = editor_screen(view.keys);
        ASSERT_EQ(screen.size(), 64000u + 768u);
        for (int i = 0; i < VIEW_COLUMNS_SHOWN; ++i) {
            const int column = view.scroll + i;
            if (column == view.skip_column)
                continue;
            for (int y = 0; y < GRID_ROWS * TILE; ++y)
                for (int x = 0; x < TILE; ++x)
                    ASSERT_EQ(picture.pixels[y * picture.width + TILE * column + x],
                              screen[y * SCREEN_W + TILE * i + x])
                        << "code " << column * GRID_ROWS + y / TILE << " pixel " << x << ", " << y % TILE;
        }
        for (int i = 0; i < 768; ++i) {
            const int six = screen[64000 + i];
            EXPECT_EQ(picture.palette[i], (six << 2) | (six >> 4)) << "entry " << i / 3;
        }
    }
}

// A level saved by the editor: --stage N is 8 x width by 64 pixels, stage N
// counted from 1; without it the stages stand one under another, as wide as
// the widest, colour 0 beside the narrower ones; --scale repeats each pixel.
TEST_F(RenderTest, StagesOneUnderAnotherAndScale)
{
    run_editor(
        "+*4 \"SKY\" Down d d Space 3 "              // stage 1: width 20
        "F10 F8 +*24 End Left*3 \"END\" Left*20 7 "  // stage 2: width 40
        "F10 F8 Down*7 l "                           // stage 3: width 16, a row of tile 2
        "F2 \"LVL\" Enter Esc");
    const std::vector<std::pair<int, int>> widths = {{1, 20}, {2, 40}, {3, 16}};
    std::vector<PillowPicture> stages;
    for (const auto& [stage, width] : widths) {
        SCOPED_TRACE(stage);
        const std::string out = "stage" + std::to_string(stage) + ".png";
        const ToolRun run = render({"LVL.OBJ", "--stage", std::to_string(stage), "-o", out});
        ASSERT_EQ(run.status, 0) << run.err;
        stages.push_back(read_with_pillow(dir / out));
        EXPECT_EQ(stages.back().width, TILE * width);
        EXPECT_EQ(stages.back().height, 64);
    }

    ASSERT_EQ(render({"LVL.OBJ", "-o", "all.png"}).status, 0);
    const PillowPicture all = read_with_pillow(dir / "all.png");
    ASSERT_EQ(all.width, 320);
    ASSERT_EQ(all.height, 3 * 64);
    for (int s = 0; s < 3; ++s)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < all.width; ++x) {
                const PillowPicture& one = stages[s];
                const int expected = x < one.width ? one.pixels[y * one.width + x] : 0;
                ASSERT_EQ(all.pixels[(64 * s + y) * all.width + x], expected)
                    << "stage " << s + 1 << " " << x << ", " << y;
            }

    const ToolRun scaled = render({"LVL.OBJ", "--scale", "3", "-o", "big.png", "--stage=2"});
    ASSERT_EQ(scaled.status, 0) << scaled.err;
    EXPECT_EQ(scaled.out, "big.png: 960 x 192 pixels\n");
    const PillowPicture big = read_with_pillow(dir / "big.png");
    ASSERT_EQ(big.width, 960);
    ASSERT_EQ(big.height, 192);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            ASSERT_EQ(big.pixels[y * big.width + x], stages[1].pixels[(y / 3) * stages[1].width + x / 3])
                << x << ", " << y;
}

// --tiles names a sheet of one's own, wherever it lies.
TEST_F(RenderTest, OwnTileSheet)
{
    write_every_code();
    const fs::path other = root / "art";
    fs::create_directory(other);
    // Tile 1 painted over in colour 4, the palette's entry 4 made green.
    std::ofstream(root / "paint.py") << "import sys\n"
                                        "from PIL import Image\n"
                                        "im = Image.open(sys.argv[1])\n"
                                        "im.paste(4, (8, 0, 16, 8))\n"
                                        "p = im.getpalette()\n"
                                        "p[12:15] = [0, 252, 0]\n"
                                        "im.putpalette(p)\n"
                                        "im.save(sys.argv[2])\n";
    ASSERT_EQ(run_quietly({"/usr/bin/python3", (root / "paint.py").string(), (dir / "TILS.PCX").string(),
                           (other / "MINE.PCX").string()},
                          root),
              0);
    const ToolRun run = render({"ALL.OBJ", "--tiles", "../art/MINE.PCX", "-o", "mine.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const PillowPicture picture = read_with_pillow(dir / "mine.png");
    // Code 1 is cell (0, 1).
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x)
            EXPECT_EQ(picture.pixels[(TILE + y) * picture.width + x], 4);
    EXPECT_EQ(picture.palette[12], 0);
    EXPECT_EQ(picture.palette[13], as_vga_shows(252));
    EXPECT_EQ(picture.palette[14], 0);
}

// The font and the sheet are found as the editor finds them: from a folder
// without them, the ones beside the program; a sheet in the working folder
// wins over those.
TEST_F(RenderTest, FindsItsFilesAsTheEditorDoes)
{
    write_every_code();
    ASSERT_EQ(render({"ALL.OBJ", "-o", "../with-copies.png"}).status, 0);
    fs::remove(dir / "STD.FNT");
    fs::rename(dir / "TILS.PCX", root / "TILS.PCX");
    ASSERT_EQ(render({"ALL.OBJ", "-o", "../beside-program.png"}).status, 0);
    EXPECT_EQ(read_bytes(root / "beside-program.png"), read_bytes(root / "with-copies.png"));

    // A sheet of one's own in the working folder: its palette's entry 0 black.
    Bytes own = read_bytes(root / "TILS.PCX");
    std::fill(own.end() - 768, own.end() - 765, 0);
    write_bytes(dir / "TILS.PCX", own);
    ASSERT_EQ(render({"ALL.OBJ", "-o", "../own.png"}).status, 0);
    const PillowPicture picture = read_with_pillow(root / "own.png");
    EXPECT_EQ(Bytes(picture.palette.begin(), picture.palette.begin() + 3), Bytes(3, 0));
    EXPECT_NE(read_bytes(root / "own.png"), read_bytes(root / "with-copies.png"));
}

// Whatever goes wrong: one line, a status, and nothing written.
TEST_F(RenderTest, FailuresWriteNothing)
{
    write_every_code();
    run_editor("F10 F10 F2 \"LVL\" Enter Esc");
    Bytes cut = read_bytes(dir / "LVL.OBJ");
    cut.resize(100);
    write_bytes(dir / "CUT.OBJ", cut);
    write_bytes(dir / "NOTPCX.PCX", Bytes{'h', 'e', 'l', 'l', 'o'});
    fs::create_directory(dir / "FOLDER.png");

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string error;
        const char* data_file = nullptr;  // taken away, the program running alone
        void (*damage)(const fs::path&) = nullptr;
    };
    const fs::path alone = root / "alone";
    const auto nowhere = [&](const std::string& file) {
        return "skyvane-level render: " + file + ": looked in the working folder (" + dir.string() + "), " +
               KIT_DATA_DIR + " and " + alone.string() + "; none of them holds it\n";
    };
    const Case cases[] = {
        {{"LVL.OBJ", "-o", "x.png", "--stage", "4"}, 1, "skyvane-level render: LVL.OBJ: has 3 stages, no stage 4\n"},
        {{"CUT.OBJ", "-o", "x.png"}, 1, "skyvane-level render: CUT.OBJ: cut short in stage 1 (byte 100)\n"},
        {{"NONE.OBJ", "-o", "x.png"}, 1, "skyvane-level render: NONE.OBJ: cannot read: no such file\n"},
        {{"LVL.OBJ", "-o", "x.png"}, 1, nowhere("TILS.PCX"), "TILS.PCX"},
        {{"LVL.OBJ", "-o", "x.png"}, 1, nowhere("STD.FNT"), "STD.FNT"},
        {{"LVL.OBJ", "-o", "x.png", "--tiles", "NONE.PCX"},
         1,
         "skyvane-level render: cannot read the tile sheet 'NONE.PCX': no such file\n"},
        {{"LVL.OBJ", "-o", "x.png"},
         1,
         "skyvane-level render: the font 'STD.FNT' has 4097 bytes, a font 4098\n",
         nullptr,
         [](const fs::path& d) { fs::resize_file(d / "STD.FNT", 4097); }},
        {{"LVL.OBJ", "-o", "x.png", "--tiles", "NOTPCX.PCX"},
         1,
         "skyvane-level render: the tile sheet 'NOTPCX.PCX' is not a 256-colour PCX picture\n"},
        {{"LVL.OBJ", "-o", "FOLDER.png"}, 1, "skyvane-level render: cannot write FOLDER.png: Is a directory\n"},
        {{"LVL.OBJ", "-o", "x.png", "--stage", "0"},
         2,
         "skyvane-level render: --stage takes a stage number, 1 to 20\nTry 'skyvane-level render --help'.\n"},
        {{"LVL.OBJ", "-o", "x.png", "--scale", "9"},
         2,
         "skyvane-level render: --scale takes a whole number, 1 to 8\nTry 'skyvane-level render --help'.\n"},
        {{"LVL.OBJ"},
         2,
         "skyvane-level render: no picture to write: give -o OUT.png\nTry 'skyvane-level render --help'.\n"},
        {{"LVL.OBJ", "ALL.OBJ", "-o", "x.png"},
         2,
         "skyvane-level render: name one level file\nTry 'skyvane-level render --help'.\n"},
    };
    use_lone_tool();
    const FolderSnapshot base = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        if (c.data_file && fs::exists(fs::path(KIT_DATA_DIR) / c.data_file)) {
            std::printf("skipped: an installed kit holds %s\n", (fs::path(KIT_DATA_DIR) / c.data_file).c_str());
            continue;
        }
        // Every file as it was before the cases (the folder FOLDER.png stays).
        for (const auto& [name, bytes] : base) {
            if (!fs::is_directory(dir / name))
                write_bytes(dir / name, bytes);
        }
        if (c.data_file)
            fs::remove(dir / c.data_file);
        if (c.damage)
            c.damage(dir);
        const FolderSnapshot before = snapshot();
        const ToolRun run = render(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.error);
        EXPECT_TRUE(snapshot() == before) << "the folder changed";
    }
}

namespace {

// The whole standard output of a shell command.
std::string output_of(const std::string& command)
{
    std::string text;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, got);
    ::pclose(pipe);
    return text;
}

}  // namespace

// The tool draws from the level library's tile art: none of the editor, its
// emulated PC, its window or its threads.
TEST(LevelToolProgram, LinksNothingOfTheEditor)
{
    const std::string tool = std::string("'") + LEVEL_TOOL_PATH + "'";
    const std::string needed = output_of("readelf -d " + tool + " | grep NEEDED");
    ASSERT_NE(needed.find("libpng"), std::string::npos) << needed;
    for (const char* library : {"SDL", "libpthread"})
        EXPECT_EQ(needed.find(library), std::string::npos) << library << " in\n" << needed;
    const std::string symbols = output_of("nm -C " + tool);
    ASSERT_NE(symbols.find("load_tile_art"), std::string::npos) << "no symbols to look through";
    // Threads by what starts one of ours: a sanitizer's runtime brings its own pthread_create.
    for (const char* symbol : {"std::thread::", "SDL_", "headless_reset", "vga_port_out", "far_alloc", "Editor::"})
        EXPECT_EQ(symbols.find(symbol), std::string::npos) << symbol;
}
