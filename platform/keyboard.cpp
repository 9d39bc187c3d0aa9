// keyboard.cpp -- turns host events into the console's code stream, and hands
// the mouse's events to the mouse driver.
#include "platform/keyboard.h"

#include <optional>

#include "platform/bios.h"
#include "platform/host.h"
#include "platform/mouse.h"

namespace {

int pending_scan = -1;             // second half of an extended key
std::optional<HostEvent> waiting;  // a key that wait_key_or_mouse() found

// The next key from the host; mouse events on the way go to the driver.
std::optional<HostEvent> next_key()
{
    for (;;) {
        const HostEvent event = host_wait_event();
        switch (event.kind) {
        case HostInput::key: return event;
        case HostInput::mouse: mouse_take(event.mouse, false, event.shift_flags); break;
        case HostInput::closed: return std::nullopt;
        }
    }
}

}  // namespace

int kbd_getch()
{
    if (pending_scan >= 0) {
        const int scan = pending_scan;
        pending_scan = -1;
        return scan;
    }
    std::optional<HostEvent> event = waiting;
    waiting.reset();
    if (!event)
        event = next_key();
    if (!event)
        return KBD_CLOSED;
    bios_take_shift_flags(event->shift_flags);
    if (event->key.ascii != 0)
        return event->key.ascii;
    pending_scan = event->key.scan;
    return 0;
}

InputReady wait_key_or_mouse()
{
    if (pending_scan >= 0 || waiting)
        return InputReady::key;
    if (mouse_event_waiting())
        return InputReady::mouse;
    const HostEvent event = host_wait_event();
    switch (event.kind) {
    case HostInput::key: waiting = event; return InputReady::key;
    case HostInput::mouse: mouse_take(event.mouse, true, event.shift_flags); return InputReady::mouse;
    case HostInput::closed: break;
    }
    return InputReady::closed;
}

void kbd_reset()
{
    pending_scan = -1;
    waiting.reset();
    bios_take_shift_flags(0);
}
