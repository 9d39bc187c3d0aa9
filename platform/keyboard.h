// keyboard.h -- the console keyboard, as DOS offered it to a program, and
// one wait for whichever comes first, a key or the mouse.
#pragma once

#include <cstdint>

constexpr int KBD_CLOSED = -1;

// One blocking read of a key code, without echo, 0..255. An extended key gives 0
// on one call and its PC scan code on the next. KBD_CLOSED when the machine is
// going away (the window was closed, or a key script ran out).
// A key read looks at keys only: mouse events that arrive meanwhile move the
// mouse driver's pointer and buttons but are not queued, so a click made while
// a program reads keys alone (a text prompt) never acts later. Mouse events
// queued before the read stay queued.
int kbd_getch();

// What wait_key_or_mouse() found first.
enum class InputReady : std::uint8_t {
    key,     // kbd_getch() gives it without waiting (both halves of an extended key)
    mouse,   // mouse_next_event() (mouse.h) gives an event
    closed,  // kbd_getch() gives KBD_CLOSED
};
// Blocks until a key or a mouse event is there, or the machine is going away.
// Takes nothing: the caller reads what it was told about. Input comes in the
// order it happened.
InputReady wait_key_or_mouse();

// Forget a half-read extended key, a key that a wait left for reading and the
// shift state (tests that restart the machine).
void kbd_reset();
