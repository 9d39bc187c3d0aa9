// commands.h -- what each key command does to the session: the one place a
// new command goes (its key goes into the table of key_commands.h).
//
// The loop (editor.h) runs the command of every key through run_command();
// the mouse actions (mouse_actions.h) run the commands a click stands for.
// A command changes the level and the cursors; the loop then makes what it
// changed one undo step.
#pragma once

#include "editor/key_commands.h"
#include "editor/session.h"

// What a turn, or the command it ran, came to.
enum class TurnResult {
    Continue,  // draw the next frame and read the next key
    Quit,      // Escape (or a key that shares its code)
    Closed,    // the keyboard closed: the window went, or a key script ran out, maybe inside a prompt
};

// Runs one command on the session. Commands that ask for text say Closed
// when the keyboard closed while they asked. A mouse stroke under way is
// the caller's to end first where the command needs it (editor_turn).
TurnResult run_command(Editor& editor, Command command);
