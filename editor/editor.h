// editor.h -- start-up, the loop of key commands and the farewell.
#pragma once

#include <cstdint>

// One blocking read of a key code, 0..255; an extended key gives 0, then its
// scan code. When the machine goes away (window closed) the editor says
// farewell and the program ends with status 0, as after Escape.
std::int16_t read_char();

// Runs the command of one key code (after letters and marks were turned into
// Right) on the level model.
void run_command(std::int16_t code);

// The pieces of the entry point, in the order it runs them.
// editor_start_up() may run again after headless_reset() (tests): the frame
// buffer, the font and the tiles are taken once per process and reused.
void editor_start_up();
bool editor_turn();          // one turn of the loop; false after Escape
void editor_farewell();

// The first steps of a turn: picker cursor when it moved, screen, stage
// cursor, flip. editor_turn() starts with it; tests and the headless runner
// call it to see the frame after the last key.
void editor_draw_frame();

// start-up, turns until Escape, farewell. Returns the exit status (0).
int editor_main();
