// key_translation.h -- a desktop key press as the PC keyboard gave it. A
// host hands over the key pressed, as a DesktopKey whatever reported it (the
// window's SDL keycodes through sdl_keys.h, a browser's key events through
// browser_keys.h), and the modifier keys held; the answer is the PC's code for
// that press, if any. No window, browser or display is needed: the tables are
// plain data.
#pragma once

#include <cstdint>

#include "platform/pc_keys.h"

// A key of the desktop's keyboard. A typing key is the character it types
// without Shift, as a Unicode code point (' ', 'a', '1', 0xE9); the keys that
// type no character have names of their own, above every code point.
enum DesktopKey : std::uint32_t {
    DESKTOP_NO_KEY = 0,
    DESKTOP_FIRST_NAMED = 0x110000,
    DESKTOP_ENTER = DESKTOP_FIRST_NAMED,
    DESKTOP_KEYPAD_ENTER,
    DESKTOP_BACKSPACE,
    DESKTOP_TAB,
    DESKTOP_ESCAPE,
    DESKTOP_F1,  // F1..F12 in a row
    DESKTOP_F12 = DESKTOP_F1 + 11,
    DESKTOP_HOME,
    DESKTOP_UP,
    DESKTOP_PAGE_UP,
    DESKTOP_LEFT,
    DESKTOP_RIGHT,
    DESKTOP_END,
    DESKTOP_DOWN,
    DESKTOP_PAGE_DOWN,
    DESKTOP_INSERT,
    DESKTOP_DELETE,
    DESKTOP_KEYPAD_0,  // the keypad's digits 0..9 in a row
    DESKTOP_KEYPAD_9 = DESKTOP_KEYPAD_0 + 9,
    DESKTOP_KEYPAD_PERIOD,
    DESKTOP_OTHER,  // any other key that types nothing: Shift, Caps Lock, F13, media keys
};

constexpr DesktopKey desktop_f(int number) { return static_cast<DesktopKey>(DESKTOP_F1 + number - 1); }
constexpr DesktopKey desktop_keypad(int digit) { return static_cast<DesktopKey>(DESKTOP_KEYPAD_0 + digit); }

// Modifier keys held during a press.
enum KeyModifier : unsigned {
    KEYMOD_SHIFT = 1U << 0,
    KEYMOD_CTRL = 1U << 1,
    KEYMOD_LEFT_ALT = 1U << 2,
    KEYMOD_RIGHT_ALT = 1U << 3,  // Alt, or AltGr on layouts that have one (with Ctrl)
    KEYMOD_ALT_GR = 1U << 4,     // the desktop's own AltGr (mode switch)
    KEYMOD_NUM_LOCK = 1U << 5,
};

// What a key press gives, apart from text.
struct KeyTranslation {
    PcKey key;  // NO_KEY when the PC gives nothing for the press itself
    // The press is the whole key: text that the desktop sends for it must be
    // dropped. Not handled: a typing key without Ctrl or Alt, or a keypad key
    // typing a digit, is left to the text that follows it.
    bool handled;
};

// key: the desktop's key. modifiers: KeyModifier bits.
// text_follows: the desktop sent text for this very press (queued behind it).
// Alt is the left Alt, or the right one without Ctrl; the right Alt with
// Ctrl, or the desktop's AltGr, is AltGr: it only types, so it gives nothing here.
KeyTranslation translate_key(DesktopKey key, unsigned modifiers, bool text_follows);
