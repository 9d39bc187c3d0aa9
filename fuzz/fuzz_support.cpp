// fuzz_support.cpp -- scratch folder and model checks of the editor fuzz targets.
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "editor/editor.h"
#include "platform/host_headless.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Matches the font file and the tile sheet by file name alone, so fuzz_begin_input keeps those two
// assets when it empties the folder.
bool is_asset(const fs::path& path)
{
    const std::string name = path.filename().string();
    return name == FONT_FILE || name == TILE_SHEET_FILE;
}

Editor& start_editor()
{
    // The folder goes when the process ends, however often the target ran.
    static const AssetScratch scratch("fuzz");
    // The headless host is reset before start-up, so the editor starts on a fresh host.
    headless_reset();
    // Static, so the returned reference stays valid for the whole process.
    static Editor editor;
    const StartUpFailure failure = editor_start_up(editor);
    if (failure != StartUpFailure::None) {
        std::fprintf(stderr, "the editor did not start: %s", start_up_failure_line(failure).c_str());
        std::abort();
    }
    return editor;
}

}  // namespace

Editor& fuzz_begin_input()
{
    // The static reference runs start_editor only on the first call; every later call gets the
    // same editor back.
    static Editor& editor = start_editor();
    // Errors are ignored: a folder that cannot be listed, or an entry that cannot be removed, is
    // simply left as it is, and the input still runs.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(fs::current_path(), ignored))
        if (!is_asset(entry.path()))
            fs::remove_all(entry.path(), ignored);
    // Reset after the clean-up, so keys an earlier input left unread never reach this one.
    headless_reset();
    return editor;
}

void fuzz_push_name(const std::string& name)
{
    headless_push_text(name);
    headless_push_key('\r');
}

namespace {

// A selection lies on the grid of the stage shown; a clipboard holds at most a stage.
ModelCheck regions_in_bounds(const Editor& editor)
{
    // A rectangle that clip_to_grid neither rejects nor shrinks already lies wholly on the grid.
    if (const std::optional<Selection>& selection = editor.selection) {
        CellRect grid = selection->rect();
        if (selection->stage != editor.state.current_stage)
            return {false, "the selection is on stage " + std::to_string(selection->stage) + ", not the one shown"};
        if (!clip_to_grid(grid) || grid != selection->rect())
            return {false, "the selection reaches past the grid"};
    }
    const Clipboard& clipboard = editor.clipboard;
    // Each size must lie within the grid, and the two sizes must be zero together: a 0 x 3
    // clipboard is refused.
    if (clipboard.columns < 0 || clipboard.columns > GRID_COLUMNS || clipboard.rows < 0 || clipboard.rows > GRID_ROWS ||
        (clipboard.columns == 0) != (clipboard.rows == 0))
        return {false,
                "the clipboard is " + std::to_string(clipboard.columns) + " x " + std::to_string(clipboard.rows)};
    return {true, ""};
}

}  // namespace

void fuzz_check_bounds(const Editor& editor, const char* when)
{
    // The region checks run only when the model checks pass, so the message names the first
    // failure found.
    ModelCheck check = within_model_bounds(editor.level, editor.state);
    if (check.ok)
        check = regions_in_bounds(editor);
    if (check.ok)
        return;
    std::fprintf(stderr, "model out of bounds %s: %s\n", when, check.why.c_str());
    std::abort();
}

void fuzz_run_turns(Editor& editor, const char* when)
{
    for (std::size_t i = 0; i < FUZZ_CLOSING_ENTERS; ++i)
        headless_push_key('\r');
    // With three input keys, five are queued, and turns run while more than two remain, so no turn
    // starts on a closing Enter.
    while (headless_keys_left() > FUZZ_CLOSING_ENTERS) {
        const TurnResult result = editor_turn(editor);
        fuzz_check_bounds(editor, when);
        if (result == TurnResult::Closed) {
            std::fprintf(stderr, "a command read past the Enters behind the input (%s)\n", when);
            std::abort();
        }
        if (result == TurnResult::Quit)
            break;
    }
}

void fuzz_check_undo_redo(Editor& editor, const Level& start)
{
    // Undone here, outside the loop's turns: the selection, which the loop
    // ends at any change of the level, goes first.
    editor.selection.reset();
    // Copied before undoing, so the redo pass can be compared with it.
    const Level end = editor.level;
    std::size_t undone = 0;
    while (editor.work.history.undo_count() > 0) {
        show_work(editor, undo_step(editor.work, editor.level, editor.state));
        fuzz_check_bounds(editor, "after an undo");
        ++undone;
    }
    if (editor.level != start) {
        std::fprintf(stderr, "undoing all %zu steps did not give back the start level\n", undone);
        std::abort();
    }
    // Redoes exactly as many steps as were undone.
    for (std::size_t i = 0; i < undone; ++i) {
        show_work(editor, redo_step(editor.work, editor.level, editor.state));
        fuzz_check_bounds(editor, "after a redo");
    }
    if (editor.level != end) {
        std::fprintf(stderr, "redoing all %zu steps did not give back the end level\n", undone);
        std::abort();
    }
}
