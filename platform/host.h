// host.h -- what a host provides to the emulated machine.
// Exactly one host is linked: host_sdl.cpp (a real window) or
// host_headless.cpp (scripted keys, virtual clock, captured frames).
#pragma once

#include <cstdint>

// bios_video() calls this after every mode switch: 0x13 shows the picture
// (the SDL host opens its window), 0x03 is text mode (the window goes away).
void host_video_mode(int mode);

// vga_display_changed() calls this: display memory or the DAC is worth showing.
void host_present();

// Monotonic microseconds since the host started; drives the retrace bit.
// The headless clock advances a little at every read, so polling loops end.
std::uint64_t host_clock_us();

// One key from the keyboard, blocking. ascii is the character code, or 0 for an
// extended key whose PC scan code is in scan. closed is set when there are no
// more keys ever: the window was closed, or the script ran out.
struct HostKey {
    std::uint8_t ascii;
    std::uint8_t scan;
    bool closed;
};
HostKey host_wait_key();
