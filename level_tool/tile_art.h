// tile_art.h -- every cell code as the editor draws it, cut by the editor's
// own start-up from a tile sheet and a font, with the palette it shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "level/level.h"
#include "lib/png_writer.h"

inline constexpr int TILE_PIXELS = 8;   // a cell is 8 x 8 pixels
inline constexpr int CELL_CODES = 256;  // every code a cell byte can hold

struct TileArt {
    // Palette indices of each code's cell, row by row: the sheet's tiles with
    // the letters drawn in, and for codes the sheet does not hold the
    // editor's checker.
    std::array<std::array<std::uint8_t, TILE_PIXELS * TILE_PIXELS>, CELL_CODES> cells;
    // The sheet's palette as the VGA shows it, each 6-bit level widened to 8
    // bits as the editor's screenshots are.
    PngPalette palette;
};

struct LoadedTileArt {
    bool ok;
    TileArt art;
    std::string error;   // "cannot read the font 'STD.FNT': no such file"
};

// Loads the font and the sheet as the editor's start-up does, on the headless
// machine, and cuts every cell from what that gives. Both are found as the
// editor finds them (data_files.h), unless sheet_path names the sheet. Call
// once per process.
LoadedTileArt load_tile_art(const std::optional<std::string>& sheet_path);
