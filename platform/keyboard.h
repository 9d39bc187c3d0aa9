// keyboard.h -- the console keyboard, as DOS offered it to a program.
// The editor's read_char() is the only caller.
#pragma once

constexpr int KBD_CLOSED = -1;

// One blocking read of a key code, without echo, 0..255. An extended key gives 0
// on one call and its PC scan code on the next. KBD_CLOSED when the machine is
// going away (the window was closed, or a key script ran out).
int kbd_getch();

// Forget a half-read extended key (tests that restart the machine).
void kbd_reset();
