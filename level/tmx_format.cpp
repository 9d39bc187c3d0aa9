// tmx_format.cpp -- TMX and TSX through pugixml.
#include "level/tmx_format.h"

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>
#include <sstream>

#include "level/tile_layer_data.h"

namespace {

constexpr const char* INDENT = " ";  // Tiled indents by one space

// ---- Writing --------------------------------------------------------------

struct StringWriter : pugi::xml_writer {
    // pugixml calls write with successive pieces of the output, and each is appended, so after
    // save the string holds the whole document in order.
    std::string text;
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
};

std::string document_text(const pugi::xml_document& document)
{
    StringWriter writer;
    // format_no_declaration stops pugixml from adding a default declaration. The one written is
    // the node add_declaration appended, with version before encoding.
    document.save(writer, INDENT, pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(writer.text);
}

// The declaration is appended as a child of the document, so it must come before the root element
// is appended. encode_tmx and encode_tsx both call this first.
void add_declaration(pugi::xml_document& document)
{
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
}

// Sorted by name, as Tiled keeps them; nothing when there are none.
void write_properties(pugi::xml_node parent, MapProperties properties)
{
    if (properties.empty())
        return;
    // properties arrives by value, so this sort leaves the caller's list as it was. stable_sort
    // keeps properties that share a name in the order they were given.
    std::stable_sort(properties.begin(), properties.end(),
                     [](const MapProperty& a, const MapProperty& b) { return a.name < b.name; });
    pugi::xml_node list = parent.append_child("properties");
    for (const MapProperty& property : properties) {
        pugi::xml_node node = list.append_child("property");
        node.append_attribute("name") = property.name.c_str();
        // In TMX a property with no type attribute is a string, so the attribute is only written
        // for other types.
        if (property.type != "string")
            node.append_attribute("type") = property.type.c_str();
        node.append_attribute("value") = property.value.c_str();
    }
}

// Both encode_tmx, for an embedded tileset, and encode_tsx, for a tileset file, use this.
// read_tileset_body reads back the same attributes and the image child.
void write_tileset_body(pugi::xml_node node, const MapTileset& tileset)
{
    node.append_attribute("name") = tileset.name.c_str();
    node.append_attribute("tilewidth") = tileset.tile_width;
    node.append_attribute("tileheight") = tileset.tile_height;
    node.append_attribute("tilecount") = tileset.tile_count;
    node.append_attribute("columns") = tileset.columns;
    pugi::xml_node image = node.append_child("image");
    image.append_attribute("source") = tileset.image.c_str();
    image.append_attribute("width") = tileset.image_width;
    image.append_attribute("height") = tileset.image_height;
}

// ---- Reading --------------------------------------------------------------

struct Refusal {
    std::string why;
};

Error bad_data(std::string why) { return Error{ErrorCode::BadData, std::move(why)}; }

std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// A whole-number attribute; fallback when it is missing.
int int_attribute(pugi::xml_node node, const char* name, int fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    const std::string_view text = attribute.value();
    int value = 0;
    const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses anything after the digits, so "16" gives 16 but "16px", "3.5" or "16 "
    // is refused. A leading plus sign or space is refused too. A value too large for int fails
    // with result_out_of_range and is refused as well.
    if (text.empty() || result != std::errc() || end != text.data() + text.size())
        throw Refusal{std::string(node.name()) + " attribute " + name + " is " + in_quotes(text) +
                      ", not a whole number"};
    return value;
}

MapProperties read_properties(pugi::xml_node parent)
{
    MapProperties properties;
    // When parent has no properties child, child() yields an empty node with no children, so the
    // list comes back empty. A property without a type attribute keeps MapProperty's default type.
    for (pugi::xml_node node : parent.child("properties").children("property")) {
        MapProperty property;
        property.name = node.attribute("name").value();
        if (const pugi::xml_attribute type = node.attribute("type"))
            property.type = type.value();
        // A string with line breaks keeps its value as the element's text.
        const pugi::xml_attribute value = node.attribute("value");
        property.value = value ? value.value() : node.text().get();
        properties.push_back(std::move(property));
    }
    return properties;
}

// A missing attribute reads as 0. A missing image element gives an empty source and zero sizes,
// because attributes of an empty node are empty. Only a malformed number refuses.
void read_tileset_body(pugi::xml_node node, MapTileset& tileset)
{
    tileset.name = node.attribute("name").value();
    tileset.tile_width = int_attribute(node, "tilewidth", 0);
    tileset.tile_height = int_attribute(node, "tileheight", 0);
    tileset.tile_count = int_attribute(node, "tilecount", 0);
    tileset.columns = int_attribute(node, "columns", 0);
    const pugi::xml_node image = node.child("image");
    tileset.image = image.attribute("source").value();
    tileset.image_width = int_attribute(image, "width", 0);
    tileset.image_height = int_attribute(image, "height", 0);
}

std::string layer_label(const MapLayer& layer) { return "layer " + in_quotes(layer.name); }

std::vector<Gid> read_cells(pugi::xml_node data, const MapLayer& layer)
{
    // The size is checked before anything else, so count below only comes from dimensions that
    // layer_size_error accepts.
    if (const auto error = layer_size_error(layer.width, layer.height))
        throw Refusal{layer_label(layer) + ": " + *error};
    // The product is taken in long. A 3 by 4 layer expects 12 cells, and every form of data must
    // give exactly that many.
    const long count = static_cast<long>(layer.width) * layer.height;
    // A tile layer with no data element is width times height empty cells, each gid 0.
    if (!data)
        return std::vector<Gid>(static_cast<std::size_t>(count), 0);
    const std::string_view encoding = data.attribute("encoding").value();
    if (encoding.empty()) {
        // The old form: one <tile gid="..."/> per cell, gid 0 when missing.
        std::vector<Gid> cells;
        for (pugi::xml_node tile : data.children("tile")) {
            // This is checked before pushing, so an oversized list is refused at its first extra
            // tile instead of growing past count.
            if (static_cast<long>(cells.size()) == count)
                throw Refusal{layer_label(layer) + ": more than " + std::to_string(count) + " cells of data"};
            const std::string_view text = tile.attribute("gid").value();
            Gid gid = 0;
            const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), gid);
            // A missing or empty gid attribute stays 0. Any other text must be a whole number in
            // Gid's range with nothing after it.
            if (!text.empty() && (result != std::errc() || end != text.data() + text.size()))
                throw Refusal{layer_label(layer) + ": tile gid " + in_quotes(text) + " is not a tile number"};
            cells.push_back(gid);
        }
        // Too few cells is refused as well. A 2 by 2 layer with three tile elements reports "3
        // cells of data, expected 4".
        if (static_cast<long>(cells.size()) != count)
            throw Refusal{layer_label(layer) + ": " + std::to_string(cells.size()) + " cells of data, expected " +
                          std::to_string(count)};
        return cells;
    }
    // Any non-empty encoding goes to decode_layer_cells, along with the compression attribute
    // (empty when absent) and the expected count. Its reason for failing gets the layer label in
    // front.
    Result<std::vector<Gid>> decoded = decode_layer_cells(
        data.text().get(), encoding, data.attribute("compression").value(), static_cast<std::size_t>(count));
    if (!decoded)
        throw Refusal{layer_label(layer) + ": " + decoded.why()};
    return std::move(*decoded);
}

