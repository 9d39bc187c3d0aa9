// mouse_probe -- the window host's mouse, seen the way a program sees it:
// opens the 320 x 200 picture in a window titled "Skyvane mouse probe" and
// prints every mouse event the driver gives, one line each:
//   press left 12 34 buttons 1
//   move none 40 50 buttons 1
//   wheel none 40 50 notches -1 buttons 0
// "ready" comes first, once the window is there; Escape or closing the
// window ends it. window_test.py aims the pointer at picture pixels.
#include <cstdio>

#include "platform/bios.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/pc_keys.h"
#include "platform/vga.h"

namespace {

constexpr const char* ACTIONS[] = {"move", "press", "release", "wheel"};

const char* button_name(MouseButton button)
{
    switch (button) {
    case MouseButton::left: return "left";
    case MouseButton::right: return "right";
    case MouseButton::middle: return "middle";
    case MouseButton::none: break;
    }
    return "none";
}

void print_event(const MouseEvent& e)
{
    std::printf("%s %s %d %d", ACTIONS[static_cast<int>(e.action)], button_name(e.button), e.x, e.y);
    if (e.action == MouseAction::wheel)
        std::printf(" notches %d", e.wheel);
    std::printf(" buttons %d\n", e.buttons);
    std::fflush(stdout);
}

}  // namespace

int main()
{
    bios_video(0x0013);
    host_set_title("Skyvane mouse probe");
    // Something to see: stripes of the default colours.
    std::uint8_t* memory = vga_display_memory();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            memory[y * 320 + x] = static_cast<std::uint8_t>(x / 8 + y / 8);
    vga_display_changed();
    mouse_reset();
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        switch (wait_key_or_mouse()) {
        case InputReady::key:
            if (kbd_getch() == KEY_ESCAPE) {
                bios_video(0x0003);
                return 0;
            }
            break;
        case InputReady::mouse: {
            MouseEvent event{};
            while (mouse_next_event(event))
                print_event(event);
            break;
        }
        case InputReady::closed: bios_video(0x0003); return 0;
        }
    }
}
