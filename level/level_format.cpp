// level_format.cpp -- NAME.OBJ's bytes to and from a Level.
#include "level/level_format.h"

#include <algorithm>

namespace {

constexpr std::size_t TILES_PER_COLUMN = GRID_ROWS;

// Keeps only the low 8 bits of value, so each field written this way takes exactly one byte of the
// record.
void put_byte(Bytes& out, int value) { out.push_back(static_cast<std::uint8_t>(value)); }

// An unset text is written as an empty one.
void put_text(Bytes& out, const std::optional<std::string>& text)
{
    if (text)
        out.insert(out.end(), text->begin(), text->end());
    // The 0x00 end is written even for an unset text, so every head holds two ended texts; a head
    // with neither title nor author is count, 0x00, 0x00, then the reserved bytes.
    put_byte(out, 0);
}

// A stage slot's tiles as one run of bytes: its columns side by side, each its
// 8 rows in order, which is the record's column-major order.
using SlotTiles = decltype(Level::grid)::value_type;
// slot_bytes and the single-block copies rely on this: a slot must be exactly 128 columns of 8
// one-byte codes with no padding, so byte 8c + r is column c, row r.
static_assert(sizeof(SlotTiles) == GRID_COLUMNS * TILES_PER_COLUMN, "a slot's tiles lie in one run");

const std::uint8_t* slot_bytes(const Level& level, int slot)
{
    return reinterpret_cast<const std::uint8_t*>(&level.grid[slot]);
}

std::uint8_t* slot_bytes(Level& level, int slot) { return reinterpret_cast<std::uint8_t*>(&level.grid[slot]); }

// Stage indices start at 0 but every text counts from 1, so index 0 reads "stage 1".
std::string stage_name(int stage) { return "stage " + std::to_string(stage + 1); }

// The decoder's position in the bytes; every read checks the end first.
struct Reader {
    ByteSpan bytes;
    std::size_t at = 0;

    // Cannot wrap below zero, because byte and take move at only within bytes.
    std::size_t left() const { return bytes.size() - at; }
    bool byte(std::uint8_t& out)
    {
        if (at >= bytes.size())
            return false;
        out = bytes[at++];
        return true;
    }
    bool take(std::size_t count, ByteSpan& out)
    {
        // Comparing with left() rather than at + count means a huge count cannot overflow into a
        // false pass; on failure at and out are unchanged.
        if (count > left())
            return false;
        out = bytes.subspan(at, count);
        at += count;
        return true;
    }
};

DecodedProject refused(std::size_t offset, std::string reason, std::string found, std::string expected)
{
    return DecodedProject{std::nullopt, DecodeError{offset, std::move(reason), std::move(found), std::move(expected)}};
}

// A truncation is reported at the file's size: a 40-byte file gives offset 40 and "end of file
// after 40 bytes".
DecodedProject cut_short(const Reader& in, std::string where, std::string expected)
{
    return refused(in.bytes.size(), "cut short in " + where,
                   "end of file after " + std::to_string(in.bytes.size()) + " bytes", std::move(expected));
}

// A text and its 0x00 end, within TEXT_AREA bytes; nullopt with error set otherwise.
std::optional<std::string_view> read_text(Reader& in, const char* name, DecodedProject& error)
{
    // The result views bytes, not a copy: for "AB" then 0x00, at ends at start + 3, so the length
    // is 3 - 1 = 2.
    const std::size_t start = in.at;
    for (int i = 0; i < TEXT_AREA; ++i) {
        std::uint8_t c = 0;
        if (!in.byte(c)) {
            error = cut_short(in, std::string("the ") + name, std::string("the ") + name + "'s 0x00 end");
            return std::nullopt;
        }
        if (c == 0) {
            return std::string_view(reinterpret_cast<const char*>(in.bytes.data() + start), in.at - 1 - start);
        }
    }
    // One hundred bytes with no 0x00 are refused at the text's start, so a title may hold at most
    // 99 characters.
    error = refused(start, std::string(name) + " has no end", std::to_string(TEXT_AREA) + " bytes without 0x00",
                    "0x00 within " + std::to_string(TEXT_AREA) + " bytes");
    return std::nullopt;
}

}  // namespace

void write_level_head(Bytes& out, const Level& level)
{
    put_byte(out, level.stage_count);
    put_text(out, level.title);
    put_text(out, level.author);
    out.insert(out.end(), std::begin(RESERVED_RECORD), std::end(RESERVED_RECORD));
}

