// sdl_keys.h -- the window's keys as desktop keys: an SDL keycode (as a
// number) named as key_translation.h names keys. Needs SDL's headers only,
// not the library or a display.
#pragma once

#include "platform/key_translation.h"

// A typing key is its keycode, which SDL makes the character the key types
// without Shift; the keys SDL names become ours, and the rest DESKTOP_OTHER.
DesktopKey desktop_key_from_sdl(int keycode);
