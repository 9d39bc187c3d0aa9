// file_commands.cpp -- the editor's side of saving and loading.
#include "editor/file_commands.h"

#include <string>

#include "editor/prompt.h"
#include "editor/screen_layout.h"
#include "level/project_file.h"

namespace {

// The prompt sits at FILE_NAME_PROMPT in its own colour and takes at most MAX_LEVEL_NAME
// characters; an empty optional means the keyboard closed, and both callers then return without
// touching the level or the news.
std::optional<std::string> ask_name()
{
    return prompt_text(FILE_NAME_PROMPT.x, FILE_NAME_PROMPT.y, COLOUR_FILE_NAME_PROMPT, MAX_LEVEL_NAME);
}

// Cut to the row: trailing ", ..." parts go first, then what is left over.
std::string fitted(std::string line)
{
    // Each pass drops the last ", ..." part, so "CASTLE.OBJ: cut short, stage 3, column 9" loses
    // ", column 9", then ", stage 3", until it fits or no comma is left.
    while (static_cast<int>(line.size()) > NEWS_COLUMNS) {
        const std::size_t comma = line.rfind(", ");
        if (comma == std::string::npos)
            break;
        line.resize(comma);
    }
    // A line with no comma left that is still too long is cut hard at NEWS_COLUMNS.
    if (static_cast<int>(line.size()) > NEWS_COLUMNS)
        line.resize(NEWS_COLUMNS);
    return line;
}

}  // namespace

std::string file_news(FileCommand command, std::string_view name, const Result<void>& result)
{
    const std::string level_name(name);
    if (result)
        return fitted((command == FileCommand::Save ? "saved as " : "loaded ") + level_name);
    if (result.error().code == ErrorCode::BadName)
        return fitted(std::string("names are ") + NAME_RULE);
    // A failed save names the file that failed; a load has one file.
    if (command == FileCommand::Save)
        return fitted(result.why());
    // A load names the file it tried, so "CASTLE" with a failure reads "CASTLE" +
    // PROJECT_EXTENSION + ": " followed by the reason.
    return fitted(level_name + PROJECT_EXTENSION + ": " + result.why());
}

Result<void> save_level_named(Editor& editor, std::string_view name)
{
    Result<void> result = save_level_as(editor.level, name);
    // The cursors move only on success, so a failed save leaves the view as it was; note_saved
    // marks this level as the one last saved under name.
    if (result) {
        editor.state.current_stage = 0;
        editor.state.cursor_column = 0;
        editor.state.scroll_column = 0;
        show_work(editor, note_saved(editor.work, editor.level, name));
    }
    return result;
}

Result<void> load_level_named(Editor& editor, std::string_view name)
{
    Result<void> result = load_level_from(name, editor.level);
    // Unlike a save, a load keeps the cursor column and the scroll.
    if (result) {
        editor.state.current_stage = 0;
        show_work(editor, note_saved(editor.work, editor.level, name));
    }
    return result;
}

std::optional<Result<void>> save_level(Editor& editor)
{
    const std::optional<std::string> name = ask_name();
    if (!name)
        return std::nullopt;
    Result<void> result = save_level_named(editor, *name);
    // The news is set for a success and a failure alike, before the result goes back to the
    // caller.
    editor.news = file_news(FileCommand::Save, *name, result);
    return result;
}

std::optional<Result<void>> load_level(Editor& editor)
{
    const std::optional<std::string> name = ask_name();
    if (!name)
        return std::nullopt;
    Result<void> result = load_level_named(editor, *name);
    editor.news = file_news(FileCommand::Load, *name, result);
    return result;
}
