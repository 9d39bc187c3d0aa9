// keyboard.cpp -- turns host keys into the console's code stream.
#include "platform/keyboard.h"

#include "platform/host.h"

namespace {
int pending_scan = -1;  // second half of an extended key
}

int kbd_getch()
{
    if (pending_scan >= 0) {
        const int scan = pending_scan;
        pending_scan = -1;
        return scan;
    }
    const HostKey key = host_wait_key();
    if (key.closed)
        return KBD_CLOSED;
    if (key.ascii != 0)
        return key.ascii;
    pending_scan = key.scan;
    return 0;
}

void kbd_reset() { pending_scan = -1; }
