// host.h -- what a host provides to the emulated machine.
// Exactly one host is linked: the SDL host (host_sdl_*.cpp, a real window) or
// host_headless.cpp (scripted input, virtual clock, captured frames).
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc_keys.h"

// bios_video() calls this after every mode switch: 0x13 shows the picture
// (the SDL host opens its window), 0x03 is text mode (the window goes away).
// False when the host cannot show the mode (no desktop for a window);
// host_video_failure() then holds the line that says why.
bool host_video_mode(int mode);
std::string host_video_failure();

// vga_display_changed() calls this: display memory or the DAC is worth showing.
void host_present();

// The title of the window the picture is shown in (copied; the headless host
// records it). Until a program sets one, the window is "Skyvane level editor".
void host_set_title(const char* title);

// Monotonic microseconds since the host started; drives the retrace bit.
// The headless clock advances a little at every read, so polling loops end.
std::uint64_t host_clock_us();

// ---- Input ----------------------------------------------------------------
// The mouse as the host saw it, the pointer already in the pixels of the
// 320 x 200 picture (x 0..319, y 0..199).
enum class MouseAction : std::uint8_t { move, press, release, wheel };
// The button bits are those of a DOS mouse driver's button state.
enum class MouseButton : std::uint8_t { none = 0, left = 1, right = 2, middle = 4 };
struct HostMouse {
    MouseAction action;
    MouseButton button;  // press and release: which one
    std::int16_t x;
    std::int16_t y;
    std::int16_t wheel;  // wheel: notches turned, negative up as the desktop scrolls
};

// The keys of the keyboard's shift state that were held when an event
// happened, as the BIOS keeps their bits (bios.h, bios_keyboard()). A host
// sets them on every key and mouse event; the program reads them back for
// the event it is handling.
enum ShiftFlag : std::uint8_t {
    SHIFT_FLAG_RIGHT_SHIFT = 0x01,
    SHIFT_FLAG_LEFT_SHIFT = 0x02,
    SHIFT_FLAG_CTRL = 0x04,
    SHIFT_FLAG_ALT = 0x08,
};
constexpr std::uint8_t SHIFT_FLAG_SHIFT = SHIFT_FLAG_RIGHT_SHIFT | SHIFT_FLAG_LEFT_SHIFT;

// One input event, in the order they happened. closed: there is no more input
// ever (the window was closed, or the script ran out), and every later wait
// says so again.
enum class HostInput : std::uint8_t { key, mouse, closed };
struct HostEvent {
    HostInput kind;
    PcKey key;                     // kind key
    HostMouse mouse;               // kind mouse
    std::uint8_t shift_flags = 0;  // ShiftFlag bits held when it happened
};
HostEvent host_wait_event();
