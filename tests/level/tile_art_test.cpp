// The level library's tile art against the graphics library drawing the same
// sheet and font on the headless machine, the way the editor's start-up
// always cut its tiles: the picture at the screen's top left, the letter
// rows drawn over it with draw_text, each tile read back from the screen, the
// palette read back from the DAC. Odd sheets and odd fonts included.
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "gfx/font.h"
#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "level/tile_art.h"
#include "platform/bios.h"
#include "platform/host_headless.h"
#include "tests/gfx/pcx_support.h"

namespace {

constexpr int TILE = 8;
constexpr int SHEET_TILES = 150;
constexpr std::uint8_t LOUD_FIRST = 4;  // the checker's top-left square
constexpr std::uint8_t LOUD_SECOND = 15;

struct Drawn {
    std::array<TileCell, SHEET_TILES> tiles;
    std::array<std::uint8_t, PALETTE_SIZE> dac;
};

// What the graphics library shows for the sheet and font.
bool draw_with_gfx(const std::string& sheet, const FontImage& font, Drawn& out)
{
    headless_reset();
    if (frame_buffer == nullptr)
        init_graphics();
    else
        bios_video(0x0013);
    set_clip(0, 0, 319, 199);
    set_font(font.data());
    clear_buffer(0);
    if (load_pcx_to_screen(0, 0, sheet.c_str(), -1) == -1)
        return false;
    draw_text(0, 15, "%s", 0, 88, "ABCDEFGHIJ");
    draw_text(0, 15, "%s", 0, 96, "KLMNOPQRST");
    draw_text(0, 15, "%s", 0, 104, "UVWXYZ.,?!");
    for (int t = 0; t < SHEET_TILES; ++t)
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x)
                out.tiles[t][y * TILE + x] = get_pixel(static_cast<std::int16_t>(TILE * (t % 10) + x),
                                                       static_cast<std::int16_t>(TILE * (t / 10) + y));
    get_palette_range(out.dac.data(), 0, 255);
    return true;
}

FontImage built_font()
{
    FontImage font{};
    const Bytes bytes = read_bytes(built_assets_folder() / FONT_FILE);
    EXPECT_EQ(bytes.size(), font.size());
    std::copy_n(bytes.begin(), std::min(bytes.size(), font.size()), font.begin());
    return font;
}

FontImage sized_font(int width, int height)
{
    FontImage font = built_font();
    font[0] = static_cast<std::uint8_t>(width);
    font[1] = static_cast<std::uint8_t>(height);
    return font;
}

class TileArtTest : public ::testing::Test {
protected:
    ScratchFolder scratch{"tile-art"};

    std::string sheet_file(const std::string& name, const Bytes& bytes) const
    {
        const std::string path = scratch.file(name);
        write_bytes(path, bytes);
        return path;
    }

    // Every sheet tile and palette entry the same both ways.
    void expect_as_gfx_draws(const std::string& sheet, const FontImage& font) const
    {
        const auto drawn = std::make_unique<Drawn>();
        ASSERT_TRUE(draw_with_gfx(sheet, font, *drawn));
        const auto cut = std::make_unique<SheetTiles>();
        ASSERT_TRUE(cut_sheet_tiles(sheet.c_str(), font, *cut));
        for (int t = 0; t < SHEET_TILES; ++t)
            ASSERT_EQ(cut->tiles[t], drawn->tiles[t]) << "tile " << t;
        EXPECT_EQ(cut->dac_palette, drawn->dac);
    }
};

}  // namespace

