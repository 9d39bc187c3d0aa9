// mouse.h -- the mouse driver, as a DOS program had one: reset, where the
// pointer is and which buttons are down, and a queue of what the mouse did.
// The host feeds it; a program waits for a key or a mouse event with
// wait_key_or_mouse() (keyboard.h) and then takes the event from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host.h"

constexpr int MOUSE_BUTTONS = 3;  // left, right, middle
constexpr int MOUSE_MAX_X = 319;  // positions are pixels of mode 0x13
constexpr int MOUSE_MAX_Y = 199;
constexpr int MOUSE_START_X = 160;  // a reset puts the pointer mid-screen
constexpr int MOUSE_START_Y = 100;
constexpr std::size_t MOUSE_QUEUE_SIZE = 32;  // the oldest events go when more wait

// Reset: pointer mid-screen, no button down, empty queue. Says whether a
// mouse is there and how many buttons it has.
struct MouseReset {
    bool present;
    int buttons;
};
MouseReset mouse_reset();

// Where the pointer is and which buttons are down (MouseButton bits), as of
// the last event the host delivered, whether queued or not.
struct MouseState {
    int x;
    int y;
    std::uint8_t buttons;
};
MouseState mouse_state();

// One thing the mouse did, oldest first. buttons: the buttons down after it.
struct MouseEvent {
    MouseAction action;
    MouseButton button;  // press and release: which one
    int x;
    int y;
    int wheel;  // wheel: notches turned, negative up
    std::uint8_t buttons;
};
// Takes the oldest waiting event; false when none waits.
bool mouse_next_event(MouseEvent& event);
bool mouse_event_waiting();

// The machine's side: every mouse event the host delivers comes here, with
// the shift state held when it happened. The state always follows it; queued
// only when the program is waiting for the mouse (keyboard.cpp decides). A
// queued event's shift state reaches the BIOS (bios_keyboard()) when the
// program takes the event.
void mouse_take(const HostMouse& mouse, bool queued, std::uint8_t shift_flags = 0);
