// tmj_format.cpp -- Tiled's JSON through nlohmann-json.
#include "level/tmj_format.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

#include "level/tile_layer_data.h"

using Json = nlohmann::json;  // keys kept sorted, as Tiled writes them

namespace {

// Dumped with one space per level of nesting.
constexpr int JSON_INDENT = 1;
// Stands in for a layer's cells until the rows are put in after dumping. A
// control character is always written escaped, so no other text of the map
// (the exporter lets none into titles) dumps to the same characters.
constexpr const char* CELLS_MARK = "\x01 cells of layer ";
constexpr const char* DUMPED_CELLS_MARK = "\"\\u0001 cells of layer ";

// ---- Writing --------------------------------------------------------------

Json property_list(const MapProperties& properties)
{
    // Each property becomes {name, type, value}. An int property whose whole text parses becomes a
    // JSON number; any other value stays a string.
    Json list = Json::array();
    for (const MapProperty& property : properties) {
        Json value = property.value;
        long long number = 0;
        const char* end = property.value.data() + property.value.size();
        // The empty check is needed because from_chars on an empty range leaves ptr at end, which
        // the end test alone would take for a full match.
        if (property.type == "int" && std::from_chars(property.value.data(), end, number).ptr == end &&
            !property.value.empty())
            value = number;
        list.push_back({{"name", property.name}, {"type", property.type}, {"value", value}});
    }
    // Sorted by name, and stably, so properties of the same name keep their order; this is the
    // order the written file shows.
    std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
        return a["name"].get_ref<const std::string&>() < b["name"].get_ref<const std::string&>();
    });
    return list;
}

// One map row per line, so that a change to a cell is a change to one line.
std::string cell_rows(const std::vector<Gid>& cells, int width)
{
    // Width 3 and cells 1..6 give "[\n  1,2,3,\n  4,5,6]": a line break before each row's first
    // cell, commas between cells, none after the last. Width 0 keeps every cell on one line.
    std::string text = "[";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (width > 0 && i % static_cast<std::size_t>(width) == 0)
            text += "\n  ";
        text += std::to_string(cells[i]);
        if (i + 1 < cells.size())
            text += ',';
    }
    return text + "]";
}

// ---- Reading --------------------------------------------------------------

struct Refusal {
    // The reading code throws this with the reason; read_tmj and read_tsj turn it into BadData.
    std::string why;
};

Error bad_data(std::string why) { return Error{ErrorCode::BadData, std::move(why)}; }

std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

