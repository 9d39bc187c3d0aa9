// build_files.h -- the inputs of the level build and the batch file that runs it.
// save_level() calls both after the project file is written.
#pragma once

#include <cstdint>

// The two bytes in front of the level head in NAME.TMP.
constexpr std::uint8_t BUILD_HEADER_PREFIX[2] = {0x04, 0x00};

// NAME.TMP (build header) and NAME.000 upward (one file per stage). 0, or -1
// at the first file that cannot be created or written completely; a file
// that failed half-way is removed, the ones before it stay.
int write_build_inputs(const char* name);

// MKLVL.BAT: compress, join, convert, delete; CR LF line ends. 0 or -1; on
// failure the batch file of an earlier save is left as it was.
int write_build_batch(const char* name);
