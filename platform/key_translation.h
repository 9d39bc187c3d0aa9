// key_translation.h -- a desktop key press as the PC keyboard gave it. The
// window host hands over the desktop's key (an SDL keycode, as a number) and
// the modifier keys held; the answer is the PC's code for that press, if any.
// No window or display is needed: the tables are plain data.
#pragma once

#include "platform/pc_keys.h"

// Modifier keys held during a press.
enum KeyModifier : unsigned {
    KEYMOD_SHIFT = 1U << 0,
    KEYMOD_CTRL = 1U << 1,
    KEYMOD_LEFT_ALT = 1U << 2,
    KEYMOD_RIGHT_ALT = 1U << 3,   // Alt, or AltGr on layouts that have one (with Ctrl)
    KEYMOD_ALT_GR = 1U << 4,      // the desktop's own AltGr (mode switch)
    KEYMOD_NUM_LOCK = 1U << 5,
};

// What a key press gives, apart from text.
struct KeyTranslation {
    PcKey key;      // NO_KEY when the PC gives nothing for the press itself
    // The press is the whole key: text that the desktop sends for it must be
    // dropped. Not handled: a typing key without Ctrl or Alt, or a keypad key
    // typing a digit, is left to the text that follows it.
    bool handled;
};

// keycode: the desktop's key (an SDL keycode). modifiers: KeyModifier bits.
// text_follows: the desktop sent text for this very press (queued behind it).
// Alt is the left Alt, or the right one without Ctrl; the right Alt with
// Ctrl, or the desktop's AltGr, is AltGr: it only types, so it gives nothing here.
KeyTranslation translate_key(int keycode, unsigned modifiers, bool text_follows);
