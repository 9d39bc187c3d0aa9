// file_commands.cpp -- the editor's side of saving and loading.
#include "editor/file_commands.h"

#include <string>

#include "editor/files/project_file.h"
#include "editor/prompt.h"
#include "editor/screen_layout.h"

namespace {

std::optional<std::string> ask_name()
{
    return prompt_text(FILE_NAME_PROMPT.x, FILE_NAME_PROMPT.y, COLOUR_FILE_NAME_PROMPT, MAX_LEVEL_NAME);
}

}  // namespace

FileResult save_level_named(Editor& editor, std::string_view name)
{
    FileResult result = save_level_as(editor.level, name);
    if (result.ok) {
        editor.state.current_stage = 0;
        editor.state.cursor_column = 0;
        editor.state.scroll_column = 0;
    }
    return result;
}

FileResult load_level_named(Editor& editor, std::string_view name)
{
    FileResult result = load_level_from(name, editor.level);
    if (result.ok)
        editor.state.current_stage = 0;
    return result;
}

std::optional<FileResult> save_level(Editor& editor)
{
    const std::optional<std::string> name = ask_name();
    if (!name)
        return std::nullopt;
    return save_level_named(editor, *name);
}

std::optional<FileResult> load_level(Editor& editor)
{
    const std::optional<std::string> name = ask_name();
    if (!name)
        return std::nullopt;
    return load_level_named(editor, *name);
}