const Json* member(const Json& object, const char* key)
{
    // Null both for a missing key and for anything that is not an object, so the typed readers
    // below fall back to their defaults on a non-object entry.
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

int int_member(const Json& object, const char* key, int fallback, const std::string& owner)
{
    const Json* value = member(object, key);
    if (!value)
        return fallback;
    // Only a JSON integer within int range is accepted; 16.0, "16" and 3000000000 are all refused,
    // with the value shown as dumped.
    if (!value->is_number_integer() || value->get<long long>() < std::numeric_limits<int>::min() ||
        value->get<long long>() > std::numeric_limits<int>::max())
        throw Refusal{owner + " " + key + " is " + value->dump() + ", not a whole number"};
    return value->get<int>();
}

std::string string_member(const Json& object, const char* key, const std::string& fallback, const std::string& owner)
{
    const Json* value = member(object, key);
    if (!value)
        return fallback;
    // A key that is present but not a string is refused; only an absent key takes the fallback.
    if (!value->is_string())
        throw Refusal{owner + " " + key + " is " + value->dump() + ", not a string"};
    return value->get<std::string>();
}

// A property's value as the text TMX would hold: strings as they are, numbers
// and booleans as written, anything else as its JSON.
std::string value_text(const Json& value)
{
    // true gives "true", 3.5 gives "3.5", and a string gives its characters without quotes.
    if (value.is_string())
        return value.get<std::string>();
    return value.dump();
}

std::string type_of_value(const Json& value)
{
    // Integers are tested before is_number, which is also true for them: 3 is "int", 3.5 is
    // "float".
    if (value.is_number_integer())
        return "int";
    if (value.is_number())
        return "float";
    if (value.is_boolean())
        return "bool";
    return "string";
}

MapProperties read_properties(const Json& owner_object, const std::string& owner)
{
    MapProperties properties;
    const Json* list = member(owner_object, "properties");
    if (!list)
        return properties;
    // The list form holds {name, type, value} entries; an entry without a value gets empty text,
    // and one without a type gets "string".
    if (list->is_array()) {
        for (const Json& entry : *list) {
            MapProperty property;
            property.name = string_member(entry, "name", "", owner + " property");
            property.type = string_member(entry, "type", "string", owner + " property");
            const Json* value = member(entry, "value");
            property.value = value ? value_text(*value) : "";
            properties.push_back(std::move(property));
        }
    } else if (list->is_object()) {
        // Tiled before 1.2: names to values, with their types beside them.
        const Json* types = member(owner_object, "propertytypes");
        for (const auto& [name, value] : list->items()) {
            // The type is guessed from the JSON value, then replaced by the propertytypes entry of
            // the same name when that entry is a string.
            MapProperty property{name, type_of_value(value), value_text(value)};
            if (types && member(*types, name.c_str()) && member(*types, name.c_str())->is_string())
                property.type = member(*types, name.c_str())->get<std::string>();
            properties.push_back(std::move(property));
        }
    } else {
        throw Refusal{owner + " properties are neither a list nor an object"};
    }
    return properties;
}

void read_tileset_body(const Json& object, MapTileset& tileset)
{
    // Absent fields read as 0 or empty and are never refused here; a present field of the wrong
    // JSON type is refused.
    const std::string owner = "tileset";
    tileset.name = string_member(object, "name", "", owner);
    tileset.tile_width = int_member(object, "tilewidth", 0, owner);
    tileset.tile_height = int_member(object, "tileheight", 0, owner);
    tileset.tile_count = int_member(object, "tilecount", 0, owner);
    tileset.columns = int_member(object, "columns", 0, owner);
    tileset.image = string_member(object, "image", "", owner);
    tileset.image_width = int_member(object, "imagewidth", 0, owner);
    tileset.image_height = int_member(object, "imageheight", 0, owner);
}

std::optional<LayerKind> layer_kind(std::string_view type)
{
    // Maps Tiled's JSON type words onto LayerKind; any other word gives nothing, which read_map
    // refuses.
    if (type == "tilelayer")
        return LayerKind::tiles;
    if (type == "objectgroup")
        return LayerKind::objects;
    if (type == "imagelayer")
        return LayerKind::image;
    if (type == "group")
        return LayerKind::group;
    return std::nullopt;
}

std::vector<Gid> read_cells(const Json& object, const MapLayer& layer)
{
    const std::string label = "layer " + in_quotes(layer.name);
    // The size is checked before count is formed or any cells are allocated.
    if (const auto error = layer_size_error(layer.width, layer.height))
        throw Refusal{label + ": " + *error};
    const long count = static_cast<long>(layer.width) * layer.height;
    const Json* data = member(object, "data");
    // A tile layer without data reads as count empty cells.
    if (!data)
        return std::vector<Gid>(static_cast<std::size_t>(count), 0);
    // The encoding defaults to csv, so string data with no encoding key is parsed as CSV text.
    const std::string encoding = string_member(object, "encoding", std::string(CSV_ENCODING), label);
    const std::string compression = string_member(object, "compression", "", label);
    if (data->is_string()) {
        // decode_layer_cells handles CSV and base64 (plain, zlib or gzip), and also requires
        // exactly count cells.
        Result<std::vector<Gid>> decoded = decode_layer_cells(data->get_ref<const std::string&>(), encoding,
                                                              compression, static_cast<std::size_t>(count));
        if (!decoded)
            throw Refusal{label + ": " + decoded.why()};
        return std::move(*decoded);
    }
    if (!data->is_array())
        throw Refusal{label + ": data is neither a list of cells nor base64 text"};
    // A list must hold exactly width x height cells; this is checked before any cell is read.
    if (static_cast<long>(data->size()) != count)
        throw Refusal{label + ": " + std::to_string(data->size()) + " cells of data, expected " +
                      std::to_string(count)};
    std::vector<Gid> cells;
    cells.reserve(data->size());
    for (const Json& cell : *data) {
        // Each cell must be a non-negative JSON integer that fits in 32 bits, flag bits included.
        // A negative, fractional or string cell is refused, with its dump cut to 20 characters.
        if (!cell.is_number_unsigned() || cell.get<std::uint64_t>() > std::numeric_limits<Gid>::max())
            throw Refusal{label + ": cell " + cell.dump().substr(0, 20) + " is not a tile number"};
        cells.push_back(cell.get<Gid>());
    }
    return cells;
}

TiledMap read_map(const Json& root)
{
    if (!root.is_object())
        throw Refusal{"not a JSON object: not a Tiled map"};
    const std::string owner = "map";
    // A missing type counts as "map"; any other type is refused.
    if (const std::string type = string_member(root, "type", "map", owner); type != "map")
        throw Refusal{"type " + in_quotes(type) + ", not a map"};
    TiledMap map;
    // Orientation falls back to empty rather than to the struct's "orthogonal", so a file without
    // it reaches the level check as a non-orthogonal map.
    map.orientation = string_member(root, "orientation", "", owner);
    map.render_order = string_member(root, "renderorder", "right-down", owner);
    map.width = int_member(root, "width", 0, owner);
    map.height = int_member(root, "height", 0, owner);
    map.tile_width = int_member(root, "tilewidth", 0, owner);
    map.tile_height = int_member(root, "tileheight", 0, owner);
    if (const Json* infinite = member(root, "infinite")) {
        if (!infinite->is_boolean() && !infinite->is_number_integer())
            throw Refusal{"map infinite is " + infinite->dump() + ", not true or false"};
        // Accepts true, false or a whole number; any non-zero number means infinite.
        map.infinite = infinite->is_boolean() ? infinite->get<bool>() : infinite->get<long long>() != 0;
    }
    map.background_colour = string_member(root, "backgroundcolor", "", owner);
    map.properties = read_properties(root, owner);
    if (const Json* tilesets = member(root, "tilesets")) {
        if (!tilesets->is_array())
            throw Refusal{"map tilesets is not a list"};
        for (const Json& entry : *tilesets) {
            MapTileset tileset;
            // firstgid defaults to 1 and must be at least 1, which leaves gid 0 free for the empty
            // cell.
            const int first_gid = int_member(entry, "firstgid", 1, "tileset");
            if (first_gid < 1)
                throw Refusal{"tileset firstgid " + std::to_string(first_gid) + ", not 1 or more"};
            tileset.first_gid = static_cast<Gid>(first_gid);
            tileset.source = string_member(entry, "source", "", "tileset");
            // An external tileset keeps only its first gid and source; its body is read later
            // through a TilesetLoader.
            if (tileset.source.empty())
                read_tileset_body(entry, tileset);
            map.tilesets.push_back(std::move(tileset));
        }
    }
    if (const Json* layers = member(root, "layers")) {
        if (!layers->is_array())
            throw Refusal{"map layers is not a list"};
        for (const Json& entry : *layers) {
            MapLayer layer;
            layer.name = string_member(entry, "name", "", "layer");
            // The layer type has no default: a missing one reads as empty and is refused below as
            // unknown.
            const std::string type = string_member(entry, "type", "", "layer " + in_quotes(layer.name));
            const std::optional<LayerKind> kind = layer_kind(type);
            if (!kind)
                throw Refusal{"layer " + in_quotes(layer.name) + ": type " + in_quotes(type) + " unknown"};
            layer.kind = *kind;
            layer.properties = read_properties(entry, "layer " + in_quotes(layer.name));
            if (layer.kind == LayerKind::tiles) {
                // A tile layer's size defaults to the map's. On an infinite map, tile layers are
                // kept without cells, and level conversion refuses such maps.
                layer.width = int_member(entry, "width", map.width, "layer " + in_quotes(layer.name));
                layer.height = int_member(entry, "height", map.height, "layer " + in_quotes(layer.name));
                if (!map.infinite)
                    layer.cells = read_cells(entry, layer);
            }
            map.layers.push_back(std::move(layer));
        }
    }
    return map;
}

std::optional<Json> parse(std::string_view text, std::string& error)
{
    try {
        // Any parse error becomes nothing, plus a message giving the byte offset where parsing
        // stopped.
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& failure) {
        error = "not JSON: parse error at byte " + std::to_string(failure.byte);
        return std::nullopt;
    }
}

}  // namespace

