// bios.cpp -- the three video BIOS functions the graphics library uses.
#include "platform/bios.h"

#include "platform/host.h"
#include "platform/vga.h"

std::uint16_t bios_video(std::uint16_t ax)
{
    switch (ax) {
    case 0x0013:
    case 0x0003:
        vga_set_mode(ax);
        return host_video_mode(ax) ? ax : BIOS_MODE_NOT_SHOWN;
    case 0x1A00:
        return 0x001A;  // function supported: a VGA is here
    default:
        return ax;
    }
}