// Any other element name yields nullopt, so read_map skips that child; tileset and properties are
// examples.
std::optional<LayerKind> layer_kind(std::string_view element)
{
    if (element == "layer")
        return LayerKind::tiles;
    if (element == "objectgroup")
        return LayerKind::objects;
    if (element == "imagelayer")
        return LayerKind::image;
    if (element == "group")
        return LayerKind::group;
    return std::nullopt;
}

TiledMap read_map(pugi::xml_node root)
{
    TiledMap map;
    map.orientation = root.attribute("orientation").value();
    // A missing renderorder reads as "right-down", while a missing orientation stays empty.
    map.render_order = root.attribute("renderorder").as_string("right-down");
    map.width = int_attribute(root, "width", 0);
    map.height = int_attribute(root, "height", 0);
    map.tile_width = int_attribute(root, "tilewidth", 0);
    map.tile_height = int_attribute(root, "tileheight", 0);
    // infinite is read as a number, and anything but 0 means true. Text such as "true" is refused
    // by int_attribute.
    map.infinite = int_attribute(root, "infinite", 0) != 0;
    map.background_colour = root.attribute("backgroundcolor").value();
    map.properties = read_properties(root);
    for (pugi::xml_node node : root.children("tileset")) {
        MapTileset tileset;
        // A missing firstgid reads as 1. Zero or a negative value refuses, so the cast to Gid
        // always gets a value of 1 or more.
        const int first_gid = int_attribute(node, "firstgid", 1);
        if (first_gid < 1)
            throw Refusal{"tileset firstgid " + std::to_string(first_gid) + ", not 1 or more"};
        tileset.first_gid = static_cast<Gid>(first_gid);
        tileset.source = node.attribute("source").value();
        // A tileset named by its source keeps only first_gid and source. The name, sizes and image
        // stay at their defaults.
        if (tileset.source.empty())
            read_tileset_body(node, tileset);
        map.tilesets.push_back(std::move(tileset));
    }
    // Only direct children of map are visited, in document order, so layers keep their order. A
    // group element is kept as a layer of kind group, but the layers inside it are not visited.
    for (pugi::xml_node node : root.children()) {
        const std::optional<LayerKind> kind = layer_kind(node.name());
        if (!kind)
            continue;
        MapLayer layer;
        layer.kind = *kind;
        layer.name = node.attribute("name").value();
        layer.properties = read_properties(node);
        if (layer.kind == LayerKind::tiles) {
            // A tile layer without its own width or height takes the map's.
            layer.width = int_attribute(node, "width", map.width);
            layer.height = int_attribute(node, "height", map.height);
            // An infinite map keeps its cells in chunks: nothing a level comes from.
            if (!map.infinite)
                layer.cells = read_cells(node.child("data"), layer);
        }
        // Object, image and group layers keep only their kind, name and properties.
        map.layers.push_back(std::move(layer));
    }
    return map;
}

