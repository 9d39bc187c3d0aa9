// file_commands.h -- F2 and F3: ask for a name on the bottom line, then save
// or load the session's level through the file library.
#pragma once

#include <optional>
#include <string_view>

#include "editor/files/safe_file.h"
#include "editor/session.h"

// F2: asks for a name and saves the level under it. On success the editor is
// on the first stage, column 0, view at column 0 (the cursor row stays); on
// failure the level and cursors are unchanged. Empty when the keyboard
// closed while asking: nothing was saved.
std::optional<FileResult> save_level(Editor& editor);

// F3: asks for a name and loads NAME.OBJ. On success the current stage is 0
// (the cursors stay); on failure nothing changes. Empty when the keyboard
// closed while asking.
std::optional<FileResult> load_level(Editor& editor);

// What F2 and F3 do once the name is typed.
FileResult save_level_named(Editor& editor, std::string_view name);
FileResult load_level_named(Editor& editor, std::string_view name);
