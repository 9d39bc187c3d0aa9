// fuzz_support.h -- what the editor's fuzz targets share: a scratch folder
// with the editor's assets, and a started editor on the headless host.
#pragma once

#include <cstddef>
#include <string>

#include "editor/session.h"

// Called first for every input. The first call makes a fresh folder under
// the system's temporary folder, copies STD.FNT and TILS.PCX into it, makes
// it the current folder and starts an editor session up on the headless
// host. Every call then removes the files an earlier input saved there and
// empties the keyboard. The session, one for the whole process; its level
// and cursors are the caller's to set.
Editor& fuzz_begin_input();

// Queues the keys of a typed name and Enter, for prompt_text.
void fuzz_push_name(const std::string& name);

// Ends the process with the message when the level or the cursors are out
// of the model's bounds (within_model_bounds), a selection is off the grid or
// off the stage shown, or the clipboard holds more than a stage.
void fuzz_check_bounds(const Editor& editor, const char* when);

// Enters queued behind an input's keys: enough to finish the two prompts of
// F1 or to close the help page.
constexpr std::size_t FUZZ_CLOSING_ENTERS = 2;

// Queues FUZZ_CLOSING_ENTERS Enters behind the input's keys and events, then
// runs turns while more than those are left, checking the model's bounds
// after each (when: "after a key"). A turn that reads into the Enters, so
// that the keyboard closes, ends the process with a message; Escape ends the
// turns.
void fuzz_run_turns(Editor& editor, const char* when);

// After the input: undoing every step of the history must give back start,
// and redoing them all the level as the input left it, the model within its
// bounds at every step. Ends the process with a message when not.
void fuzz_check_undo_redo(Editor& editor, const Level& start);
