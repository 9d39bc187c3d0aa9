// key_input.cpp -- keys from the console keyboard.
#include "editor/key_input.h"

#include "platform/keyboard.h"
#include "platform/mouse.h"

std::int16_t read_char()
{
    const int code = kbd_getch();
    // The keyboard's closed signal becomes KEYBOARD_CLOSED; every other code is narrowed to the
    // 0..255 key code.
    return code == KBD_CLOSED ? KEYBOARD_CLOSED : static_cast<std::int16_t>(code);
}

std::optional<PcKey> read_key()
{
    const std::int16_t first = read_char();
    if (first == KEYBOARD_CLOSED)
        return std::nullopt;
    // A nonzero first code is a whole ordinary key; a 0 means an extended key whose scan code
    // comes on the next read.
    if (first != 0)
        return ordinary_key(static_cast<PcCode>(first));
    const std::int16_t scan = read_char();
    // If the keyboard closes between the 0 and its scan code, no half key is returned.
    if (scan == KEYBOARD_CLOSED)
        return std::nullopt;
    return extended_key(static_cast<PcCode>(scan));
}

Input read_input()
{
    for (;;) {
        switch (wait_key_or_mouse()) {
        case InputReady::key:
            if (const std::optional<PcKey> key = read_key())
                return {Input::Kind::Key, *key, {}};
            // A key was ready but the keyboard closed while reading it, so the caller sees Closed.
            return {Input::Kind::Closed, NO_KEY, {}};
        case InputReady::mouse:
            if (MouseEvent event{}; mouse_next_event(event))
                return {Input::Kind::Mouse, NO_KEY, event};
            // The mouse was ready but gave no event, so the loop waits again instead of returning
            // an empty input.
            break;
        case InputReady::closed: return {Input::Kind::Closed, NO_KEY, {}};
        }
    }
}
