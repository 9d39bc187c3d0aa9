// unsaved_work.cpp -- the undo history, the recovery copy and the window title.
#include "editor/unsaved_work.h"

#include <filesystem>
#include <system_error>

namespace {

// The level's state after anything that may have changed it: whether it
// holds unsaved changes, the recovery copy, the title. At the start of a
// session with nothing unsaved, a copy of an earlier session is left alone
// until there is something to replace it with.
enum class CopyHandOver { Always, WhenUnsaved };
WorkDisplay refresh(UnsavedWork& work, const Level& level, CopyHandOver hand_over = CopyHandOver::Always)
{
    work.unsaved = !work.saved || !(level == *work.saved);
    if (work.writer && (work.unsaved || hand_over == CopyHandOver::Always))
        work.writer->update(level, work.unsaved);
    WorkDisplay display;
    std::string title = window_title(work.level_name, work.unsaved);
    if (title != work.title) {
        work.title = title;
        display.title = std::move(title);
    }
    return display;
}

// The view where a step left it or found it. The place was the view's at a
// level the step's undo or redo gives back, so it lies within that level.
void show_place(EditorState& state, const StepPlace& place)
{
    state.current_stage = place.stage;
    state.cursor_column = place.cursor_column;
    state.cursor_row = place.cursor_row;
    state.scroll_column = place.scroll_column;
}

// Changes the history has not seen (made outside the turns) become a step
// of their own, so that undo starts from the level as it is.
WorkDisplay record_unseen_changes(UnsavedWork& work, const Level& level, const EditorState& state)
{
    const StepPlace here = place_of(state);
    if (work.history.record(level, here, here))
        return refresh(work, level);
    return {};
}

// Undo or redo (take: the history's undo or redo). The title shown is the
// one after both the catching up and the step.
template <typename Take>
WorkDisplay take_step(UnsavedWork& work, Level& level, EditorState& state, Take take)
{
    WorkDisplay display = record_unseen_changes(work, level, state);
    if (const std::optional<StepPlace> place = take(work.history, level)) {
        show_place(state, *place);
        WorkDisplay after = refresh(work, level);
        if (after.title)
            display.title = std::move(after.title);
    }
    return display;
}

void start_writer(UnsavedWork& work)
{
    if (!work.recovery)
        return;
    if (const Result<void> prepared = prepare_recovery_folder(*work.recovery); !prepared) {
        work.copy_failure = prepared.why();
        return;
    }
    work.writer = std::make_unique<RecoveryWriter>(*work.recovery);
}

}  // namespace

std::string window_title(std::string_view level_name, bool unsaved)
{
    std::string title = unsaved ? UNSAVED_MARK : "";
    if (!level_name.empty()) {
        title += level_name;
        title += NAME_SEPARATOR;
    }
    return title + EDITOR_TITLE;
}

WorkDisplay begin_work(UnsavedWork& work, Level& level)
{
    if (work.writer)
        work.writer->finish();
    work.writer.reset();
    if (work.recovered) {
        level = *work.recovered;
        work.saved.reset();
    } else {
        work.saved = level;
    }
    work.history.reset(level);
    work.level_name.clear();
    work.title.clear();
    start_writer(work);
    return refresh(work, level, CopyHandOver::WhenUnsaved);
}

WorkDisplay note_turn(UnsavedWork& work, const Level& level, const EditorState& before, const EditorState& after)
{
    if (work.history.record(level, place_of(before), place_of(after)))
        return refresh(work, level);
    return {};
}

WorkDisplay undo_step(UnsavedWork& work, Level& level, EditorState& state)
{
    return take_step(work, level, state, [](UndoHistory& history, Level& l) { return history.undo(l); });
}

WorkDisplay redo_step(UnsavedWork& work, Level& level, EditorState& state)
{
    return take_step(work, level, state, [](UndoHistory& history, Level& l) { return history.redo(l); });
}

void begin_step_group(UnsavedWork& work, const EditorState& state)
{
    work.history.begin_group(place_of(state));
}

WorkDisplay end_step_group(UnsavedWork& work, const Level& level, const EditorState& state)
{
    if (work.history.end_group(level, place_of(state)))
        return refresh(work, level);
    return {};
}

WorkDisplay note_saved(UnsavedWork& work, const Level& level, std::string_view name)
{
    work.saved = level;
    work.level_name = name;
    return refresh(work, level);
}

bool end_work(UnsavedWork& work)
{
    if (!work.writer)
        return false;
    const bool kept = work.writer->finish();
    work.writer.reset();
    return kept;
}

std::string recovery_farewell_line(const UnsavedWork& work)
{
    return "Your unsaved changes are kept: " + work.recover_command + " brings them back.\n";
}

WorkDisplay take_copy_failure(UnsavedWork& work)
{
    if (work.copy_failure_told)
        return {};
    std::optional<std::string> why = work.copy_failure;
    if (!why && work.writer)
        why = work.writer->take_failure();
    if (!why)
        return {};
    work.copy_failure_told = true;
    const std::string folder = work.recovery ? work.recovery->folder.string() : "the state folder";
    return {.title = std::nullopt,
            .news = "no recovery copy: " + *why,
            .error_line = "No recovery copy can be kept in " + folder + ": " + *why + "\n"};
}

RecoverySetUp set_up_recovery(UnsavedWork& work, bool recover, const std::string& recover_command)
{
    work.recover_command = recover_command;
    work.recovery = recovery_file_here();
    if (!work.recovery) {
        work.copy_failure = "no home folder to keep it in";
        if (recover)
            return {false, "No recovery copy: there is no home folder to keep one in.\n"};
        return {};
    }
    const RecoveryFile& file = *work.recovery;
    if (!recover) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file.copy, error))
            return {};
        return {true, "A recovery copy of unsaved changes is kept for this folder: " + recover_command +
                          " brings them back (a change replaces it).\n"};
    }
    Level level;
    const Result<void> read = read_recovery_copy(file, level);
    if (read) {
        work.recovered = std::move(level);
        return {};
    }
    if (read.error().code == ErrorCode::NotFound)
        return {false, "No recovery copy of unsaved changes for " + file.working_folder.string() + ".\n"};
    return {false, "The recovery copy " + file.copy.string() + " is damaged (" + read.why() + "); nothing was loaded.\n"};
}
