// project_file.h -- saving a level under a name, and loading it back.
//
// A save writes NAME.OBJ, then the build inputs and MKLVL.BAT (build_files.h);
// a load reads NAME.OBJ once and decodes it from memory (level_format.h).
// Neither asks for anything nor touches the editor's cursors: that is for the
// commands that call them.
#pragma once

#include <string_view>

#include "level/level_format.h"
#include "level/safe_file.h"

constexpr const char* PROJECT_EXTENSION = ".OBJ";

// Level names are 1 to 8 letters, digits, '_' and '-': what MKLVL.BAT carries
// unquoted and what a calculator variable's name can hold.
constexpr int MAX_LEVEL_NAME = 8;
bool is_safe_level_name(std::string_view name);

// Why a name was refused, for a status line.
constexpr const char* NAME_RULE = "1-8 letters, digits, _ or -";

// Writes NAME.OBJ, NAME.TMP, NAME.000 upward and MKLVL.BAT, stopping at the
// first file that fails (its name and the system's error text are the why;
// see build_files.h for what stays on disk). A refused name writes nothing
// (BadName, why NAME_RULE).
Result<void> save_level_as(const Level& level, std::string_view name);

// Reads NAME.OBJ into level as decode_project and apply_project say. On
// failure level is untouched and the error is read_whole_file's, BadName
// with the name rule, or BadData with what is wrong with the bytes ("cut
// short in stage 3", "stage 3 width 200, not 16-128").
Result<void> load_level_from(std::string_view name, Level& level);
