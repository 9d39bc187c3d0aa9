// level_format.h -- the bytes of a level: the project file NAME.OBJ, its level
// head and its stage records, encoded from a Level and decoded from memory.
//
// Pure functions over bytes: no file is opened here. The project file is
//
//   level head     stage count (1 byte), title and 0x00, author and 0x00,
//                  RESERVED_RECORD (11 bytes)
//   stage records  per stage: width W, time + 64 x task (1 byte each), then
//                  8 x W tile codes, column by column, rows 0..7 in each
//
// with no signature, no version and no multi-byte numbers. The build header
// and the stage files of a save carry the same head and records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "level/level.h"

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// Eleven bytes every level head ends with; written as they are, skipped on load.
constexpr std::uint8_t RESERVED_RECORD[11] = {0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x00, 0x00, 0x00};

// Room a loaded title or author has, its 0x00 end included: 99 characters.
constexpr int TEXT_AREA = 100;

// The time-and-task byte: the time in the low 6 bits, the task in the top 2.
constexpr int TIME_BITS = 6;
constexpr std::uint8_t TIME_MASK = 0x3F;

// The widths a loaded stage may have: what the grid can hold, and no less
// than a new stage has.
constexpr int MIN_LOADED_WIDTH = DEFAULT_STAGE_WIDTH;
constexpr int MAX_LOADED_WIDTH = GRID_COLUMNS;

// ---- Encoding -------------------------------------------------------------

// Appends the level head of level to out: stage count, title and its end,
// author and its end (an unset text as an empty one), RESERVED_RECORD.
void write_level_head(Bytes& out, const Level& level);

// Appends stage s's record to out: width, time and task, then the tiles of
// columns 0..width-1 (at most the grid's 128).
void write_stage_record(Bytes& out, const Level& level, int stage);

// The whole project file: the head, then stages 0..stage_count-1.
Bytes encode_project(const Level& level);

// ---- Decoding -------------------------------------------------------------

// One stage record as it lies in the file. tiles views the decoded bytes.
struct StageRecord {
    std::size_t offset = 0;  // where the record starts in the file
    std::uint8_t width = 0;
    std::uint8_t time_and_task = 0;
    ByteSpan tiles;  // 8 x width codes, column by column

    int time() const { return time_and_task & TIME_MASK; }
    int task() const { return time_and_task >> TIME_BITS; }
};

// A sound project file. title, author and the tiles view the decoded bytes,
// which must outlive this value.
struct ProjectFile {
    int stage_count = 0;
    std::string_view title;
    std::string_view author;
    std::array<StageRecord, MAX_STAGES> stages{};  // the first stage_count are used
    std::size_t size = 0;                          // bytes the level takes; anything behind is not looked at
};

// Why bytes are no project file. reason is short and plain, for a status line
// ("cut short in stage 3", "stage count 0, not 1-20"); found and expected say
// more, for tools. Stages are counted from 1 in every text.
struct DecodeError {
    std::size_t offset = 0;  // the byte where the fault lies (the size when cut short)
    std::string reason;
    std::string found;
    std::string expected;
};

// The outcome of decode_project: project when the bytes are sound, else error.
struct DecodedProject {
    std::optional<ProjectFile> project;
    DecodeError error;
};

// Reads a project file from memory, byte by byte, never past bytes' end.
// Refused: a stage count outside 1..MAX_STAGES, a title or author without its
// 0x00 within TEXT_AREA bytes, a width outside MIN_LOADED_WIDTH..
// MAX_LOADED_WIDTH, and bytes that end before the last stage record does.
// Task 3 and every tile code are data, and bytes behind the last record are
// ignored (transfer programs pad files).
DecodedProject decode_project(ByteSpan bytes);

// Puts a decoded project into level as a load does: the stage count, title,
// author, and for stages 0..N-1 their width, time, task and tile columns
// 0..W-1. Everything else keeps its value: later slots and columns beyond a
// loaded width keep their tiles.
void apply_project(const ProjectFile& project, Level& level);
