// export_command.h -- `skyvane-level export`: levels as Tiled maps, with the
// kit's tileset beside them.
#pragma once

#include <string>

#include "level/level_format.h"
#include "level/tile_art.h"
#include "level/tiled_map_file.h"
#include "lib/png_writer.h"

// The kit's tileset files and the map's background colour, made once from
// the tile art: skyvane-tiles.tsx, and skyvane-tiles.png with every cell
// code's tile as the editor draws it, 16 to a row, in the art's palette.
struct KitTilesetFiles {
    std::string tsx;
    Bytes png;
    std::string background;  // the empty cell's colour, "#rrggbb"
};

// Or why the picture cannot be encoded.
Result<KitTilesetFiles> kit_tileset_files(const TileArt& art);

// The map a level exports to when no name is given: LEVEL.OBJ's folder and
// name with ".tmx".
std::string default_map_path(const std::string& level_path);

// Writes the level's map to map_path (TMX, or JSON for .tmj and .json), and
// the tileset files beside it where they are missing or differ; each file
// whole or not at all. The line to show ("levels/CASTLE.tmx: 3 stages"), or
// why not, naming the file.
Result<std::string> export_level(const std::string& level_path, const std::string& map_path,
                                 const KitTilesetFiles& tiles);
