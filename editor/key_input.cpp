// key_input.cpp -- keys from the console keyboard.
#include "editor/key_input.h"

#include "platform/keyboard.h"

std::int16_t read_char()
{
    const int code = kbd_getch();
    return code == KBD_CLOSED ? KEYBOARD_CLOSED : static_cast<std::int16_t>(code);
}

std::optional<PcKey> read_key()
{
    const std::int16_t first = read_char();
    if (first == KEYBOARD_CLOSED)
        return std::nullopt;
    if (first != 0)
        return ordinary_key(static_cast<PcCode>(first));
    const std::int16_t scan = read_char();
    if (scan == KEYBOARD_CLOSED)
        return std::nullopt;
    return extended_key(static_cast<PcCode>(scan));
}