std::string encode_tmj(const TiledMap& map)
{
    // Builds a Json tree with a placeholder string for each tile layer's data, dumps it, then
    // swaps each placeholder for rows of cells, so the file shows one map row per line.
    Json root = {
        {"type", "map"},
        {"version", TILED_FORMAT_VERSION},
        {"orientation", map.orientation},
        {"renderorder", map.render_order},
        {"width", map.width},
        {"height", map.height},
        {"tilewidth", map.tile_width},
        {"tileheight", map.tile_height},
        {"infinite", map.infinite},
        {"compressionlevel", -1},
        {"nextlayerid", map.layers.size() + 1},
        {"nextobjectid", 1},
    };
    if (!map.background_colour.empty())
        root["backgroundcolor"] = map.background_colour;
    if (!map.properties.empty())
        root["properties"] = property_list(map.properties);
    root["tilesets"] = Json::array();
    for (const MapTileset& tileset : map.tilesets) {
        Json entry = {{"firstgid", tileset.first_gid}};
        // An external tileset is written by its source alone; an embedded one gets all its fields,
        // with margin and spacing 0.
        if (!tileset.source.empty()) {
            entry["source"] = tileset.source;
        } else {
            entry.update({{"name", tileset.name},
                          {"tilewidth", tileset.tile_width},
                          {"tileheight", tileset.tile_height},
                          {"tilecount", tileset.tile_count},
                          {"columns", tileset.columns},
                          {"image", tileset.image},
                          {"imagewidth", tileset.image_width},
                          {"imageheight", tileset.image_height},
                          {"margin", 0},
                          {"spacing", 0}});
        }
        root["tilesets"].push_back(entry);
    }
    root["layers"] = Json::array();
    // Both loops count every layer, tile or not, so the mark written and the mark searched for
    // agree: layers tile, object, tile get ids 1 and 3, and nextlayerid is 4.
    int id = 0;
    for (const MapLayer& layer : map.layers) {
        ++id;
        // Only tile layers are written, but the others still use up an id.
        if (layer.kind != LayerKind::tiles)
            continue;
        // data holds CELLS_MARK, the id and a closing \x01; dump escapes the \x01 characters into
        // the form that DUMPED_CELLS_MARK matches.
        Json entry = {{"type", "tilelayer"},
                      {"id", id},
                      {"name", layer.name},
                      {"width", layer.width},
                      {"height", layer.height},
                      {"x", 0},
                      {"y", 0},
                      {"opacity", 1},
                      {"visible", true},
                      {"data", CELLS_MARK + std::to_string(id) + "\x01"}};
        if (!layer.properties.empty())
            entry["properties"] = property_list(layer.properties);
        root["layers"].push_back(entry);
    }

    std::string text = root.dump(JSON_INDENT);
    id = 0;
    for (const MapLayer& layer : map.layers) {
        ++id;
        if (layer.kind != LayerKind::tiles)
            continue;
        // The quotes are part of the mark, so the replacement leaves a bare JSON array where the
        // string was.
        const std::string mark = DUMPED_CELLS_MARK + std::to_string(id) + "\\u0001\"";
        const std::size_t at = text.find(mark);
        text.replace(at, mark.size(), cell_rows(layer.cells, layer.width));
    }
    // The file ends with a line break.
    return text + "\n";
}

Result<TiledMap> read_tmj(std::string_view text)
{
    std::string error;
    const std::optional<Json> root = parse(text, error);
    // A parse failure and a refused field both come back as BadData.
    if (!root)
        return bad_data(error);
    try {
        return read_map(*root);
    } catch (const Refusal& refusal) {
        return bad_data(refusal.why);
    }
}

Result<MapTileset> read_tsj(std::string_view text)
{
    std::string error;
    const std::optional<Json> root = parse(text, error);
    if (!root)
        return bad_data(error);
    if (!root->is_object())
        return bad_data("not a JSON object: not a Tiled tileset");
    try {
        // A missing type counts as "tileset", and any other type is refused; the fields are then
        // read as for an embedded tileset.
        if (const std::string type = string_member(*root, "type", "tileset", "tileset"); type != "tileset")
            return bad_data("type " + in_quotes(type) + ", not a tileset");
        MapTileset tileset;
        read_tileset_body(*root, tileset);
        return tileset;
    } catch (const Refusal& refusal) {
        return bad_data(refusal.why);
    }
}
