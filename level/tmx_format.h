// tmx_format.h -- Tiled's XML files: maps (.tmx) and tilesets (.tsx), read
// and written through pugixml.
//
// The writer writes what Tiled 1.8 writes for such a map: one-space indents,
// properties sorted by name, CSV layer data one map row per line. The reader
// takes what Tiled writes in any of its layer data forms (CSV, base64 plain
// or with zlib or gzip, and the old one element per tile), with tilesets
// embedded or named by their file; what it cannot take it refuses with why.
#pragma once

#include <string>
#include <string_view>

#include "level/tiled_map.h"

// The XML of a map. Tile layers only; a tileset with a source is written as
// a reference to its file, one without in full.
std::string encode_tmx(const TiledMap& map);

// The XML of a tileset file (its source is not written).
std::string encode_tsx(const MapTileset& tileset);

// A map from its XML, or why not (BadData). Layers inside groups are not kept; an infinite map's
// chunks are not read (nothing a level can come from).
Result<TiledMap> read_tmx(std::string_view text);

// A tileset file from its XML (first_gid and source stay as they are).
Result<MapTileset> read_tsx(std::string_view text);
