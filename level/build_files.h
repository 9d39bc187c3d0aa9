// build_files.h -- the inputs of the level build and the batch file that runs it.
//
// A save leaves, beside NAME.OBJ:
//   NAME.TMP            BUILD_HEADER_PREFIX, then the level head
//   NAME.000 .. .019    one stage record each
//   MKLVL.BAT           compress, join, convert, delete (CR LF line ends)
// Each file is written whole through write_file_safely, one after the other,
// and the folder synced once they are; the first that fails stops the rest. Files written before it stay, the
// failed one is not left half-written, and a file of that name from an
// earlier save stays as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "level/level_format.h"
#include "level/safe_file.h"

// The two bytes in front of the level head in NAME.TMP.
constexpr std::uint8_t BUILD_HEADER_PREFIX[2] = {0x04, 0x00};

constexpr const char* BUILD_HEADER_EXTENSION = ".TMP";
constexpr const char* BUILD_BATCH_PATH = "MKLVL.BAT";

// NAME.TMP's bytes: BUILD_HEADER_PREFIX and the level head.
Bytes encode_build_header(const Level& level);

// The stage file of stage s: "NAME.0" and s in two digits (NAME.000 .. NAME.019).
std::string stage_file_name(std::string_view name, int stage);

// MKLVL.BAT for name: seven lines, each ending in CR LF whatever system writes it.
std::string build_batch_text(std::string_view name);

// NAME.TMP, then NAME.000 upward for stages 0..stage_count-1. On failure why
// names the file: "L.003: No space left on device".
Result<void> write_build_inputs(const Level& level, std::string_view name);

// MKLVL.BAT; on failure the batch file of an earlier save is left as it was.
Result<void> write_build_batch(std::string_view name);
