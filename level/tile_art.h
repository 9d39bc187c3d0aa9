// tile_art.h -- every cell code as the editor shows it: the tile sheet's
// picture (TILS.PCX) cut into tiles of 8 x 8 palette indices, the letter
// rows drawn over it with the font (STD.FNT), a checker for the codes that
// have no tile, and the sheet's palette as the VGA shows it. The editor's
// screen and skyvane-level render both draw from here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "level/rgb_palette.h"
#include "level/tile_codes.h"

inline constexpr int TILE_PIXELS = 8;   // a cell is 8 x 8 pixels, as is a glyph of STD.FNT
inline constexpr int CELL_CODES = 256;  // every code a cell byte can hold

// A font file's image: glyph width, glyph height, then 256 glyphs of 16 row
// bytes (bit 7 is the leftmost pixel).
inline constexpr int FONT_BYTES = 4098;
using FontImage = std::array<std::uint8_t, FONT_BYTES>;

// Reads the font file's first FONT_BYTES bytes in one read, as the editor's
// start-up does; false when it does not open or is shorter (a longer file
// gives its first FONT_BYTES).
bool read_font_file(const char* path, FontImage& font);

// One cell's palette indices, row by row from the top.
using TileCell = std::array<std::uint8_t, TILE_PIXELS * TILE_PIXELS>;

// The sheet is the picture's top-left SHEET_WIDTH x SHEET_HEIGHT pixels,
// SHEET_COLUMNS tiles across; tile t is the cell in column t % SHEET_COLUMNS
// and row t / SHEET_COLUMNS.
inline constexpr int SHEET_WIDTH = SHEET_COLUMNS * TILE_PIXELS;
inline constexpr int SHEET_HEIGHT = (TILE_COUNT + SHEET_COLUMNS - 1) / SHEET_COLUMNS * TILE_PIXELS;

// The letter tiles: dark letters on light paper, whatever the picture holds there.
inline constexpr std::uint8_t LETTER_TILE_INK = 0;
inline constexpr std::uint8_t LETTER_TILE_PAPER = 15;

// A row of letter tiles: text drawn with the font from sheet pixel (x, y),
// one character to a cell.
struct LetterRow {
    int x;
    int y;
    std::string_view text;
};
inline constexpr int LETTER_ROW_COUNT = LETTER_TILE_COUNT / SHEET_COLUMNS;
inline constexpr std::array<LetterRow, LETTER_ROW_COUNT> LETTER_ROWS = [] {
    std::array<LetterRow, LETTER_ROW_COUNT> rows{};
    for (int r = 0; r < LETTER_ROW_COUNT; ++r) {
        const int tile = FIRST_LETTER_TILE + r * SHEET_COLUMNS;
        rows[r] = {TILE_PIXELS * (tile % SHEET_COLUMNS), TILE_PIXELS * (tile / SHEET_COLUMNS),
                   LETTER_TILE_CHARACTERS.substr(static_cast<std::size_t>(r * SHEET_COLUMNS), SHEET_COLUMNS)};
    }
    return rows;
}();
static_assert(LETTER_TILE_COUNT % SHEET_COLUMNS == 0, "letters fill whole sheet rows");

// A code with no tile (TILE_COUNT or more; only a loaded file brings one) is
// a loud checker of 2 x 2 squares, so the user sees something is wrong
// there: UNKNOWN_TILE_COLOURS[0] in the top-left square, the two colours
// taking turns across and down.
inline constexpr std::array<std::uint8_t, 2> UNKNOWN_TILE_COLOURS = {4, 15};
inline constexpr TileCell UNKNOWN_TILE = [] {
    TileCell cell{};
    for (int y = 0; y < TILE_PIXELS; ++y)
        for (int x = 0; x < TILE_PIXELS; ++x)
            cell[static_cast<std::size_t>(y * TILE_PIXELS + x)] = UNKNOWN_TILE_COLOURS[(y / 2 + x / 2) % 2];
    return cell;
}();

// The tiles a sheet gives, and its palette in the DAC's 6-bit levels (0..63).
struct SheetTiles {
    std::array<TileCell, TILE_COUNT> tiles;
    std::array<std::uint8_t, 3 * RGB_PALETTE_ENTRIES> dac_palette;
};

// The picture at path drawn at the top left of a 320 x 200 screen of colour
// 0 as the graphics library's PCX reader draws it (a picture narrower or
// lower than the sheet leaves colour 0 there, a truncated one ends in colour
// 255, a run past its last pixel goes on below it), the letter rows drawn
// over it with the font, then the tiles cut. False when the file does not
// open or is no 8-bit run-length coded one-plane PCX picture.
bool cut_sheet_tiles(const char* path, const FontImage& font, SheetTiles& out);

struct TileArt {
    // Palette indices of each code's cell, row by row: the sheet's tiles with
    // the letters drawn in, and for codes the sheet does not hold the
    // checker.
    std::array<TileCell, CELL_CODES> cells;
    // The sheet's palette as the VGA shows it, each 6-bit level widened to 8
    // bits as the editor's screenshots are.
    RgbPalette palette;
};

// Every code's cell and the widened palette of a cut sheet.
TileArt tile_art_of(const SheetTiles& sheet);

struct LoadedTileArt {
    bool ok;
    TileArt art;
    std::string error;  // "cannot read the font 'STD.FNT': no such file"
};

// Reads the font and the sheet as the editor's start-up does and cuts every
// cell from them. Both are found as the editor finds them (data_files.h),
// unless sheet_path names the sheet.
LoadedTileArt load_tile_art(const std::optional<std::string>& sheet_path);
