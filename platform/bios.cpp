// bios.cpp -- the three video BIOS functions the graphics library uses, and
// the keyboard's shift state.
#include "platform/bios.h"

#include "platform/host.h"
#include "platform/vga.h"

namespace {

constexpr std::uint16_t FUNCTION_MASK = 0xFF00;

std::uint8_t shift_flags = 0;  // the BIOS data area's shift-state byte

}  // namespace

std::uint16_t bios_video(std::uint16_t ax)
{
    switch (ax) {
    case 0x0013:
    case 0x0003: vga_set_mode(ax); return host_video_mode(ax) ? ax : BIOS_MODE_NOT_SHOWN;
    case 0x1A00: return 0x001A;  // function supported: a VGA is here
    default: return ax;
    }
}

std::uint16_t bios_keyboard(std::uint16_t ax)
{
    if ((ax & FUNCTION_MASK) == BIOS_READ_SHIFT_FLAGS)
        return static_cast<std::uint16_t>((ax & FUNCTION_MASK) | shift_flags);
    return ax;
}

void bios_take_shift_flags(std::uint8_t flags) { shift_flags = flags; }
