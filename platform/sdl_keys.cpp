// sdl_keys.cpp -- SDL's keycodes beside the desktop keys they stand for.
#include "platform/sdl_keys.h"

#include <SDL_keycode.h>
#include <algorithm>

namespace {

// One row of the table: an SDL keycode, held as a plain int, beside the desktop key it becomes.
struct SdlKey {
    int keycode;
    DesktopKey key;
};

// clang-format off
constexpr SdlKey SDL_NAMED_KEYS[] = {
    {SDLK_RETURN, DESKTOP_ENTER},       {SDLK_KP_ENTER, DESKTOP_KEYPAD_ENTER}, {SDLK_BACKSPACE, DESKTOP_BACKSPACE},
    {SDLK_TAB, DESKTOP_TAB},            {SDLK_ESCAPE, DESKTOP_ESCAPE},
    {SDLK_F1, desktop_f(1)},   {SDLK_F2, desktop_f(2)},   {SDLK_F3, desktop_f(3)},   {SDLK_F4, desktop_f(4)},
    {SDLK_F5, desktop_f(5)},   {SDLK_F6, desktop_f(6)},   {SDLK_F7, desktop_f(7)},   {SDLK_F8, desktop_f(8)},
    {SDLK_F9, desktop_f(9)},   {SDLK_F10, desktop_f(10)}, {SDLK_F11, desktop_f(11)}, {SDLK_F12, desktop_f(12)},
    {SDLK_HOME, DESKTOP_HOME},          {SDLK_UP, DESKTOP_UP},                 {SDLK_PAGEUP, DESKTOP_PAGE_UP},
    {SDLK_LEFT, DESKTOP_LEFT},          {SDLK_RIGHT, DESKTOP_RIGHT},           {SDLK_END, DESKTOP_END},
    {SDLK_DOWN, DESKTOP_DOWN},          {SDLK_PAGEDOWN, DESKTOP_PAGE_DOWN},    {SDLK_INSERT, DESKTOP_INSERT},
    {SDLK_DELETE, DESKTOP_DELETE},
    {SDLK_KP_0, desktop_keypad(0)}, {SDLK_KP_1, desktop_keypad(1)}, {SDLK_KP_2, desktop_keypad(2)},
    {SDLK_KP_3, desktop_keypad(3)}, {SDLK_KP_4, desktop_keypad(4)}, {SDLK_KP_5, desktop_keypad(5)},
    {SDLK_KP_6, desktop_keypad(6)}, {SDLK_KP_7, desktop_keypad(7)}, {SDLK_KP_8, desktop_keypad(8)},
    {SDLK_KP_9, desktop_keypad(9)}, {SDLK_KP_PERIOD, DESKTOP_KEYPAD_PERIOD},
};
// clang-format on

// Keycodes of typing keys lie at Space and above and have no scan-code bit.
constexpr int LAST_CODE_POINT = 0x10FFFF;

}  // namespace

DesktopKey desktop_key_from_sdl(int keycode)
{
    // The named table is searched first, so Enter, the keypad and the function keys get their own
    // keys before the character rule below is tried.
    const auto* named = std::find_if(std::begin(SDL_NAMED_KEYS), std::end(SDL_NAMED_KEYS),
                                     [keycode](const SdlKey& k) { return k.keycode == keycode; });
    if (named != std::end(SDL_NAMED_KEYS))
        return named->key;
    // Any other keycode from Space up to the last Unicode code point that lacks SDL's scan-code
    // bit is a character, and its number is used unchanged as the desktop key: 'a' (97) gives
    // desktop key 97.
    if (keycode >= ' ' && keycode <= LAST_CODE_POINT && (keycode & SDLK_SCANCODE_MASK) == 0)
        return static_cast<DesktopKey>(keycode);
    // Keycodes below Space that the table does not name, or that carry the scan-code bit, become
    // DESKTOP_OTHER; only 0 becomes DESKTOP_NO_KEY.
    return keycode == 0 ? DESKTOP_NO_KEY : DESKTOP_OTHER;
}
