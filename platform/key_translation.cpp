// key_translation.cpp -- the tables from desktop keys to PC codes.
#include "platform/key_translation.h"

#include <algorithm>

namespace {

// Keys that produce no text: what they give alone and with Shift, Ctrl, Alt.
struct SpecialKey {
    DesktopKey key;
    PcKey plain, shift, ctrl, alt;
    bool keypad;  // a keypad digit key: navigation only when Num Lock is off
};

constexpr PcKey chr(PcCode ascii) { return ordinary_key(ascii); }
constexpr PcKey ext(PcCode scan) { return extended_key(scan); }

// A function key: its code in each of the four blocks.
constexpr SpecialKey function_key(int number)
{
    return {desktop_f(number),        ext(scan_f(number)),     ext(scan_shift_f(number)),
            ext(scan_ctrl_f(number)), ext(scan_alt_f(number)), false};
}
// A cursor key: Shift gives the plain code.
constexpr SpecialKey cursor_key(DesktopKey key, PcCode plain, PcCode ctrl, PcCode alt)
{
    return {key, ext(plain), ext(plain), ext(ctrl), ext(alt), false};
}
// A keypad key with Num Lock off: a cursor key without Alt codes.
constexpr SpecialKey keypad_key(DesktopKey key, PcKey plain, PcCode ctrl)
{
    return {key, plain, plain, ext(ctrl), NO_KEY, true};
}

// clang-format off
constexpr SpecialKey SPECIAL_KEYS[] = {
    {DESKTOP_ENTER,        chr(KEY_ENTER),     chr(KEY_ENTER),      chr(KEY_LINE_FEED),      ext(SCAN_ALT_ENTER),        false},
    {DESKTOP_KEYPAD_ENTER, chr(KEY_ENTER),     chr(KEY_ENTER),      chr(KEY_LINE_FEED),      ext(SCAN_ALT_KEYPAD_ENTER), false},
    {DESKTOP_BACKSPACE,    chr(KEY_BACKSPACE), chr(KEY_BACKSPACE),  chr(KEY_CTRL_BACKSPACE), ext(SCAN_ALT_BACKSPACE),    false},
    {DESKTOP_TAB,          chr(KEY_TAB),       ext(SCAN_SHIFT_TAB), ext(SCAN_CTRL_TAB),      ext(SCAN_ALT_TAB),          false},
    {DESKTOP_ESCAPE,       chr(KEY_ESCAPE),    chr(KEY_ESCAPE),     chr(KEY_ESCAPE),         ext(SCAN_ALT_ESCAPE),       false},
    function_key(1), function_key(2), function_key(3),  function_key(4),  function_key(5),  function_key(6),
    function_key(7), function_key(8), function_key(9),  function_key(10), function_key(11), function_key(12),
    cursor_key(DESKTOP_HOME,      SCAN_HOME,      SCAN_CTRL_HOME,      SCAN_ALT_HOME),
    cursor_key(DESKTOP_UP,        SCAN_UP,        SCAN_CTRL_UP,        SCAN_ALT_UP),
    cursor_key(DESKTOP_PAGE_UP,   SCAN_PAGE_UP,   SCAN_CTRL_PAGE_UP,   SCAN_ALT_PAGE_UP),
    cursor_key(DESKTOP_LEFT,      SCAN_LEFT,      SCAN_CTRL_LEFT,      SCAN_ALT_LEFT),
    cursor_key(DESKTOP_RIGHT,     SCAN_RIGHT,     SCAN_CTRL_RIGHT,     SCAN_ALT_RIGHT),
    cursor_key(DESKTOP_END,       SCAN_END,       SCAN_CTRL_END,       SCAN_ALT_END),
    cursor_key(DESKTOP_DOWN,      SCAN_DOWN,      SCAN_CTRL_DOWN,      SCAN_ALT_DOWN),
    cursor_key(DESKTOP_PAGE_DOWN, SCAN_PAGE_DOWN, SCAN_CTRL_PAGE_DOWN, SCAN_ALT_PAGE_DOWN),
    cursor_key(DESKTOP_INSERT,    SCAN_INSERT,    SCAN_CTRL_INSERT,    SCAN_ALT_INSERT),
    cursor_key(DESKTOP_DELETE,    SCAN_DELETE,    SCAN_CTRL_DELETE,    SCAN_ALT_DELETE),
    keypad_key(desktop_keypad(7),     ext(SCAN_HOME),      SCAN_CTRL_HOME),
    keypad_key(desktop_keypad(8),     ext(SCAN_UP),        SCAN_CTRL_UP),
    keypad_key(desktop_keypad(9),     ext(SCAN_PAGE_UP),   SCAN_CTRL_PAGE_UP),
    keypad_key(desktop_keypad(4),     ext(SCAN_LEFT),      SCAN_CTRL_LEFT),
    keypad_key(desktop_keypad(5),     NO_KEY,              SCAN_CTRL_KEYPAD_5),
    keypad_key(desktop_keypad(6),     ext(SCAN_RIGHT),     SCAN_CTRL_RIGHT),
    keypad_key(desktop_keypad(1),     ext(SCAN_END),       SCAN_CTRL_END),
    keypad_key(desktop_keypad(2),     ext(SCAN_DOWN),      SCAN_CTRL_DOWN),
    keypad_key(desktop_keypad(3),     ext(SCAN_PAGE_DOWN), SCAN_CTRL_PAGE_DOWN),
    keypad_key(desktop_keypad(0),     ext(SCAN_INSERT),    SCAN_CTRL_INSERT),
    keypad_key(DESKTOP_KEYPAD_PERIOD, ext(SCAN_DELETE),    SCAN_CTRL_DELETE),
};
// clang-format on

bool is_typing_key(DesktopKey key) { return key >= ' ' && key < DESKTOP_FIRST_NAMED; }

}  // namespace

KeyTranslation translate_key(DesktopKey key, unsigned modifiers, bool text_follows)
{
    const bool right_alt = (modifiers & KEYMOD_RIGHT_ALT) != 0;
    const bool ctrl_held = (modifiers & KEYMOD_CTRL) != 0;
    const bool alt = (modifiers & KEYMOD_LEFT_ALT) != 0 || (right_alt && !ctrl_held);
    const bool alt_gr = (right_alt || (modifiers & KEYMOD_ALT_GR) != 0) && !alt;
    const bool ctrl = ctrl_held && !alt_gr;
    const bool shift = (modifiers & KEYMOD_SHIFT) != 0;

    const auto* special = std::find_if(std::begin(SPECIAL_KEYS), std::end(SPECIAL_KEYS),
                                       [key](const SpecialKey& k) { return k.key == key; });
    if (special != std::end(SPECIAL_KEYS)) {
        if (special->keypad && !ctrl && !alt) {
            // Num Lock on (or Shift with it off) makes the keypad type digits.
            // The desktop knows the lock best: a digit it typed is the answer.
            const bool num_lock = (modifiers & KEYMOD_NUM_LOCK) != 0;
            if (text_follows || num_lock != shift)
                return {NO_KEY, false};
            return {special->plain, true};
        }
        if (alt)
            return {special->alt, true};
        if (ctrl)
            return {special->ctrl, true};
        return {shift ? special->shift : special->plain, true};
    }
    if (!is_typing_key(key) || (!alt && !ctrl))
        return {NO_KEY, false};
    // A chord with a key the PC's keyboard did not have gives nothing.
    if (key > LAST_PRINTABLE)
        return {NO_KEY, true};
    const char typed = static_cast<char>(key);
    return {alt ? alt_chord(typed) : ctrl_chord(typed), true};
}
