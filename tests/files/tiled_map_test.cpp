// The map library in-process: base64 and layer data at their edges, the forms
// of properties Tiled has written over the years, and the rules a map's
// cells follow into a level (gid to code, tilesets used, widths).
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "level/tile_layer_data.h"
#include "level/tiled_level.h"
#include "level/tmj_format.h"
#include "level/tmx_format.h"

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The vectors of RFC 4648, section 10, padded and not, with white space
// where map files put it.
TEST(Base64, DecodesTheStandardsVectors)
{
    const std::pair<std::string_view, std::string_view> vectors[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"},
        {"Zm9vYg", "foob"},
        {"\n   Zm9v\n YmFy \n  ", "foobar"},
        {"+/+/", "\xfb\xff\xbf"},
    };
    for (const auto& [text, expected] : vectors) {
        const auto decoded = decode_base64(text);
        ASSERT_TRUE(decoded) << text;
        EXPECT_EQ(*decoded, bytes_of(expected)) << text;
    }
}

TEST(Base64, RefusesWhatIsNoBase64)
{
    for (const std::string_view text : {"Z", "Zg=", "Zg===", "Zm9vY", "Zg==Zg==", "Zm9v!", "Zm9v-_", "=Zg="})
        EXPECT_FALSE(decode_base64(text)) << text;
}

TEST(LayerData, CsvTakesTiledsLayoutAndRefusesTheRest)
{
    const auto cells = decode_layer_cells("\n1,2,\n 3 , 4294967295\n", CSV_ENCODING, "", 4);
    ASSERT_TRUE(cells) << cells.why();
    EXPECT_EQ(*cells, (std::vector<Gid>{1, 2, 3, 4294967295u}));
    EXPECT_EQ(decode_layer_cells("1,2,3,4,", CSV_ENCODING, "", 4).why(), "CSV value '' is not a tile number");
    EXPECT_EQ(decode_layer_cells("1,2,3,4294967296", CSV_ENCODING, "", 4).why(),
              "CSV value '4294967296' is not a tile number");
    EXPECT_EQ(decode_layer_cells("1,-2,3,4", CSV_ENCODING, "", 4).why(), "CSV value '-2' is not a tile number");
    EXPECT_EQ(decode_layer_cells("1,2,3,4,5", CSV_ENCODING, "", 4).why(), "more than 4 cells of data");
    EXPECT_EQ(decode_layer_cells("", CSV_ENCODING, "", 4).why(), "0 cells of data, expected 4");
    EXPECT_EQ(decode_layer_cells("1,2,3,4", CSV_ENCODING, "zlib", 4).why(), "CSV data cannot be compressed ('zlib')");
    EXPECT_EQ(decode_layer_cells("AAAA", "hex", "", 1).why(), "layer data encoding 'hex' unknown");
}

// Cells are little-endian; compressed data must inflate to exactly the cells.
TEST(LayerData, Base64CellsAreLittleEndianAndExact)
{
    // 0x04030201 and 0x80000005, plain.
    const auto plain = decode_layer_cells("AQIDBAUAAIA=", BASE64_ENCODING, "", 2);
    ASSERT_TRUE(plain) << plain.why();
    EXPECT_EQ(*plain, (std::vector<Gid>{0x04030201u, 0x80000005u}));
    EXPECT_EQ(decode_layer_cells("AQIDBAUAAIA=", BASE64_ENCODING, "", 3).why(), "2 cells of data, expected 3");
    EXPECT_EQ(decode_layer_cells("AQIDBAUA", BASE64_ENCODING, "", 2).why(),
              "base64 data is not whole cells of 4 bytes");
    // zlib of the 8 bytes 01 00 00 00 02 00 00 00.
    const auto packed = decode_layer_cells("eJxjZGBgYAJiAAAYAAQ=", BASE64_ENCODING, ZLIB_COMPRESSION, 2);
    ASSERT_TRUE(packed) << packed.why();
    EXPECT_EQ(*packed, (std::vector<Gid>{1, 2}));
    EXPECT_EQ(decode_layer_cells("eJxjZGBgYAJiAAAYAAQ=", BASE64_ENCODING, ZLIB_COMPRESSION, 1).why(),
              "zlib data: compressed data holds more than 1 cells");
    EXPECT_EQ(decode_layer_cells("eJxjZGBgYAJiAAAYAAQ=", BASE64_ENCODING, ZLIB_COMPRESSION, 3).why(),
              "zlib data: 2 cells of data, expected 3");
    EXPECT_EQ(decode_layer_cells("eJxjZGBgYAJiAAAYAAQ=", BASE64_ENCODING, GZIP_COMPRESSION, 2).why(),
              "gzip data: compressed data is damaged or cut short");
    EXPECT_EQ(decode_layer_cells("AAAA", BASE64_ENCODING, "lz4", 1).why(),
              "compression 'lz4' unknown; save the map with CSV or zlib layer data");
}

