// editor.h -- the editor's start-up, its loop of key commands, and the farewell.
//
// run_editor() runs them in this order on one Editor (session.h):
//   editor_start_up   -> a StartUpFailure: start_up_failure_line() is printed
//   editor_turn ...   -> until a turn says Quit (Escape) or Closed (no more keys)
//   editor_farewell
// and main() turns what it says into the exit status. Nothing below main()
// ends the program.
#pragma once

#include <string>

#include "editor/commands.h"
#include "editor/session.h"

// init_graphics, then start_session.
StartUpFailure editor_start_up(Editor& editor);

// The start-up after the frame buffer: the font, the tile sheet and the
// picker, the stage defaults. On a failure the display is back in text mode.
StartUpFailure start_session(Editor& editor);

// The line main() prints for a failed start-up, newline included.
std::string start_up_failure_line(StartUpFailure failure);

// The first steps of a turn: picker cursor when it moved, screen, stage
// cursor, flip. editor_turn() starts with it; tests and the headless runner
// call it to see the frame after the last key.
void editor_draw_frame(Editor& editor);

// One turn of the loop: draw the frame, read one key and run its command,
// or one event of the mouse and run its action (mouse_actions.h); then the
// turn's undo step and what the undo bookkeeping has to show.
TurnResult editor_turn(Editor& editor);

// Turns until one does not say Continue; that one's result.
TurnResult editor_loop(Editor& editor);

// Text mode and the farewell lines on standard output.
void editor_farewell();

// The end of a run after its last turn: the recovery copy brought up to
// date (written, or removed), the farewell, and the line that says how to
// get a kept copy back.
void editor_finish(Editor& editor);

// The whole run: start-up, turns until Escape or the keyboard closes, the
// farewell. False when the start-up failed; the line that says why is then
// on standard output.
bool run_editor(Editor& editor);
