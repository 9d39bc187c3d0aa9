// unsaved_work.cpp -- the undo history, the recovery copy and the window title.
#include "editor/unsaved_work.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "editor/session.h"
#include "platform/host.h"

namespace {

// The level's state after anything that may have changed it: whether it
// holds unsaved changes, the recovery copy, the title. At the start of a
// session with nothing unsaved, a copy of an earlier session is left alone
// until there is something to replace it with.
enum class CopyHandOver { Always, WhenUnsaved };
void refresh(Editor& editor, CopyHandOver hand_over = CopyHandOver::Always)
{
    UnsavedWork& work = editor.work;
    work.unsaved = !work.saved || !(editor.level == *work.saved);
    if (work.writer && (work.unsaved || hand_over == CopyHandOver::Always))
        work.writer->update(editor.level, work.unsaved);
    std::string title = window_title(work.level_name, work.unsaved);
    if (title != work.title) {
        work.title = std::move(title);
        host_set_title(work.title.c_str());
    }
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
void catch_up(Editor& editor)
{
    const StepPlace here = place_of(editor.state);
    if (editor.work.history.record(editor.level, here, here))
        refresh(editor);
}

void start_writer(Editor& editor)
{
    UnsavedWork& work = editor.work;
    if (!work.recovery)
        return;
    if (std::string why = prepare_recovery_folder(*work.recovery); !why.empty()) {
        work.copy_failure = why;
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

void begin_work(Editor& editor)
{
    UnsavedWork& work = editor.work;
    if (work.writer)
        work.writer->finish();
    work.writer.reset();
    if (work.recovered) {
        editor.level = *work.recovered;
        work.saved.reset();
    } else {
        work.saved = editor.level;
    }
    work.history.reset(editor.level);
    work.level_name.clear();
    work.title.clear();
    start_writer(editor);
    refresh(editor, CopyHandOver::WhenUnsaved);
}

void note_turn(Editor& editor, const EditorState& before)
{
    if (editor.work.history.record(editor.level, place_of(before), place_of(editor.state)))
        refresh(editor);
}

void undo_step(Editor& editor)
{
    catch_up(editor);
    if (const std::optional<StepPlace> place = editor.work.history.undo(editor.level)) {
        show_place(editor.state, *place);
        refresh(editor);
    }
}

void redo_step(Editor& editor)
{
    catch_up(editor);
    if (const std::optional<StepPlace> place = editor.work.history.redo(editor.level)) {
        show_place(editor.state, *place);
        refresh(editor);
    }
}

void begin_step_group(Editor& editor)
{
    editor.work.history.begin_group(place_of(editor.state));
}

void end_step_group(Editor& editor)
{
    if (editor.work.history.end_group(editor.level, place_of(editor.state)))
        refresh(editor);
}

void note_saved(Editor& editor, std::string_view name)
{
    editor.work.saved = editor.level;
    editor.work.level_name = name;
    refresh(editor);
}

bool end_work(Editor& editor)
{
    UnsavedWork& work = editor.work;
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

std::optional<std::string> take_copy_failure(UnsavedWork& work)
{
    if (work.copy_failure_told)
        return std::nullopt;
    std::optional<std::string> why = work.copy_failure;
    if (!why && work.writer)
        why = work.writer->take_failure();
    if (!why)
        return std::nullopt;
    work.copy_failure_told = true;
    std::fprintf(stderr, "No recovery copy can be kept in %s: %s\n",
                 work.recovery ? work.recovery->folder.c_str() : "the state folder", why->c_str());
    return "no recovery copy: " + *why;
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
    const RecoveryRead read = read_recovery_copy(file, level);
    switch (read.status) {
    case RecoveryStatus::Loaded:
        work.recovered = std::move(level);
        return {};
    case RecoveryStatus::Missing:
        return {false, "No recovery copy of unsaved changes for " + file.working_folder.string() + ".\n"};
    case RecoveryStatus::Damaged: break;
    }
    return {false, "The recovery copy " + file.copy.string() + " is damaged (" + read.why + "); nothing was loaded.\n"};
}
