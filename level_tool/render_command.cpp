/*
 * Draws a decoded level into a buffer of palette indices and writes it as an indexed PNG.
 * render_level sizes the buffer to the widest chosen stage, stacks the stages top to bottom and
 * fills it with background. draw_stage then copies each cell's 8x8 art from TileArt into place.
 * write_level_png encodes the buffer with the art's palette and the scale and writes it through
 * write_file_safely. A stage index must be below the level's stage count, and main checks this
 * before calling.
 */
#include "level_tool/render_command.h"

#include <algorithm>

namespace {

// The pixel height of one stage band: GRID_ROWS rows of TILE_PIXELS each. The stage bands are
// stacked at multiples of this.
constexpr int STAGE_HEIGHT = GRID_ROWS * TILE_PIXELS;
constexpr std::uint8_t BACKGROUND = 0;  // the editor's screen background

// Tiles are stored column by column, so cell (column, row) is at column * GRID_ROWS + row: with 8
// rows, column 3, row 2 is entry 26. Each of the cell's 8 pixel rows is copied to (top + row * 8 +
// y) * width + column * 8. Columns past stage.width are never written and keep the background.
void draw_stage(LevelPicture& picture, const StageRecord& stage, const TileArt& art, int top)
{
    for (int column = 0; column < stage.width; ++column) {
        for (int row = 0; row < GRID_ROWS; ++row) {
            const auto& cell = art.cells[stage.tiles[static_cast<std::size_t>(column * GRID_ROWS + row)]];
            for (int y = 0; y < TILE_PIXELS; ++y) {
                std::uint8_t* line = picture.pixels.data() +
                                     static_cast<std::size_t>(top + row * TILE_PIXELS + y) * picture.width +
                                     column * TILE_PIXELS;
                std::copy_n(cell.begin() + y * TILE_PIXELS, TILE_PIXELS, line);
            }
        }
    }
}

}  // namespace

// The width comes from the widest chosen stage. Stages 40 and 128 cells wide give 128 * 8 = 1024
// pixels, and the right 704 pixels of the first band stay colour 0. Each stage's band starts at (s
// - first) * STAGE_HEIGHT, so a single chosen stage starts at the top.
LevelPicture render_level(const ProjectFile& level, const TileArt& art, std::optional<int> stage)
{
    LevelPicture picture;
    const int first = stage.value_or(0);
    const int count = stage ? 1 : level.stage_count;
    int widest = 0;
    for (int s = first; s < first + count; ++s)
        widest = std::max<int>(widest, level.stages[s].width);
    picture.width = widest * TILE_PIXELS;
    picture.height = count * STAGE_HEIGHT;
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, BACKGROUND);
    for (int s = first; s < first + count; ++s)
        draw_stage(picture, level.stages[s], art, (s - first) * STAGE_HEIGHT);
    return picture;
}

// An encoding failure gets a prefix that names it. A write failure is passed back with the reason
// of write_file_safely.
Result<void> write_level_png(const std::string& path, const LevelPicture& picture, const TileArt& art, int scale)
{
    const Result<Bytes> png =
        encode_indexed_png({picture.pixels.data(), picture.width, picture.height, art.palette}, scale);
    if (!png)
        return with_prefix("cannot encode the PNG: ", png.error());
    return write_file_safely(path, *png);
}
