// bios.h -- the video BIOS service (software interrupt 0x10), and the
// keyboard service's shift state (software interrupt 0x16). gfx/frame_buffer.cpp
// calls the first to switch modes and to look for a VGA; the editor asks the
// second which modifier keys were held.
#pragma once

#include <cstdint>

#include "platform/host.h"

// Takes AX as the interrupt would and returns AX as it comes back:
//   0x0013  320 x 200 x 256 graphics mode (display memory cleared, default DAC)
//   0x0003  80 x 25 text mode
//           Both come back unchanged, or BIOS_MODE_NOT_SHOWN when the host
//           cannot show the mode (host_video_failure() says why).
//   0x1A00  read display combination: AL comes back 0x1A (a VGA is present)
// Any other function leaves AX unchanged.
std::uint16_t bios_video(std::uint16_t ax);

constexpr std::uint16_t BIOS_MODE_NOT_SHOWN = 0xFFFF;

// The keyboard BIOS service (software interrupt 0x16), function 0x02 (AX
// 0x0200): AL comes back with the shift-state flags (ShiftFlag bits of
// host.h) as of the input the program took last: the key kbd_getch() handed
// over, or the event mouse_next_event() did. Flags held while a queued event
// waits belong to that event, so what the program reads always goes with the
// input it is handling. Any other function leaves AX unchanged.
constexpr std::uint16_t BIOS_READ_SHIFT_FLAGS = 0x0200;
std::uint16_t bios_keyboard(std::uint16_t ax);

// The machine's side: the keyboard and the mouse driver hand over the flags
// of each input as the program takes it.
void bios_take_shift_flags(std::uint8_t flags);
