// build_command.h -- `skyvane-level build`: what MKLVL.BAT does, natively.
//
// For a level saved as NAME it compresses the stage files with the outside
// compressor, joins NAME.TMP and the compressed data, wraps the result into
// the TI-86 string variable file NAME.86s as `VARPACK NAME.BIN 86 Skyvane
// level file` would, and only then removes the intermediate files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "level/result.h"

// The conversion the batch file asks of VARPACK.
inline constexpr int LEVEL_FILE_TYPE = 86;
inline constexpr std::string_view LEVEL_FILE_WORDS[] = {"Skyvane", "level", "file"};

// Builds one level: the line that says what was made, once NAME.86s is
// written and every intermediate file removed; else the line that says why
// not (Interrupted when the compressor was stopped from the terminal: build
// no more). name is the name the level was saved under, with or
// without a folder in front ("levels/CASTLE") and with or without ".OBJ".
//
// The compressor runs in a scratch folder of its own on copies of the stage
// files NAME.TMP counts, so whatever fails -- a missing input, a compressor
// that fails or leaves no NAME.KZ, a string too long, a NAME.86s that cannot
// be written -- leaves every file of the level's folder as it was. Once
// NAME.86s is complete, the files the batch file deletes go: NAME.0??,
// NAME.TMP, and a NAME.BIN or NAME.KZ left from a run of the batch file.
Result<std::string> build_level(std::string_view name, const std::string& compressor);
