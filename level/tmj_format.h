// tmj_format.h -- Tiled's JSON files: maps (.tmj, .json) and tilesets
// (.tsj, .json), read and written through nlohmann-json.
//
// The writer writes a map as Tiled 1.8 lays one out (keys sorted, properties
// as a list of name, type and value), with each layer's cells one map row
// per line. The reader takes what Tiled writes: cells as an array or as
// base64 text, plain or with zlib or gzip; properties as that list or in the
// older object form; tilesets embedded or named by their file.
#pragma once

#include <string>
#include <string_view>

#include "level/tiled_map.h"

// The JSON of a map: tile layers only; a tileset with a source as a
// reference to its file, one without in full.
std::string encode_tmj(const TiledMap& map);

// A map from its JSON, or why not (BadData). Layers inside groups are not kept; an infinite map's
// chunks are not read.
Result<TiledMap> read_tmj(std::string_view text);

// A tileset file from its JSON (first_gid and source stay as they are).
Result<MapTileset> read_tsj(std::string_view text);