// A property's value in its attribute or, for text with line breaks, as the
// element's text; JSON properties as Tiled's list or its older object.
TEST(MapProperties, EveryFormTiledWrites)
{
    const auto tmx = read_tmx(
        "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
        "<properties><property name=\"title\" value=\"A\"/><property name=\"note\">two\nlines</property>"
        "<property name=\"width\" type=\"int\" value=\"20\"/></properties></map>");
    ASSERT_TRUE(tmx) << tmx.why();
    EXPECT_EQ(tmx->properties,
              (MapProperties{{"title", "string", "A"}, {"note", "string", "two\nlines"}, {"width", "int", "20"}}));
    const auto list = read_tmj(R"({"properties":[{"name":"width","type":"int","value":20},
                                                 {"name":"title","type":"string","value":"A"}]})");
    ASSERT_TRUE(list) << list.why();
    EXPECT_EQ(list->properties, (MapProperties{{"width", "int", "20"}, {"title", "string", "A"}}));
    const auto old = read_tmj(R"({"properties":{"width":20,"title":"A","done":true},
                                  "propertytypes":{"width":"int","title":"string","done":"bool"}})");
    ASSERT_TRUE(old) << old.why();
    EXPECT_EQ(old->properties,
              (MapProperties{{"done", "bool", "true"}, {"title", "string", "A"}, {"width", "int", "20"}}));
}

TiledMap one_stage_map(std::vector<Gid> cells, std::vector<MapTileset> tilesets)
{
    TiledMap map;
    map.width = 16;
    map.height = GRID_ROWS;
    map.tile_width = map.tile_height = MAP_TILE_PIXELS;
    map.tilesets = std::move(tilesets);
    MapLayer layer;
    layer.name = "stage 1";
    layer.width = 16;
    layer.height = GRID_ROWS;
    layer.cells = std::move(cells);
    layer.cells.resize(16 * GRID_ROWS);
    map.layers.push_back(layer);
    return map;
}

MapTileset kit_at(Gid first_gid)
{
    MapTileset tileset = kit_tileset();
    tileset.first_gid = first_gid;
    return tileset;
}

const TilesetLoader NO_FILES = [](const std::string& source) -> Result<MapTileset> {
    return Error{ErrorCode::NotFound, source + " not found"};
};

// The kit's tileset may start at any gid and lie beside others the cells do
// not use; only the one the cells use is read.
TEST(MapCells, CodesCountFromTheKitsFirstGid)
{
    MapTileset other;
    other.first_gid = 1;
    other.source = "forest.tsx";
    const auto level = level_of_map(one_stage_map({0, 11, 10, 10 + 255}, {other, kit_at(10)}), NO_FILES);
    ASSERT_TRUE(level) << level.why();
    EXPECT_EQ(level->level.grid[0][0][0], 0);
    EXPECT_EQ(level->level.grid[0][1][0], 1);
    EXPECT_EQ(level->level.grid[0][2][0], 0) << "the kit's tile 0 is the empty cell";
    EXPECT_EQ(level->level.grid[0][3][0], 255);
    EXPECT_EQ(level->level.stages[0].width, 16);

    const auto unused_missing = level_of_map(one_stage_map({3}, {kit_at(1), other}), NO_FILES);
    EXPECT_TRUE(unused_missing) << unused_missing.why();
    const auto used_missing = level_of_map(one_stage_map({0, 0, 3}, {other, kit_at(10)}), NO_FILES);
    ASSERT_FALSE(used_missing);
    EXPECT_EQ(used_missing.error().code, ErrorCode::NotFound);
    EXPECT_EQ(used_missing.why(), "tileset 'forest.tsx': forest.tsx not found");
}

// Without a width property the stage reaches past its last used column, and
// never below 16; a tile in column 127 makes it 128.
TEST(MapCells, AStageWithoutWidthEndsAfterItsLastTile)
{
    TiledMap map = one_stage_map({}, {kit_at(1)});
    map.width = GRID_COLUMNS;
    map.layers[0].width = GRID_COLUMNS;
    map.layers[0].cells.assign(GRID_COLUMNS * GRID_ROWS, 0);
    for (const auto& [column, width] : {std::pair{-1, 16}, {15, 16}, {16, 17}, {127, 128}}) {
        if (column >= 0)
            map.layers[0].cells[7 * GRID_COLUMNS + column] = 2;
        const auto level = level_of_map(map, NO_FILES);
        ASSERT_TRUE(level) << level.why();
        EXPECT_EQ(level->level.stages[0].width, width) << "last tile in column " << column;
    }
}

// Export refuses only what a map file cannot carry; Latin-1 goes as UTF-8.
TEST(MapOfLevel, TextsAreLatin1AndControlsAreRefused)
{
    Level level;
    level.title = "CAF\xC9";
    const auto map = map_of_level(level, "#000000");
    ASSERT_TRUE(map) << map.why();
    EXPECT_EQ(find_property(map->properties, "title")->value, "CAF\xC3\x89");
    level.author = std::string("A\x07");
    const auto refused = map_of_level(level, "#000000");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.why(), "author has the control character 0x07, which a map file cannot carry");
}

}  // namespace
