// tiled_level.cpp -- levels to maps and back.
#include "level/tiled_level.h"

#include <charconv>
#include <cstdio>

namespace {

// Bytes below this are ASCII and are copied through unchanged by map_text; every byte from it up
// becomes a two-byte UTF-8 sequence.
constexpr std::uint8_t FIRST_LATIN1_HIGH = 0x80;
// map_text refuses this byte along with every byte below FIRST_SHOWN_CHARACTER.
constexpr char DELETE_CHARACTER = 0x7F;

// Thrown anywhere in this namespace and turned into an Error by map_of_level or level_of_map. The
// code stays BadData except when a tileset loader's failure is passed on with its own code.
struct Refusal {
    std::string why;
    ErrorCode code = ErrorCode::BadData;
};

std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// Masks to the low byte and writes two upper-case hex digits, so 7 gives "0x07"; eight characters
// hold "0xFF" and the terminator.
std::string hex_byte(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

// ---- Export ---------------------------------------------------------------

// Latin-1 bytes as UTF-8; control characters refused.
std::string map_text(const std::optional<std::string>& text, const char* what)
{
    std::string utf8;
    // An absent title or author is written as an empty string.
    for (const char c : text.value_or("")) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Only bytes below FIRST_SHOWN_CHARACTER and 0x7F are refused; bytes from 0x80 up,
        // 0x80..0x9F among them, are converted below.
        if (byte < static_cast<std::uint8_t>(FIRST_SHOWN_CHARACTER) || c == DELETE_CHARACTER)
            throw Refusal{std::string(what) + " has the control character " + hex_byte(byte) +
                          ", which a map file cannot carry"};
        if (byte < FIRST_LATIN1_HIGH) {
            utf8 += c;
        } else {
            // The top two bits go into the lead byte and the low six into the continuation byte:
            // 0xE9 gives 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | byte >> 6);
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

std::string task_text(int task)
{
    // A task within 0..MAX_LOADED_TASK is written by its name, which stage_settings reads back;
    // any other task is written as its number, so the map still shows it.
    return task >= 0 && task <= MAX_LOADED_TASK ? task_name(task) : std::to_string(task);
}

// Builds a full GRID_COLUMNS-wide layer for one stage, named from 1. Cells stay 0 (Tiled's empty)
// past the stage's width and wherever the code is EMPTY_TILE; every other code c becomes gid c +
// KIT_FIRST_GID.
MapLayer stage_layer(const Level& level, int stage)
{
    MapLayer layer;
    layer.name = "stage " + std::to_string(stage + 1);
    layer.width = GRID_COLUMNS;
    layer.height = GRID_ROWS;
    layer.cells.assign(static_cast<std::size_t>(GRID_COLUMNS) * GRID_ROWS, 0);
    const Stage& settings = level.stages[stage];
    // A width above GRID_COLUMNS is capped, so the loop stays inside the grid.
    const int width = std::min<int>(settings.width, GRID_COLUMNS);
    for (int row = 0; row < GRID_ROWS; ++row) {
        for (int column = 0; column < width; ++column) {
            // The grid is indexed column before row and the layer row by row: row 2, column 5 goes
            // to cell 2 * GRID_COLUMNS + 5.
            const TileCode code = level.grid[stage][column][row];
            if (code != EMPTY_TILE)
                layer.cells[static_cast<std::size_t>(row) * GRID_COLUMNS + column] = code + KIT_FIRST_GID;
        }
    }
    // Time is kept in steps and written in seconds; stage_settings undoes this by dividing by
    // TIME_STEP_SECONDS.
    layer.properties = {
        {"width", "int", std::to_string(settings.width)},
        {"time", "int", std::to_string(settings.time * TIME_STEP_SECONDS)},
        {"task", "string", task_text(settings.task)},
    };
    return layer;
}

// ---- Import ---------------------------------------------------------------

std::string layer_label(const MapLayer& layer) { return "layer " + in_quotes(layer.name); }

std::string cell_label(const MapLayer& layer, int column, int row)
{
    return layer_label(layer) + ", column " + std::to_string(column) + ", row " + std::to_string(row);
}

// Accepts only text that is wholly a decimal int. A leading '-' is allowed; a '+', spaces,
// trailing characters ("16px"), empty text or a value beyond int all give nothing.
std::optional<int> whole_number(const std::string& text)
{
    int value = 0;
    const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The number of a code point starting at text[at], and its length in bytes;
// a byte that starts no sound sequence counts as itself.
std::pair<unsigned, std::size_t> code_point_at(const std::string& text, std::size_t at)
{
    const auto byte = static_cast<std::uint8_t>(text[at]);
    // The lead byte fixes the length: from 0xC0 two bytes, from 0xE0 three, from 0xF0 four. For
    // "é" (bytes C3 A9) the mask 0x1F keeps 3, and the continuation byte adds 0x29, giving 0xE9
    // with length 2.
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // A plain byte, a stray continuation byte, or a sequence cut off by the end of the text comes
    // back as its own value with length 1.
    if (length == 1 || at + length > text.size())
        return {byte, 1};
    unsigned value = byte & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        // Each continuation byte must have the form 10xxxxxx; any other byte ends the attempt, and
        // the lead byte then stands alone.
        if ((next & 0xC0) != 0x80)
            return {byte, 1};
        value = value << 6 | (next & 0x3F);
    }
    return {value, length};
}

// A title or author as F1 would have taken it.
std::string level_text(const TiledMap& map, const char* name, int max_length)
{
    // An absent property gives empty text, not a refusal.
    const MapProperty* property = find_property(map.properties, name);
    if (!property)
        return "";
    const std::string& text = property->value;
    std::size_t characters = 0;
    // Counts code points, not bytes. Every accepted code point lies in 32..126, so accepted text
    // has as many bytes as characters and is returned as it is.
    for (std::size_t at = 0; at < text.size();) {
        const auto [value, length] = code_point_at(text, at);
        if (value < static_cast<unsigned>(FIRST_SHOWN_CHARACTER) ||
            value > static_cast<unsigned>(LAST_SHOWN_CHARACTER)) {
            char number[16];
            std::snprintf(number, sizeof number, "U+%04X", value);
            // The position counts characters from 1, so a character refused at the start of the
            // text is reported at position 1.
            throw Refusal{std::string(name) + ": character " + number + " at position " +
                          std::to_string(characters + 1) +
                          " is not one the editor's font shows (printable ASCII, 32-126)"};
        }
        at += length;
        ++characters;
    }
    // The length is checked only after every character has passed, so text with both a bad
    // character and too many characters reports the character.
    if (static_cast<int>(characters) > max_length)
        throw Refusal{std::string(name) + " of " + std::to_string(characters) + " characters, at most " +
                      std::to_string(max_length)};
    return text;
}

void check_map_shape(const TiledMap& map)
{
    // The checks run in this order and the first failure is the one reported. The row count must
    // be exactly GRID_ROWS; the column count may be anything in 1..GRID_COLUMNS.
    if (map.orientation != "orthogonal")
        throw Refusal{"orientation " + in_quotes(map.orientation) + ", not orthogonal"};
    if (map.infinite)
        throw Refusal{"an infinite map; a level's stages are 8 rows of at most 128 columns"};
    if (map.tile_width != MAP_TILE_PIXELS || map.tile_height != MAP_TILE_PIXELS)
        throw Refusal{"tiles of " + std::to_string(map.tile_width) + " x " + std::to_string(map.tile_height) +
                      " pixels, not 8 x 8"};
    if (map.height != GRID_ROWS)
        throw Refusal{std::to_string(map.height) + " rows, not 8"};
    if (map.width < 1 || map.width > GRID_COLUMNS)
        throw Refusal{std::to_string(map.width) + " columns, not 1-128"};
}

// The stage settings a layer's properties give, once its cells are known.
Stage stage_settings(const MapLayer& layer, int last_used_column)
{
    // A time or task without a property keeps this Stage's own default.
    Stage stage;
    if (const MapProperty* width = find_property(layer.properties, "width")) {
        const std::optional<int> value = whole_number(width->value);
        if (!value || *value < MIN_STAGE_WIDTH || *value > MAX_STAGE_WIDTH)
            throw Refusal{layer_label(layer) + ": width " + in_quotes(width->value) + ", not 16-128"};
        stage.width = static_cast<std::uint8_t>(*value);
    } else {
        // Without a width property the stage ends after its last non-empty column, but never below
        // MIN_STAGE_WIDTH. A last used column of 40 gives 41; a stage with no tile
        // (last_used_column -1) gives MIN_STAGE_WIDTH.
        stage.width = static_cast<std::uint8_t>(std::max(last_used_column + 1, MIN_STAGE_WIDTH));
    }
    if (const MapProperty* time = find_property(layer.properties, "time")) {
        const std::optional<int> seconds = whole_number(time->value);
        // Seconds must lie in 0..MAX_TIME * TIME_STEP_SECONDS and divide evenly by
        // TIME_STEP_SECONDS; the value stored is in steps.
        if (!seconds || *seconds < 0 || *seconds > MAX_TIME * TIME_STEP_SECONDS || *seconds % TIME_STEP_SECONDS != 0)
            throw Refusal{layer_label(layer) + ": time " + in_quotes(time->value) +
                          ", not a multiple of 4 seconds in 0-252"};
        stage.time = static_cast<std::int16_t>(*seconds / TIME_STEP_SECONDS);
    }
    if (const MapProperty* task = find_property(layer.properties, "task")) {
        std::optional<int> number;
        // Each task 0..MAX_LOADED_TASK matches by its editor name or its decimal number, so "1"
        // and the name of task 1 give the same task; if several match, the highest wins.
        for (int t = 0; t <= MAX_LOADED_TASK; ++t)
            if (task->value == task_name(t) || task->value == std::to_string(t))
                number = t;
        if (!number)
            throw Refusal{layer_label(layer) + ": task " + in_quotes(task->value) +
                          " unknown; one of NONE, COLLECT SKYVANE, TASK 2, TASK 3"};
        stage.task = static_cast<std::int16_t>(*number);
    }
    return stage;
}

// Finds each cell's tileset, loading the one the cells use when they first
// use it, and checks that it is the kit's.
class TilesetOfCells {
public:
    // Keeps references only, so the map and the loader must outlive this object, as they do within
    // convert.
    TilesetOfCells(const TiledMap& map, const TilesetLoader& load) : map_(map), load_(load) {}

    // The cell code of gid, or a refusal naming where.
    TileCode code_of(Gid gid, const MapLayer& layer, int column, int row)
    {
        // Flags are refused before the lookup, so a flipped tile is reported as flipped rather
        // than as a gid outside every tileset.
        if ((gid & GID_FLAG_BITS) != 0) {
            throw Refusal{cell_label(layer, column, row) + ": a flipped or rotated tile (gid " + hex_gid(gid) +
                          "); level tiles have one orientation"};
        }
        // The owning tileset is the one with the greatest first gid not above gid: with first gids
        // 1 and 257, gid 300 falls in the second. On equal first gids the earlier tileset wins.
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < map_.tilesets.size(); ++i)
            if (map_.tilesets[i].first_gid <= gid &&
                (!found || map_.tilesets[i].first_gid > map_.tilesets[*found].first_gid))
                found = i;
        if (!found)
            throw Refusal{cell_label(layer, column, row) + ": gid " + std::to_string(gid) + " outside every tileset"};
        // The first non-empty cell fixes the tileset for every later cell of every layer, because
        // convert shares one object across all stages.
        if (!any_used_) {
            use(*found);
        } else if (used_ != *found) {
            throw Refusal{cell_label(layer, column, row) + ": a tile of a second tileset (first gid " +
                          std::to_string(map_.tilesets[*found].first_gid) + "); a level uses the kit's alone"};
        }
        // With first gid 1, gid 1 gives local 0 and gid 256 gives 255; local must be below
        // tile_limit_, which use() sets.
        const Gid local = gid - map_.tilesets[*found].first_gid;
        if (local >= tile_limit_)
            throw Refusal{cell_label(layer, column, row) + ": gid " + std::to_string(gid) + " outside the tileset " +
                          in_quotes(KIT_TILESET_NAME) + " of " + std::to_string(tile_limit_) + " tiles"};
        return static_cast<TileCode>(local);
    }

private:
    static std::string hex_gid(Gid gid)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", gid);
        return text;
    }

    void use(std::size_t index)
    {
        // Marked as used before loading. A load failure throws out of the whole conversion, so
        // this state is never read again.
        any_used_ = true;
        used_ = index;
        MapTileset tileset = map_.tilesets[index];
        if (!tileset.source.empty()) {
            const Result<MapTileset> read = load_(tileset.source);
            if (!read)
                throw Refusal{"tileset " + in_quotes(tileset.source) + ": " + read.why(), read.error().code};
            // The file's tileset replaces only this local copy; code_of still takes first_gid from
            // map_.tilesets.
            tileset = *read;
        }
        if (tileset.name != KIT_TILESET_NAME || tileset.tile_width != MAP_TILE_PIXELS ||
            tileset.tile_height != MAP_TILE_PIXELS)
            throw Refusal{"tileset " + in_quotes(tileset.name) + " of " + std::to_string(tileset.tile_width) + " x " +
                          std::to_string(tileset.tile_height) + " tiles is not the kit's " +
                          in_quotes(KIT_TILESET_NAME) + " of 8 x 8"};
        // A tile count above zero but below the kit's lowers the limit. A count of zero or a
        // larger one leaves KIT_TILESET_TILES, so no code can exceed what a cell byte holds.
        tile_limit_ = KIT_TILESET_TILES;
        if (tileset.tile_count > 0 && tileset.tile_count < KIT_TILESET_TILES)
            tile_limit_ = static_cast<Gid>(tileset.tile_count);
    }

    const TiledMap& map_;
    const TilesetLoader& load_;
    // Set once by use(): whether a tileset is fixed yet, its index, and how many local ids it
    // allows.
    bool any_used_ = false;
    std::size_t used_ = 0;
    Gid tile_limit_ = KIT_TILESET_TILES;
};

// Fills grid stage `stage` from one layer, and stores its settings only after every check has
// passed.
void read_stage(const MapLayer& layer, int stage, const TiledMap& map, TilesetOfCells& tilesets, Level& level)
{
    // Equal sizes let cells be indexed by map.width; check_map_shape has already made the map's
    // height GRID_ROWS.
    if (layer.width != map.width || layer.height != map.height)
        throw Refusal{layer_label(layer) + ": " + std::to_string(layer.width) + " x " + std::to_string(layer.height) +
                      " cells, but the map is " + std::to_string(map.width) + " x " + std::to_string(map.height)};
    int last_used = -1;
    for (int row = 0; row < GRID_ROWS; ++row) {
        for (int column = 0; column < map.width; ++column) {
            const Gid gid = layer.cells[static_cast<std::size_t>(row) * map.width + column];
            // Gid 0 leaves the grid cell as the Level already holds it.
            if (gid == 0)
                continue;
            const TileCode code = tilesets.code_of(gid, layer, column, row);
            level.grid[stage][column][row] = code;
            // An EMPTY_TILE code is stored but does not move last_used, so it never counts toward
            // the stage's width.
            if (code == EMPTY_TILE)
                continue;
            last_used = std::max(last_used, column);
        }
    }
    const Stage settings = stage_settings(layer, last_used);
    // Reached only when some tile lies at or past the width, so the scan below always finds one;
    // it names the first such tile, column by column, row by row.
    if (last_used >= settings.width) {
        for (int column = settings.width; column < map.width; ++column)
            for (int row = 0; row < GRID_ROWS; ++row)
                if (level.grid[stage][column][row] != EMPTY_TILE)
                    throw Refusal{cell_label(layer, column, row) + ": a tile at or past the stage's width " +
                                  std::to_string(settings.width)};
    }
    level.stages[stage] = settings;
}

// Checks the shape before any layer, then turns tile layers, in draw order, into stages 0, 1, ...
// Title and author are read last, so a cell problem is reported before a title problem.
LevelOfMap convert(const TiledMap& map, const TilesetLoader& load_tileset)
{
    LevelOfMap result;
    Level& level = result.level;
    check_map_shape(map);
    std::vector<const MapLayer*> stages;
    for (const MapLayer& layer : map.layers) {
        // Layers inside a group are not in the model, so only top-level tile layers can become
        // stages.
        if (layer.kind == LayerKind::tiles)
            stages.push_back(&layer);
        else
            result.skipped.push_back("skipped the " + std::string(layer_kind_name(layer.kind)) + " layer " +
                                     in_quotes(layer.name));
    }
    if (stages.empty())
        throw Refusal{"no tile layer: a level needs one per stage"};
    if (stages.size() > static_cast<std::size_t>(MAX_STAGES))
        throw Refusal{std::to_string(stages.size()) + " tile layers, more than 20 (one per stage)"};

    level.stage_count = static_cast<std::int16_t>(stages.size());
    // One TilesetOfCells serves all stages, so a second tileset in any layer is refused and the
    // kit's file is loaded at most once.
    TilesetOfCells tilesets(map, load_tileset);
    for (std::size_t s = 0; s < stages.size(); ++s)
        read_stage(*stages[s], static_cast<int>(s), map, tilesets, level);
    level.title = level_text(map, "title", MAP_TITLE_LENGTH);
    level.author = level_text(map, "author", MAP_AUTHOR_LENGTH);
    return result;
}

}  // namespace

MapTileset kit_tileset()
{
    MapTileset tileset;
    tileset.name = KIT_TILESET_NAME;
    tileset.tile_width = MAP_TILE_PIXELS;
    tileset.tile_height = MAP_TILE_PIXELS;
    tileset.tile_count = KIT_TILESET_TILES;
    tileset.columns = KIT_TILESET_COLUMNS;
    tileset.image = KIT_TILESET_IMAGE;
    // The picture is KIT_TILESET_COLUMNS tiles wide and KIT_TILESET_TILES / KIT_TILESET_COLUMNS
    // tiles high: 16 x 8 = 128 pixels each way.
    tileset.image_width = KIT_TILESET_COLUMNS * MAP_TILE_PIXELS;
    tileset.image_height = KIT_TILESET_TILES / KIT_TILESET_COLUMNS * MAP_TILE_PIXELS;
    return tileset;
}

Result<TiledMap> map_of_level(const Level& level, const std::string& background_colour)
{
    TiledMap map;
    map.width = GRID_COLUMNS;
    map.height = GRID_ROWS;
    map.tile_width = MAP_TILE_PIXELS;
    map.tile_height = MAP_TILE_PIXELS;
    map.background_colour = background_colour;
    // Only title and author can fail, so they are converted first, and a refusal returns before
    // any layer is built.
    try {
        map.properties = {{"title", "string", map_text(level.title, "title")},
                          {"author", "string", map_text(level.author, "author")}};
    } catch (const Refusal& refusal) {
        return Error{refusal.code, refusal.why};
    }
    MapTileset tileset;
    // The map names the tileset by file and first gid alone, so writers emit an external
    // reference.
    tileset.first_gid = KIT_FIRST_GID;
    tileset.source = KIT_TILESET_FILE;
    map.tilesets.push_back(tileset);
    // stage_count is clamped to 0..MAX_STAGES, so a negative count gives no layers and a large one
    // reads no stage past the last.
    const int stages = std::clamp<int>(level.stage_count, 0, MAX_STAGES);
    for (int s = 0; s < stages; ++s)
        map.layers.push_back(stage_layer(level, s));
    return map;
}

Result<LevelOfMap> level_of_map(const TiledMap& map, const TilesetLoader& load_tileset)
{
    // Every Refusal thrown while converting becomes an Error with its code and text; no partial
    // level is returned.
    try {
        return convert(map, load_tileset);
    } catch (const Refusal& refusal) {
        return Error{refusal.code, refusal.why};
    }
}
