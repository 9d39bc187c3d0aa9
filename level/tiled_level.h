// tiled_level.h -- a level as a Tiled map, and a Tiled map back as a level.
//
// The map of a level is orthogonal, 128 columns by 8 rows of 8 x 8 tiles, one
// tile layer per stage ("stage 1" ...) with the properties width (int), time
// (int, seconds) and task (string, the name the editor shows), and the map
// properties title and author. Its one tileset is the kit's: a tile for each
// cell code 0..255, first gid 1, so that code c >= 1 is gid c + 1 and code 0
// (the empty cell) is Tiled's empty cell. Columns past a stage's width are
// empty.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/tiled_map.h"

constexpr const char* KIT_TILESET_NAME = "skyvane-tiles";
constexpr const char* KIT_TILESET_FILE = "skyvane-tiles.tsx";
constexpr const char* KIT_TILESET_IMAGE = "skyvane-tiles.png";
constexpr int MAP_TILE_PIXELS = 8;
constexpr int KIT_TILESET_TILES = 256;   // every code a cell byte can hold
constexpr int KIT_TILESET_COLUMNS = 16;  // the picture is 16 x 16 tiles
constexpr Gid KIT_FIRST_GID = 1;

// What a map's title and author may hold, as F1 takes them.
constexpr int MAP_TITLE_LENGTH = 25;
constexpr int MAP_AUTHOR_LENGTH = 30;
constexpr char FIRST_SHOWN_CHARACTER = 32;
constexpr char LAST_SHOWN_CHARACTER = 126;

// The kit's tileset as its file describes it (no source, no first gid).
MapTileset kit_tileset();

// The map of a level, naming the kit's tileset by KIT_TILESET_FILE, with the
// given background colour ("#rrggbb": the empty cell's, so that Tiled shows
// a stage as the editor does). Title and author bytes from 0x80 up are taken
// as Latin-1; control characters, which XML cannot carry, are refused
// (BadData: "title has the control character 0x07, which a map file cannot
// carry").
Result<TiledMap> map_of_level(const Level& level, const std::string& background_colour);

// Reads a tileset file a map names by its source, as written in the map.
using TilesetLoader = std::function<Result<MapTileset>(const std::string& source)>;

struct LevelOfMap {
    Level level;
    std::vector<std::string> skipped;  // a line per layer that is not a tile layer
};

// The level a map holds, or why not (BadData, naming the layer and the cell
// where they apply; a tileset file's own error as the loader gave it). Tile layers are the stages, in order;
// group, object and image layers are skipped, each with a line in skipped.
// Refused: a map that is not orthogonal, not 8 rows high, wider than 128
// columns, infinite, or whose tiles are not 8 x 8; no tile layer, or more
// than 20; a used tileset that is not the kit's (by name and tile size), or
// more than one used; flipped or rotated cells, gids outside the tileset;
// a width outside 16..128 or a tile at or past it (a layer without width
// takes the last used column + 1, at least 16); a time that is not a
// multiple of 4 seconds in 0..252; an unknown task; a title over 25 or an
// author over 30 characters, or characters outside 32..126 (what F1 takes).
// A missing time or task is 0 (NONE), a missing title or author empty.
// Only the tileset the cells use is loaded.
Result<LevelOfMap> level_of_map(const TiledMap& map, const TilesetLoader& load_tileset);
