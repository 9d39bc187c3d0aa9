// file_commands.h -- F2 and F3: ask for a name on the bottom line, then save
// or load the session's level through the file library.
#pragma once

#include <optional>
#include <string_view>

#include "editor/session.h"
#include "level/result.h"

// F2: asks for a name and saves the level under it. On success the editor is
// on the first stage, column 0, view at column 0 (the cursor row stays); on
// failure the level and cursors are unchanged. Either way the editor's news
// says what came of it. Empty when the keyboard closed while asking: nothing
// was saved.
std::optional<Result<void>> save_level(Editor& editor);

// F3: asks for a name and loads NAME.OBJ. On success the current stage is 0
// (the cursors stay); on failure nothing changes. The news says which.
// Empty when the keyboard closed while asking.
std::optional<Result<void>> load_level(Editor& editor);

// What F2 and F3 do once the name is typed. A success makes the level the
// one last saved or loaded, under that name (unsaved_work.h).
Result<void> save_level_named(Editor& editor, std::string_view name);
Result<void> load_level_named(Editor& editor, std::string_view name);

// The news after a save or a load under name, in a few plain words that fit
// the bottom row: "saved as CASTLE", "loaded CASTLE", the rule a refused name
// broke, or the file and what went wrong with it ("CASTLE.OBJ: no such
// file", "CASTLE.OBJ: cut short in stage 3"). What is wrong comes last, and
// a line too long loses its trailing ", ..." parts first.
enum class FileCommand { Save, Load };
std::string file_news(FileCommand command, std::string_view name, const Result<void>& result);
