// render_command.h -- `skyvane-level render`: a level drawn with the tile
// sheet, as an indexed-colour PNG whose palette is the sheet's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/level_format.h"
#include "level/safe_file.h"
#include "level/tile_art.h"
#include "lib/png_writer.h"

// The most --scale enlarges by: a full level at 8 is 8,192 x 10,240 pixels.
inline constexpr int MAX_SCALE = 8;
static_assert(MAX_SCALE <= MAX_PNG_SCALE);

struct LevelPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // palette indices, row by row
};

// Stage `stage` (counted from 0): 8 x width pixels across, 8 x 8 rows down,
// each cell drawn as the editor draws it. Without a stage, every stage one
// under another, as wide as the widest; right of a narrower stage the
// editor's background colour 0.
LevelPicture render_level(const ProjectFile& level, const TileArt& art, std::optional<int> stage);

// The picture enlarged by scale (1..MAX_SCALE) as an 8-bit indexed PNG with
// the art's palette, written whole or not at all (write_file_safely).
Result<void> write_level_png(const std::string& path, const LevelPicture& picture, const TileArt& art, int scale);
