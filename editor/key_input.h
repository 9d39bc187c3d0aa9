// key_input.h -- reading keys from the console keyboard, and the mouse.
#pragma once

#include <cstdint>
#include <optional>

#include "editor/key_commands.h"
#include "platform/mouse.h"

// read_char()'s answer once no key will ever come again: the window was
// closed, or a key script ran out.
constexpr std::int16_t KEYBOARD_CLOSED = -1;

// One blocking read of a key code, 0..255, without echo; an extended key
// gives 0 on one call and its scan code on the next. The text prompt reads
// its characters with it.
std::int16_t read_char();

// One whole key: an ordinary key's character, or the scan code behind an
// extended key's 0. Empty once the keyboard is closed.
std::optional<PcKey> read_key();

// Whichever comes first, a whole key or an event of the mouse driver.
struct Input {
    enum class Kind : std::uint8_t { Key, Mouse, Closed };
    Kind kind;
    PcKey key;         // Kind::Key
    MouseEvent mouse;  // Kind::Mouse
};
Input read_input();