void write_stage_record(Bytes& out, const Level& level, int stage)
{
    const Stage& s = level.stages[stage];
    put_byte(out, s.width);
    // The task moves into the top 2 bits: time 10 with task 2 gives 10 + 128 = 138.
    put_byte(out, (s.time + (s.task << TIME_BITS)) & 0xFF);
    // Bounds the copy to the slot's 128 columns; a width of 16 writes 128 tile bytes.
    const std::size_t columns = std::min<std::size_t>(s.width, GRID_COLUMNS);
    const std::uint8_t* tiles = slot_bytes(level, stage);
    out.insert(out.end(), tiles, tiles + columns * TILES_PER_COLUMN);
}

Bytes encode_project(const Level& level)
{
    Bytes out;
    // Three bytes are the count and the two text ends. One 16-column stage with no title or author
    // makes 3 + 11 + 2 + 128 = 144 bytes.
    std::size_t size = 3 + sizeof RESERVED_RECORD + (level.title ? level.title->size() : 0) +
                       (level.author ? level.author->size() : 0);
    for (int s = 0; s < level.stage_count; ++s) {
        size += 2 + std::min<std::size_t>(level.stages[s].width, GRID_COLUMNS) * TILES_PER_COLUMN;
    }
    // Reserving the exact size lets the appends below run without reallocating.
    out.reserve(size);
    write_level_head(out, level);
    for (int s = 0; s < level.stage_count; ++s)
        write_stage_record(out, level, s);
    return out;
}

DecodedProject decode_project(ByteSpan bytes)
{
    Reader in{bytes};
    ProjectFile project;

    std::uint8_t count = 0;
    if (!in.byte(count)) {
        return refused(0, "empty file", "no bytes", "a stage count, 1 to " + std::to_string(MAX_STAGES));
    }
    // Checked before anything else is read, so a count of 0 or 21 is refused at offset 0.
    if (count < 1 || count > MAX_STAGES) {
        return refused(0, "stage count " + std::to_string(count) + ", not 1-" + std::to_string(MAX_STAGES),
                       std::to_string(count), "1 to " + std::to_string(MAX_STAGES));
    }
    project.stage_count = count;

    DecodedProject error;
    // error is filled only on failure; a bad title returns before the author is looked at.
    const auto title = read_text(in, "title", error);
    if (!title)
        return error;
    const auto author = read_text(in, "author", error);
    if (!author)
        return error;
    // These stay views into bytes, which must outlive project.
    project.title = *title;
    project.author = *author;

    ByteSpan reserved;
    // The reserved bytes are only skipped; their values are never compared.
    if (!in.take(sizeof RESERVED_RECORD, reserved)) {
        return cut_short(in, "the head", std::to_string(sizeof RESERVED_RECORD) + " reserved bytes");
    }

    for (int s = 0; s < count; ++s) {
        StageRecord& stage = project.stages[s];
        // Recorded before the width is read, so a bad width is reported at the record's first
        // byte.
        stage.offset = in.at;
        if (!in.byte(stage.width))
            return cut_short(in, stage_name(s), stage_name(s) + "'s width");
        if (stage.width < MIN_LOADED_WIDTH || stage.width > MAX_LOADED_WIDTH) {
            return refused(stage.offset,
                           stage_name(s) + " width " + std::to_string(stage.width) + ", not " +
                               std::to_string(MIN_LOADED_WIDTH) + "-" + std::to_string(MAX_LOADED_WIDTH),
                           std::to_string(stage.width),
                           std::to_string(MIN_LOADED_WIDTH) + " to " + std::to_string(MAX_LOADED_WIDTH));
        }
        if (!in.byte(stage.time_and_task)) {
            return cut_short(in, stage_name(s), stage_name(s) + "'s time and task");
        }
        // Width 16 needs 128 tile bytes; a width of 128 needs 1024.
        const std::size_t tile_count = stage.width * TILES_PER_COLUMN;
        if (!in.take(tile_count, stage.tiles)) {
            return cut_short(in, stage_name(s),
                             std::to_string(tile_count) + " tile codes of " + stage_name(s) + ", " +
                                 std::to_string(in.left()) + " left");
        }
    }
    // Only the bytes consumed count; padding after the last record is never read.
    project.size = in.at;
    return DecodedProject{project, {}};
}

void apply_project(const ProjectFile& project, Level& level)
{
    // Stages at or beyond the new count keep their widths, times, tasks and tiles.
    level.stage_count = static_cast<std::int16_t>(project.stage_count);
    level.title = std::string(project.title);
    level.author = std::string(project.author);
    // Each copy fills slot s from column 0, width × 8 bytes, in the same column-major order the
    // record uses.
    for (int s = 0; s < project.stage_count; ++s) {
        const StageRecord& from = project.stages[s];
        Stage& stage = level.stages[s];
        stage.width = from.width;
        stage.time = static_cast<std::int16_t>(from.time());
        stage.task = static_cast<std::int16_t>(from.task());
        // Columns beyond the width keep what the grid held before.
        std::copy(from.tiles.begin(), from.tiles.end(), slot_bytes(level, s));
    }
}
