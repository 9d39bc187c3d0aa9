// file_commands.cpp -- the editor's side of saving and loading.
#include "editor/file_commands.h"

#include <string>

#include "editor/files/project_file.h"
#include "editor/level.h"
#include "editor/screen.h"

namespace {

std::string ask_name() {
    return prompt_text(NAME_PROMPT_X, NAME_PROMPT_Y, NAME_PROMPT_COLOUR, NAME_PROMPT_LENGTH);
}

}  // namespace

FileResult save_level_named(std::string_view name) {
    FileResult result = save_level_as(level, name);
    if (result.ok) {
        editor_state.current_stage = 0;
        editor_state.cursor_column = 0;
        editor_state.scroll_column = 0;
    }
    return result;
}

FileResult load_level_named(std::string_view name) {
    FileResult result = load_level_from(name, level);
    if (result.ok) editor_state.current_stage = 0;
    return result;
}

int save_level() {
    return save_level_named(ask_name()).ok ? 0 : -1;
}

int load_level() {
    return load_level_named(ask_name()).ok ? 0 : -1;
}