std::optional<std::string> parse_failure(pugi::xml_document& document, std::string_view text)
{
    // text is parsed into the caller's document, which owns the nodes afterwards. On failure the
    // message gives pugixml's description and the byte offset it stopped at.
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size(), pugi::parse_default);
    if (parsed)
        return std::nullopt;
    return std::string("not XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
}

}  // namespace

std::string encode_tmx(const TiledMap& map)
{
    pugi::xml_document document;
    add_declaration(document);
    pugi::xml_node root = document.append_child("map");
    root.append_attribute("version") = TILED_FORMAT_VERSION;
    root.append_attribute("orientation") = map.orientation.c_str();
    root.append_attribute("renderorder") = map.render_order.c_str();
    root.append_attribute("width") = map.width;
    root.append_attribute("height") = map.height;
    root.append_attribute("tilewidth") = map.tile_width;
    root.append_attribute("tileheight") = map.tile_height;
    root.append_attribute("infinite") = map.infinite ? 1 : 0;
    if (!map.background_colour.empty())
        root.append_attribute("backgroundcolor") = map.background_colour.c_str();
    // Layer ids count every layer in map.layers from 1, including those not written, so
    // nextlayerid is one past the last id.
    root.append_attribute("nextlayerid") = static_cast<int>(map.layers.size()) + 1;
    // No objects are written, so the next object id is always 1.
    root.append_attribute("nextobjectid") = 1;
    write_properties(root, map.properties);
    for (const MapTileset& tileset : map.tilesets) {
        pugi::xml_node node = root.append_child("tileset");
        node.append_attribute("firstgid") = tileset.first_gid;
        if (!tileset.source.empty())
            node.append_attribute("source") = tileset.source.c_str();
        else
            write_tileset_body(node, tileset);
    }
    // id advances before the kind test, so a tile layer after one object layer is written with id
    // 2. This keeps each id equal to the layer's place in map.layers.
    int id = 0;
    for (const MapLayer& layer : map.layers) {
        ++id;
        if (layer.kind != LayerKind::tiles)
            continue;
        pugi::xml_node node = root.append_child("layer");
        node.append_attribute("id") = id;
        node.append_attribute("name") = layer.name.c_str();
        node.append_attribute("width") = layer.width;
        node.append_attribute("height") = layer.height;
        write_properties(node, layer.properties);
        pugi::xml_node data = node.append_child("data");
        data.append_attribute("encoding") = std::string(CSV_ENCODING).c_str();
        // csv_cells_text is given the layer's width, which it uses to lay the cells out.
        data.text() = csv_cells_text(layer.cells, layer.width).c_str();
    }
    return document_text(document);
}

// A tileset file carries neither first_gid nor source, so only the body and version are written.
std::string encode_tsx(const MapTileset& tileset)
{
    pugi::xml_document document;
    add_declaration(document);
    pugi::xml_node root = document.append_child("tileset");
    root.append_attribute("version") = TILED_FORMAT_VERSION;
    write_tileset_body(root, tileset);
    return document_text(document);
}

Result<TiledMap> read_tmx(std::string_view text)
{
    pugi::xml_document document;
    if (auto failure = parse_failure(document, text))
        return bad_data(*failure);
    const pugi::xml_node root = document.document_element();
    // A well-formed XML document whose root is anything but map is refused before reading starts.
    if (std::string_view(root.name()) != "map")
        return bad_data("no <map> element: not a TMX map");
    // Any Refusal thrown while reading becomes the BadData result, so no partly read map is
    // returned.
    try {
        return read_map(root);
    } catch (const Refusal& refusal) {
        return bad_data(refusal.why);
    }
}

Result<MapTileset> read_tsx(std::string_view text)
{
    pugi::xml_document document;
    if (auto failure = parse_failure(document, text))
        return bad_data(*failure);
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "tileset")
        return bad_data("no <tileset> element: not a TSX tileset");
    try {
        MapTileset tileset;
        // first_gid and source stay at MapTileset's defaults, for the caller to fill in.
        read_tileset_body(root, tileset);
        return tileset;
    } catch (const Refusal& refusal) {
        return bad_data(refusal.why);
    }
}
