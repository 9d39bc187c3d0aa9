// keyboard.cpp -- turns host events into the console's code stream, and hands
// the mouse's events to the mouse driver.
#include "platform/keyboard.h"

#include <optional>

#include "platform/host.h"
#include "platform/mouse.h"

namespace {

int pending_scan = -1;           // second half of an extended key
std::optional<PcKey> waiting;    // a key that wait_key_or_mouse() found

// The next key from the host; mouse events on the way go to the driver.
std::optional<PcKey> next_key()
{
    for (;;) {
        const HostEvent event = host_wait_event();
        switch (event.kind) {
        case HostInput::key: return event.key;
        case HostInput::mouse: mouse_take(event.mouse, false); break;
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
    std::optional<PcKey> key = waiting;
    waiting.reset();
    if (!key)
        key = next_key();
    if (!key)
        return KBD_CLOSED;
    if (key->ascii != 0)
        return key->ascii;
    pending_scan = key->scan;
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
    case HostInput::key: waiting = event.key; return InputReady::key;
    case HostInput::mouse: mouse_take(event.mouse, true); return InputReady::mouse;
    case HostInput::closed: break;
    }
    return InputReady::closed;
}

void kbd_reset()
{
    pending_scan = -1;
    waiting.reset();
}
