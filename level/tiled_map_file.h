// tiled_map_file.h -- Tiled map and tileset files on disk: which format a
// file is in, reading it, and finding the tileset files a map names.
#pragma once

#include <optional>
#include <string>

#include "level/tiled_level.h"
#include "level/tiled_map.h"

enum class MapFormat { tmx, json };

// By the name's ending, in any case: ".tmx" is TMX, ".tmj" and ".json" are
// Tiled's JSON; nothing for any other.
std::optional<MapFormat> map_format_of(const std::string& path);

// Reads and parses a map file in the format its name says. A file that
// cannot be read keeps its code (NotFound, IsFolder, System), its why behind
// "cannot read: "; a name of no map format is BadName.
Result<TiledMap> read_map_file(const std::string& path);

// Reads and parses a tileset file: TSX when its first character other than
// white space is '<', else Tiled's JSON (.tsj).
Result<MapTileset> read_tileset_file(const std::string& path);

// Loads the tileset files a map names, each source taken from the map's folder.
TilesetLoader tileset_files_of(const std::string& map_path);