// The built sheet and font, then sheets the reader takes in odd ways: one
// smaller than the sheet whose last run goes on below it, one cut short (runs
// of 255, the palette from the wrong place), one too short for a palette,
// one wider than the screen and of odd width (padding skews its rows).
TEST_F(TileArtTest, SheetsAsTheGraphicsLibraryDrawsThem)
{
    const Bytes built = read_bytes(built_assets_folder() / TILE_SHEET_FILE);
    ASSERT_GT(built.size(), 2000u);
    Bytes small_data;
    for (int i = 0; i < 20 * 12 - 5; ++i)
        small_data.push_back(static_cast<std::uint8_t>(i % 150));
    small_data.insert(small_data.end(), {0xC0 + 63, 9});
    Bytes wide_data;
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 402; ++x)
            wide_data.push_back(static_cast<std::uint8_t>((x * 7 + y) % 190));
    const struct {
        const char* name;
        Bytes bytes;
    } sheets[] = {
        {"built", built},
        {"small", make_pcx({.xmax = 19, .ymax = 11}, small_data, test_palette_rgb(1))},
        {"truncated", Bytes(built.begin(), built.begin() + 2000)},
        {"header only", Bytes(built.begin(), built.begin() + 300)},
        {"wide, odd width",
         make_pcx({.xmax = 400, .ymax = 129, .bytes_per_line = 402}, wide_data, test_palette_rgb(2))},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        expect_as_gfx_draws(sheet_file("SHEET.PCX", sheet.bytes), built_font());
    }
}

// A font's own glyph size decides where the letters fall: wider or taller
// glyphs spill into the next cells (the last row's into tiles 140..149),
// narrower ones leave the picture showing, a size of 0 draws nothing.
TEST_F(TileArtTest, LettersOfOddFontsAsDrawTextDrawsThem)
{
    const std::string sheet = sheet_file("TILS.PCX", read_bytes(built_assets_folder() / TILE_SHEET_FILE));
    const std::pair<int, int> sizes[] = {{8, 8}, {9, 12}, {5, 20}, {0, 8}, {8, 0}, {255, 255}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        expect_as_gfx_draws(sheet, sized_font(width, height));
    }
}

// Codes past the sheet: the checker of 2 x 2 squares; the palette widened.
TEST_F(TileArtTest, CodesWithoutATileAndThePalette)
{
    const std::string sheet = sheet_file("TILS.PCX", read_bytes(built_assets_folder() / TILE_SHEET_FILE));
    const auto cut = std::make_unique<SheetTiles>();
    ASSERT_TRUE(cut_sheet_tiles(sheet.c_str(), built_font(), *cut));
    const TileArt art = tile_art_of(*cut);
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        if (code < SHEET_TILES) {
            ASSERT_EQ(art.cells[code], cut->tiles[code]);
            continue;
        }
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x)
                ASSERT_EQ(art.cells[code][y * TILE + x], (x / 2 + y / 2) % 2 == 0 ? LOUD_FIRST : LOUD_SECOND);
    }
    for (int i = 0; i < PALETTE_SIZE; ++i)
        ASSERT_EQ(art.palette[i], (cut->dac_palette[i] << 2) | (cut->dac_palette[i] >> 4)) << "entry " << i / 3;
}

// What the reader refuses, the sheet is refused for: no file, a folder, a
// header of another kind of PCX.
TEST_F(TileArtTest, SheetsItCannotCut)
{
    const Bytes built = read_bytes(built_assets_folder() / TILE_SHEET_FILE);
    Bytes four_bit = built;
    four_bit[3] = 4;
    Bytes two_planes = built;
    two_planes[65] = 2;
    Bytes unencoded = built;
    unencoded[2] = 0;
    const std::string refused[] = {scratch.file("NONE.PCX"),         scratch.path().string(),
                                   sheet_file("FOUR.PCX", four_bit), sheet_file("PLANES.PCX", two_planes),
                                   sheet_file("RAW.PCX", unencoded), sheet_file("EMPTY.PCX", {})};
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        const auto cut = std::make_unique<SheetTiles>();
        EXPECT_FALSE(cut_sheet_tiles(path.c_str(), built_font(), *cut));
        Drawn drawn;
        EXPECT_FALSE(draw_with_gfx(path, built_font(), drawn));
    }
}
