// file_commands.h -- F2 and F3: ask for a name on the bottom line, then save
// or load the editor's level through the file library.
#pragma once

#include <string_view>

#include "editor/files/safe_file.h"

// Where and how the name is asked for: the bottom line, colour 13, at most
// eight characters.
constexpr int NAME_PROMPT_X = 0;
constexpr int NAME_PROMPT_Y = 190;
constexpr int NAME_PROMPT_COLOUR = 13;
constexpr int NAME_PROMPT_LENGTH = 8;

// F2: asks for a name and saves the level under it. 0 on success, and the
// editor is on the first stage, column 0, view at column 0 (the cursor row
// stays); -1 when the name is refused or a file cannot be written, and the
// level and cursors are unchanged.
int save_level();

// F3: asks for a name and loads NAME.OBJ. 0 on success, and the current stage
// is 0 (the cursors stay); -1 with nothing changed otherwise.
int load_level();

// What F2 and F3 do once the name is typed, with what happened.
FileResult save_level_named(std::string_view name);
FileResult load_level_named(std::string_view name);
