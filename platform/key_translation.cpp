// key_translation.cpp -- the tables from desktop keys to PC codes. Only the
// keycode numbers come from SDL's headers; nothing here needs the library.
#include "platform/key_translation.h"

#include <SDL_keycode.h>

#include <algorithm>

namespace {

// Keys that produce no text: what they give alone and with Shift, Ctrl, Alt.
struct SpecialKey {
    int keycode;
    PcKey plain, shift, ctrl, alt;
    bool keypad;   // a keypad digit key: navigation only when Num Lock is off
};

constexpr PcKey chr(PcCode ascii) { return ordinary_key(ascii); }
constexpr PcKey ext(PcCode scan) { return extended_key(scan); }

// A function key: its code in each of the four blocks.
constexpr SpecialKey function_key(int keycode, int number)
{
    return {keycode, ext(scan_f(number)), ext(scan_shift_f(number)), ext(scan_ctrl_f(number)),
            ext(scan_alt_f(number)), false};
}
// A cursor key: Shift gives the plain code.
constexpr SpecialKey cursor_key(int keycode, PcCode plain, PcCode ctrl, PcCode alt)
{
    return {keycode, ext(plain), ext(plain), ext(ctrl), ext(alt), false};
}
// A keypad key with Num Lock off: a cursor key without Alt codes.
constexpr SpecialKey keypad_key(int keycode, PcKey plain, PcCode ctrl)
{
    return {keycode, plain, plain, ext(ctrl), NO_KEY, true};
}

// clang-format off
constexpr SpecialKey SPECIAL_KEYS[] = {
    {SDLK_RETURN,    chr(KEY_ENTER),     chr(KEY_ENTER),      chr(KEY_LINE_FEED),      ext(SCAN_ALT_ENTER),        false},
    {SDLK_KP_ENTER,  chr(KEY_ENTER),     chr(KEY_ENTER),      chr(KEY_LINE_FEED),      ext(SCAN_ALT_KEYPAD_ENTER), false},
    {SDLK_BACKSPACE, chr(KEY_BACKSPACE), chr(KEY_BACKSPACE),  chr(KEY_CTRL_BACKSPACE), ext(SCAN_ALT_BACKSPACE),    false},
    {SDLK_TAB,       chr(KEY_TAB),       ext(SCAN_SHIFT_TAB), ext(SCAN_CTRL_TAB),      ext(SCAN_ALT_TAB),          false},
    {SDLK_ESCAPE,    chr(KEY_ESCAPE),    chr(KEY_ESCAPE),     chr(KEY_ESCAPE),         ext(SCAN_ALT_ESCAPE),       false},
    function_key(SDLK_F1, 1),  function_key(SDLK_F2, 2),   function_key(SDLK_F3, 3),   function_key(SDLK_F4, 4),
    function_key(SDLK_F5, 5),  function_key(SDLK_F6, 6),   function_key(SDLK_F7, 7),   function_key(SDLK_F8, 8),
    function_key(SDLK_F9, 9),  function_key(SDLK_F10, 10), function_key(SDLK_F11, 11), function_key(SDLK_F12, 12),
    cursor_key(SDLK_HOME,     SCAN_HOME,      SCAN_CTRL_HOME,      SCAN_ALT_HOME),
    cursor_key(SDLK_UP,       SCAN_UP,        SCAN_CTRL_UP,        SCAN_ALT_UP),
    cursor_key(SDLK_PAGEUP,   SCAN_PAGE_UP,   SCAN_CTRL_PAGE_UP,   SCAN_ALT_PAGE_UP),
    cursor_key(SDLK_LEFT,     SCAN_LEFT,      SCAN_CTRL_LEFT,      SCAN_ALT_LEFT),
    cursor_key(SDLK_RIGHT,    SCAN_RIGHT,     SCAN_CTRL_RIGHT,     SCAN_ALT_RIGHT),
    cursor_key(SDLK_END,      SCAN_END,       SCAN_CTRL_END,       SCAN_ALT_END),
    cursor_key(SDLK_DOWN,     SCAN_DOWN,      SCAN_CTRL_DOWN,      SCAN_ALT_DOWN),
    cursor_key(SDLK_PAGEDOWN, SCAN_PAGE_DOWN, SCAN_CTRL_PAGE_DOWN, SCAN_ALT_PAGE_DOWN),
    cursor_key(SDLK_INSERT,   SCAN_INSERT,    SCAN_CTRL_INSERT,    SCAN_ALT_INSERT),
    cursor_key(SDLK_DELETE,   SCAN_DELETE,    SCAN_CTRL_DELETE,    SCAN_ALT_DELETE),
    keypad_key(SDLK_KP_7,      ext(SCAN_HOME),      SCAN_CTRL_HOME),
    keypad_key(SDLK_KP_8,      ext(SCAN_UP),        SCAN_CTRL_UP),
    keypad_key(SDLK_KP_9,      ext(SCAN_PAGE_UP),   SCAN_CTRL_PAGE_UP),
    keypad_key(SDLK_KP_4,      ext(SCAN_LEFT),      SCAN_CTRL_LEFT),
    keypad_key(SDLK_KP_5,      NO_KEY,              SCAN_CTRL_KEYPAD_5),
    keypad_key(SDLK_KP_6,      ext(SCAN_RIGHT),     SCAN_CTRL_RIGHT),
    keypad_key(SDLK_KP_1,      ext(SCAN_END),       SCAN_CTRL_END),
    keypad_key(SDLK_KP_2,      ext(SCAN_DOWN),      SCAN_CTRL_DOWN),
    keypad_key(SDLK_KP_3,      ext(SCAN_PAGE_DOWN), SCAN_CTRL_PAGE_DOWN),
    keypad_key(SDLK_KP_0,      ext(SCAN_INSERT),    SCAN_CTRL_INSERT),
    keypad_key(SDLK_KP_PERIOD, ext(SCAN_DELETE),    SCAN_CTRL_DELETE),
};
// clang-format on

// A typing key's keycode is its character without Shift; other keys have
// the scan-code bit or lie below Space.
bool is_typing_key(int keycode) { return keycode >= ' ' && (keycode & SDLK_SCANCODE_MASK) == 0; }

}  // namespace

KeyTranslation translate_key(int keycode, unsigned modifiers, bool text_follows)
{
    const bool right_alt = (modifiers & KEYMOD_RIGHT_ALT) != 0;
    const bool ctrl_held = (modifiers & KEYMOD_CTRL) != 0;
    const bool alt = (modifiers & KEYMOD_LEFT_ALT) != 0 || (right_alt && !ctrl_held);
    const bool alt_gr = (right_alt || (modifiers & KEYMOD_ALT_GR) != 0) && !alt;
    const bool ctrl = ctrl_held && !alt_gr;
    const bool shift = (modifiers & KEYMOD_SHIFT) != 0;

    const auto* special = std::find_if(std::begin(SPECIAL_KEYS), std::end(SPECIAL_KEYS),
                                       [keycode](const SpecialKey& k) { return k.keycode == keycode; });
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
    if (!is_typing_key(keycode) || (!alt && !ctrl))
        return {NO_KEY, false};
    // A chord with a key the PC's keyboard did not have gives nothing.
    if (keycode > LAST_PRINTABLE)
        return {NO_KEY, true};
    const char key = static_cast<char>(keycode);
    return {alt ? alt_chord(key) : ctrl_chord(key), true};
}
