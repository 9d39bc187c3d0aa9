// fuzz_support.cpp -- scratch folder and model checks of the editor fuzz targets.
#include "fuzz/fuzz_support.h"

#include <filesystem>

#include "editor/editor.h"
#include "editor/level.h"
#include "platform/host_headless.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

bool is_asset(const fs::path& path)
{
    const std::string name = path.filename().string();
    return name == FONT_FILE || name == TILE_SHEET_FILE;
}

void start_editor()
{
    // The folder goes when the process ends, however often the target ran.
    static const AssetScratch scratch("fuzz");
    headless_reset();
    reset_model();
    editor_start_up();
}

}  // namespace

void fuzz_begin_input()
{
    static const bool started = [] {
        start_editor();
        return true;
    }();
    (void)started;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(fs::current_path(), ignored))
        if (!is_asset(entry.path()))
            fs::remove_all(entry.path(), ignored);
    headless_reset();
}

void fuzz_push_name(const std::string& name)
{
    headless_push_text(name);
    headless_push_key('\r');
}

std::string fuzz_model_fault()
{
    const EditorState& s = editor_state;
    if (level.stage_count < 1 || level.stage_count > MAX_STAGES)
        return "stage_count " + std::to_string(level.stage_count);
    if (s.current_stage < 0 || s.current_stage >= MAX_STAGES)
        return "current_stage " + std::to_string(s.current_stage);
    if (s.cursor_column < 0 || s.cursor_column >= GRID_COLUMNS)
        return "cursor_column " + std::to_string(s.cursor_column);
    if (s.cursor_row < 0 || s.cursor_row >= GRID_ROWS)
        return "cursor_row " + std::to_string(s.cursor_row);
    const int in_view = s.cursor_column - s.scroll_column;
    if (in_view < 0 || in_view >= VIEW_COLUMNS)
        return "cursor_column - scroll_column " + std::to_string(in_view);
    for (int stage = 0; stage < MAX_STAGES; ++stage) {
        const int width = level.stages[stage].width;
        if (width < DEFAULT_STAGE_WIDTH || width > GRID_COLUMNS)
            return "width of stage " + std::to_string(stage) + " is " + std::to_string(width);
        const Stage& record = level.stages[stage];
        if (record.time < 0 || record.time > 63 || record.task < 0 || record.task > 3)
            return "time or task of stage " + std::to_string(stage);
    }
    if (s.picker_x < 0 || s.picker_x > 9 || s.picker_y < 0 || s.picker_y > 10)
        return "picker at " + std::to_string(s.picker_x) + ", " + std::to_string(s.picker_y);
    return "";
}
