// unsaved_work.cpp -- the undo history, the recovery copy and the window title.
#include "editor/unsaved_work.h"

#include "editor/recovery_copies.h"

namespace {

// The level's state after anything that may have changed it: whether it
// holds unsaved changes, the recovery copy, the title. At the start of a
// session there is no copy to write or remove: none yet, or the recovered
// one, which holds the level.
enum class CopyHandOver { Always, Never };
WorkDisplay refresh(UnsavedWork& work, const Level& level, CopyHandOver hand_over = CopyHandOver::Always)
{
    work.unsaved = !work.saved || !(level == *work.saved);
    if (work.writer && hand_over == CopyHandOver::Always)
        work.writer->update(level, work.unsaved, work.level_name.empty() ? work.recovered_name : work.level_name);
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
    work.writer = std::make_unique<RecoveryWriter>(*work.recovery, RECOVERY_DELAY, work.recovered.has_value());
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
    return refresh(work, level, CopyHandOver::Never);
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

void begin_step_group(UnsavedWork& work, const EditorState& state) { work.history.begin_group(place_of(state)); }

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
    std::string command = work.recover_command;
    if (work.recovery) {
        const Result<std::vector<RecoveryCopy>> copies =
            list_recovery_copies(work.recovery->folder, work.recovery->working_folder);
        for (std::size_t i = 1; copies && i < copies->size(); ++i)
            if ((*copies)[i].file.copy == work.recovery->copy)
                command += " " + std::to_string(i + 1);
    }
    return "Your unsaved changes are kept: " + command + " brings them back.\n";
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
