// tile_codes.h -- the tile codes the editor gives a meaning of its own.
//
// A TileCode names one 8 x 8 tile of the tile sheet, 10 tiles to a sheet row.
// Most codes are just pictures; the ones below are placed by rules of their
// own, or are letters the editor draws over the sheet at start-up. Header
// only, so that tools/make_assets can letter its sheet the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

using TileCode = std::uint8_t;

constexpr int TILE_COUNT = 150;     // tiles cut from the sheet, codes 0..149
constexpr int SHEET_COLUMNS = 10;   // tiles per sheet row
constexpr TileCode EMPTY_TILE = 0;  // a cleared cell; a hole in a brush

// The picker offers the first 11 sheet rows, tiles 0..109.
constexpr int PICKER_COLUMNS = SHEET_COLUMNS;
constexpr int PICKER_ROWS = 11;
constexpr int PICKER_TILES = PICKER_COLUMNS * PICKER_ROWS;

// Placing a selected tile: codes strictly between these two are stored with
// their lowest bit cleared (69 stores 68, 71 stores 70, ...).
constexpr int PAIRED_BELOW = 68;
constexpr int PAIRED_ABOVE = 80;
// Tiles that bring a partner into the cell to their right when placed.
struct RightPartner {
    TileCode tile;
    TileCode partner;
};
constexpr RightPartner RIGHT_PARTNERS[] = {{76, 78}, {103, 104}};

// Sheet rows 11..13 hold letters: A..Z, then the marks . , ? !, tile
// FIRST_LETTER_TILE + i showing LETTER_TILE_CHARACTERS[i] (so a letter's code
// is its character code + 45).
constexpr TileCode FIRST_LETTER_TILE = 110;
constexpr std::string_view LETTER_TILE_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,?!";
constexpr int LETTER_TILE_COUNT = static_cast<int>(LETTER_TILE_CHARACTERS.size());
constexpr TileCode FIRST_MARK_TILE = FIRST_LETTER_TILE + 26;  // '.' 136, ',' 137, '?' 138, '!' 139
static_assert(FIRST_LETTER_TILE % SHEET_COLUMNS == 0, "letters start a sheet row");

// The tile a typed character places: upper-case letters and the four marks.
constexpr std::optional<TileCode> letter_tile_for(char c)
{
    const std::size_t at = LETTER_TILE_CHARACTERS.find(c);
    if (at == std::string_view::npos)
        return std::nullopt;
    return static_cast<TileCode>(FIRST_LETTER_TILE + at);
}
static_assert(*letter_tile_for('A') == 'A' + 45 && *letter_tile_for('Z') == 'Z' + 45);
static_assert(*letter_tile_for('.') == 136 && *letter_tile_for(',') == 137 && *letter_tile_for('?') == 138 &&
              *letter_tile_for('!') == 139);
