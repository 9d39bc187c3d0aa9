// unsaved_work.h -- what keeps a session's work from being lost: the undo
// history, the level as last saved or loaded, the recovery copy, and the
// window title that says whether the level holds unsaved changes.
//
// The loop hands over every turn (note_turn): a command that changed the
// level becomes one undo step, and while the level differs from what was
// last saved or loaded, a recovery copy of it is kept (recovery_writer.h)
// and the title starts with UNSAVED_MARK. Undo and redo (Ctrl+Z, Ctrl+Y) go
// through here too, and so do a successful save and load.
//
// The bookkeeping works on the level and the cursors it is handed and shows
// nothing itself: each call returns a WorkDisplay, what the session has to
// show for it (show_work() in session.h does).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editing.h"
#include "editor/history.h"
#include "editor/recovery_file.h"
#include "editor/recovery_writer.h"

constexpr const char* EDITOR_TITLE = "Skyvane level editor";
constexpr const char* UNSAVED_MARK = "*";
constexpr const char* NAME_SEPARATOR = " - ";

// The window title: "Skyvane level editor", "*Skyvane level editor",
// "CASTLE - Skyvane level editor", "*CASTLE - Skyvane level editor".
std::string window_title(std::string_view level_name, bool unsaved);

struct UnsavedWork {
    // Set before start-up (recovery_commands.h). recovery: keep the
    // session's recovery copy there (none: the session keeps no copy, as in
    // tests). recovered: start with this level, its changes unsaved, which
    // the copy there already holds; recovered_name: the name it went by.
    // recover_command: how the farewell says to get a kept copy back.
    std::optional<RecoveryFile> recovery;
    std::optional<Level> recovered;
    std::string recovered_name;
    std::string recover_command = "editor --recover";

    UndoHistory history{Level{}};
    std::optional<Level> saved;  // as last saved or loaded; none for a recovered level
    std::string level_name;      // the name it was last saved or loaded under
    bool unsaved = false;
    std::unique_ptr<RecoveryWriter> writer;
    std::optional<std::string> copy_failure;  // why no copy can be kept, until told
    bool copy_failure_told = false;
    std::string title;  // as last handed out to be shown
};

// What the bookkeeping asks the session to show.
struct [[nodiscard]] WorkDisplay {
    std::optional<std::string> title;  // the new window title, when it changed
    std::optional<std::string> news;   // a line for the bottom row
    std::string error_line;            // for the error output, newline included; empty for none
};

// Starts the work on level as start-up left it (replaced by the recovered
// level, if any): an empty history, the level as saved, the writer, the
// title. Again after a restart: an earlier writer is finished first.
WorkDisplay begin_work(UnsavedWork& work, Level& level);

// After each turn, with the cursors as the turn found them (before) and
// left them (after). A changed level becomes one undo step (or part of an
// open group).
WorkDisplay note_turn(UnsavedWork& work, const Level& level, const EditorState& before, const EditorState& after);

// Ctrl+Z and Ctrl+Y: the level and the view as before the newest step, or
// after the step undone last. Nothing when there is none.
WorkDisplay undo_step(UnsavedWork& work, Level& level, EditorState& state);
WorkDisplay redo_step(UnsavedWork& work, Level& level, EditorState& state);

// Several turns as one undo step (a drag of the mouse), from the cursors at
// the begin to those at the end.
void begin_step_group(UnsavedWork& work, const EditorState& state);
WorkDisplay end_step_group(UnsavedWork& work, const Level& level, const EditorState& state);

// A successful save or load of level under name: the level is now what a
// project file holds.
WorkDisplay note_saved(UnsavedWork& work, const Level& level, std::string_view name);

// Ends the work: the recovery copy brought up to date at once (written, or
// removed when nothing is unsaved). True when a copy of unsaved changes is
// kept; the farewell then says how to get it back.
bool end_work(UnsavedWork& work);

// The farewell's extra line when a copy is kept, newline included: the
// command that recovers it, with its number on the list of this folder's
// copies unless it is the newest.
std::string recovery_farewell_line(const UnsavedWork& work);

// Once no recovery copy can be kept: a line of news and a line for the
// error output that say why, once; nothing while copies are kept.
WorkDisplay take_copy_failure(UnsavedWork& work);
