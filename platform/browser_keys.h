// browser_keys.h -- a browser's key presses as the PC keyboard gave them. The
// page hands over a keydown event's `key` and `code` and the modifier keys
// held; the press goes through the same translation as the window's keys
// (key_translation.h), and text a typing key types alone comes with it, as
// the window's text events do. Pure: no browser is needed to run it.
#pragma once

#include <string_view>

#include "platform/key_translation.h"

// The desktop key of a keydown: a named key from `key` ("F1", "ArrowLeft",
// "Enter" with `code` "NumpadEnter" for the keypad's), a keypad key from
// `code` ("Numpad7", "NumpadDecimal") whatever Num Lock made of it, and a
// typing key as the character it types without Shift: `key` with its letter
// lower case, or, when Shift or a layout changed it beyond ASCII, the
// character of `code`'s place on a US keyboard ("Digit1" -> '1').
DesktopKey desktop_key_from_browser(std::string_view key, std::string_view code, unsigned modifiers);

// What a keydown gives the editor. taken: the press is the editor's and the
// browser must not act on it too (a shortcut, a scroll, Backspace going
// back); false for keys that give the PC nothing, such as Shift alone.
struct BrowserKey {
    PcKey key;  // NO_KEY when the press gives nothing
    bool taken;
};

// modifiers: KeyModifier bits as the event's ctrlKey, shiftKey, altKey and
// getModifierState("AltGraph") and ("NumLock") say; AltGr is KEYMOD_ALT_GR
// alone, even where the browser also reports Ctrl and Alt for it.
BrowserKey translate_browser_key(std::string_view key, std::string_view code, unsigned modifiers);
