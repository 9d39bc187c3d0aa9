// unsaved_work.h -- what keeps a session's work from being lost: the undo
// history, the level as last saved or loaded, the recovery copy, and the
// window title that says whether the level holds unsaved changes.
//
// The loop hands over every turn (note_turn): a command that changed the
// level becomes one undo step, and while the level differs from what was
// last saved or loaded, a recovery copy of it is kept (recovery_writer.h)
// and the title starts with UNSAVED_MARK. Undo and redo (Ctrl+Z, Ctrl+Y) go
// through here too, and so do a successful save and load.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/recovery_file.h"
#include "editor/recovery_writer.h"
#include "editor/history.h"
#include "editor/editing.h"

struct Editor;

constexpr const char* EDITOR_TITLE = "Skyvane level editor";
constexpr const char* UNSAVED_MARK = "*";
constexpr const char* NAME_SEPARATOR = " - ";

// The window title: "Skyvane level editor", "*Skyvane level editor",
// "CASTLE - Skyvane level editor", "*CASTLE - Skyvane level editor".
std::string window_title(std::string_view level_name, bool unsaved);

struct UnsavedWork {
    // Set before start-up. recovery: keep a recovery copy there (none: the
    // session keeps no copy, as in tests). recovered: start with this level,
    // its changes unsaved. recover_command: how the farewell says to get a
    // kept copy back.
    std::optional<RecoveryFile> recovery;
    std::optional<Level> recovered;
    std::string recover_command = "editor --recover";

    UndoHistory history{Level{}};
    std::optional<Level> saved;     // as last saved or loaded; none for a recovered level
    std::string level_name;         // the name it was last saved or loaded under
    bool unsaved = false;
    std::unique_ptr<RecoveryWriter> writer;
    std::optional<std::string> copy_failure;   // why no copy can be kept, until told
    bool copy_failure_told = false;
    std::string title;              // as last given to the host
};

// Starts the session's work on the level start-up left (or the recovered
// one): an empty history, the level as saved, the writer, the title. Again
// after a restart: an earlier writer is finished first.
void begin_work(Editor& editor);

// After each turn, with the cursors as the turn found them. A changed level
// becomes one undo step (or part of an open group).
void note_turn(Editor& editor, const EditorState& before);

// Ctrl+Z and Ctrl+Y: the level and the view as before the newest step, or
// after the step undone last. Nothing when there is none.
void undo_step(Editor& editor);
void redo_step(Editor& editor);

// Several turns as one undo step (a drag of the mouse).
void begin_step_group(Editor& editor);
void end_step_group(Editor& editor);

// A successful save or load under name: the level is now what a project
// file holds.
void note_saved(Editor& editor, std::string_view name);

// Ends the work: the recovery copy brought up to date at once (written, or
// removed when nothing is unsaved). True when a copy of unsaved changes is
// kept; the farewell then says how to get it back.
bool end_work(Editor& editor);

// The farewell's extra line when a copy is kept, newline included.
std::string recovery_farewell_line(const UnsavedWork& work);

// The line of news shown once no recovery copy can be kept, with why; then
// empty. Also said once on the error output.
std::optional<std::string> take_copy_failure(UnsavedWork& work);

// How a program sets its session up to keep a recovery copy of the current
// folder's work; with recover, to start from that copy. go_on false: recover
// found no copy, or a damaged one, and line says so. line also says when a
// copy of an earlier session is there and recover was not asked for (the
// first change replaces it). Lines end with a newline; empty when there is
// nothing to say.
struct RecoverySetUp {
    bool go_on = true;
    std::string line;
};
RecoverySetUp set_up_recovery(UnsavedWork& work, bool recover, const std::string& recover_command);
