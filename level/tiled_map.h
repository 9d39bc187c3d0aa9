// tiled_map.h -- a tile map as the Tiled map editor keeps it, as far as
// levels go: what the TMX and JSON readers fill in and the writers write out.
//
// The map knows nothing of levels (tiled_level.h turns one into the other)
// and nothing of files (tmx_format.h, tmj_format.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/result.h"

// A cell of a tile layer: 0 is empty, else the global tile id (gid) of a tile,
// counted over all the map's tilesets, with Tiled's flip and rotation flags in
// the top four bits.
using Gid = std::uint32_t;
constexpr Gid GID_FLIP_HORIZONTAL = 0x80000000;
constexpr Gid GID_FLIP_VERTICAL = 0x40000000;
constexpr Gid GID_FLIP_DIAGONAL = 0x20000000;
constexpr Gid GID_ROTATE_HEXAGONAL = 0x10000000;
constexpr Gid GID_FLAG_BITS = GID_FLIP_HORIZONTAL | GID_FLIP_VERTICAL | GID_FLIP_DIAGONAL | GID_ROTATE_HEXAGONAL;

// The map format version the writers claim: what Tiled 1.8 writes and reads.
constexpr const char* TILED_FORMAT_VERSION = "1.8";

// A custom property. Every value is kept as text ("16", "COLLECT SKYVANE",
// "true"); type is Tiled's ("string", "int", "bool", ...), "string" when the
// file names none.
struct MapProperty {
    std::string name;
    std::string type = "string";
    std::string value;
    bool operator==(const MapProperty&) const = default;
};
using MapProperties = std::vector<MapProperty>;

// The property of that name, or nothing.
const MapProperty* find_property(const MapProperties& properties, const std::string& name);

// A tileset as a map names it. An external one has source (its path as
// written, relative to the map's folder) and, once read, the fields below;
// an embedded one has them from the start.
struct MapTileset {
    Gid first_gid = 1;
    std::string source;  // empty: embedded
    std::string name;
    int tile_width = 0;
    int tile_height = 0;
    int tile_count = 0;
    int columns = 0;
    std::string image;  // the picture's path, relative to the tileset's file
    int image_width = 0;
    int image_height = 0;
    bool operator==(const MapTileset&) const = default;
};

enum class LayerKind { tiles, objects, image, group };

// One layer, in the order the map draws them (bottom first). Only tile layers
// have cells; the layers inside a group are not kept.
struct MapLayer {
    LayerKind kind = LayerKind::tiles;
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<Gid> cells;  // row by row from the top, width x height of them
    MapProperties properties;
    bool operator==(const MapLayer&) const = default;
};

struct TiledMap {
    std::string orientation = "orthogonal";
    std::string render_order = "right-down";
    int width = 0;  // in tiles
    int height = 0;
    int tile_width = 0;  // in pixels
    int tile_height = 0;
    bool infinite = false;
    std::string background_colour;  // "#rrggbb", or empty for none
    MapProperties properties;
    std::vector<MapTileset> tilesets;
    std::vector<MapLayer> layers;
    bool operator==(const TiledMap&) const = default;
};

// The kind's word in lines for people: "tile", "object", "image", "group".
const char* layer_kind_name(LayerKind kind);

// "#rrggbb" for 8-bit components.
std::string colour_text(int red, int green, int blue);
