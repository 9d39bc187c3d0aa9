/*
 * Turns a saved level into a Tiled map and writes the kit's tileset description and picture beside
 * it. kit_tileset_files is built once from the tile art: it places each cell code's tile into one
 * indexed picture, encodes it as PNG and takes the background colour from the empty tile.
 * export_level then reads and converts the level, writes the tileset files where they differ, and
 * writes the map only after both are in place.
 */
#include "level_tool/export_command.h"

#include <filesystem>
#include <memory>

#include "level/safe_file.h"
#include "level/tiled_level.h"
#include "level/tmj_format.h"
#include "level/tmx_format.h"
#include "level_tool/info_command.h"

namespace {

namespace fs = std::filesystem;

constexpr int TILESET_ROWS = KIT_TILESET_TILES / KIT_TILESET_COLUMNS;
// The sheet uses the editor's tile size and holds exactly one tile per cell code; if either
// constant changes, the build stops here.
static_assert(TILE_PIXELS == MAP_TILE_PIXELS && CELL_CODES == KIT_TILESET_TILES);

// Every code's tile, code c at tile column c % 16 and tile row c / 16.
std::vector<std::uint8_t> tileset_picture(const TileArt& art)
{
    const int width = KIT_TILESET_COLUMNS * TILE_PIXELS;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * TILESET_ROWS * TILE_PIXELS);
    for (int code = 0; code < CELL_CODES; ++code) {
        // Because % and * work left to right, with 16 columns code 37 lands at tile column 5 and
        // tile row 2, so left is 5 * TILE_PIXELS and top is 2 * TILE_PIXELS.
        const int left = code % KIT_TILESET_COLUMNS * TILE_PIXELS;
        const int top = code / KIT_TILESET_COLUMNS * TILE_PIXELS;
        for (int y = 0; y < TILE_PIXELS; ++y)
            for (int x = 0; x < TILE_PIXELS; ++x)
                pixels[static_cast<std::size_t>(top + y) * width + left + x] = art.cells[code][y * TILE_PIXELS + x];
    }
    return pixels;
}

// Writes bytes to path unless it holds them already.
Result<void> write_if_different(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> present;
    // A file that cannot be read, or whose bytes differ, is written again; identical content is
    // left untouched, file times included.
    if (read_whole_file(path, present) && std::equal(present.begin(), present.end(), bytes.begin(), bytes.end()))
        return {};
    return write_file_safely(path, bytes);
}

std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Result<KitTilesetFiles> kit_tileset_files(const TileArt& art)
{
    KitTilesetFiles files;
    files.tsx = encode_tsx(kit_tileset());
    const std::vector<std::uint8_t> pixels = tileset_picture(art);
    const MapTileset tileset = kit_tileset();
    Result<Bytes> png =
        encode_indexed_png({pixels.data(), tileset.image_width, tileset.image_height, art.palette}, MIN_PNG_SCALE);
    if (!png)
        return png.error();
    files.png = std::move(*png);
    // The empty cell's colour: its tile's first pixel (the kit's sheet draws
    // the empty cell in one colour).
    const std::size_t entry = art.cells[EMPTY_TILE][0] * 3u;
    files.background = colour_text(art.palette[entry], art.palette[entry + 1], art.palette[entry + 2]);
    return files;
}

std::string default_map_path(const std::string& level_path)
{
    return fs::path(level_path).replace_extension(".tmx").string();
}

Result<std::string> export_level(const std::string& level_path, const std::string& map_path,
                                 const KitTilesetFiles& tiles)
{
    const LevelFile file = read_level_file(level_path);
    if (!file.project)
        return Error{ErrorCode::BadData, level_path + ": " + file.error};
    auto level = std::make_unique<Level>();
    apply_project(*file.project, *level);
    const Result<TiledMap> map = map_of_level(*level, tiles.background);
    if (!map)
        return with_prefix(level_path + ": ", map.error());
    // Any map path that map_format_of does not judge to be JSON is written as TMX.
    const std::string text = map_format_of(map_path) == MapFormat::json ? encode_tmj(*map) : encode_tmx(*map);

    // The tileset files go in the map's own folder; for a bare "CASTLE.tmx" parent_path is empty
    // and they land in the working folder.
    const fs::path folder = fs::path(map_path).parent_path();
    const std::string tsx_path = (folder / KIT_TILESET_FILE).string();
    const std::string png_path = (folder / KIT_TILESET_IMAGE).string();
    // The PNG is written first, then the TSX; if either fails, the function returns before the map
    // file is written.
    for (const auto& [path, bytes] :
         {std::pair(png_path, std::span<const std::uint8_t>(tiles.png)), std::pair(tsx_path, bytes_of(tiles.tsx))}) {
        const Result<void> written = write_if_different(path, bytes);
        if (!written)
            return with_prefix("cannot write " + path + ": ", written.error());
    }
    const Result<void> written = write_file_safely(map_path, bytes_of(text));
    if (!written)
        return with_prefix("cannot write " + map_path + ": ", written.error());
    // The stage count reported comes from the project as read, not from the converted map.
    const int stages = file.project->stage_count;
    return map_path + ": " + std::to_string(stages) + (stages == 1 ? " stage" : " stages");
}
