// browser_keys.cpp -- a browser's key names beside the desktop keys they stand for.
#include "platform/browser_keys.h"

#include <algorithm>
#include <optional>

namespace {

// One entry of a lookup table: the browser's string, matched exactly and with case, and the
// desktop key it stands for; both `key` names and keypad `code`s use it.
struct NamedBrowserKey {
    std::string_view name;  // the event's `key`
    DesktopKey key;
};

// clang-format off
constexpr NamedBrowserKey BROWSER_NAMED_KEYS[] = {
    {"Enter", DESKTOP_ENTER},   {"Backspace", DESKTOP_BACKSPACE}, {"Tab", DESKTOP_TAB}, {"Escape", DESKTOP_ESCAPE},
    {"F1", desktop_f(1)},   {"F2", desktop_f(2)},   {"F3", desktop_f(3)},   {"F4", desktop_f(4)},
    {"F5", desktop_f(5)},   {"F6", desktop_f(6)},   {"F7", desktop_f(7)},   {"F8", desktop_f(8)},
    {"F9", desktop_f(9)},   {"F10", desktop_f(10)}, {"F11", desktop_f(11)}, {"F12", desktop_f(12)},
    {"Home", DESKTOP_HOME}, {"ArrowUp", DESKTOP_UP},     {"PageUp", DESKTOP_PAGE_UP},     {"ArrowLeft", DESKTOP_LEFT},
    {"ArrowRight", DESKTOP_RIGHT}, {"End", DESKTOP_END}, {"ArrowDown", DESKTOP_DOWN}, {"PageDown", DESKTOP_PAGE_DOWN},
    {"Insert", DESKTOP_INSERT}, {"Delete", DESKTOP_DELETE},
};

// The keypad by its place, whatever Num Lock makes it type or name.
constexpr NamedBrowserKey BROWSER_KEYPAD_CODES[] = {
    {"Numpad0", desktop_keypad(0)}, {"Numpad1", desktop_keypad(1)}, {"Numpad2", desktop_keypad(2)},
    {"Numpad3", desktop_keypad(3)}, {"Numpad4", desktop_keypad(4)}, {"Numpad5", desktop_keypad(5)},
    {"Numpad6", desktop_keypad(6)}, {"Numpad7", desktop_keypad(7)}, {"Numpad8", desktop_keypad(8)},
    {"Numpad9", desktop_keypad(9)}, {"NumpadDecimal", DESKTOP_KEYPAD_PERIOD}, {"NumpadEnter", DESKTOP_KEYPAD_ENTER},
};

// Typing keys by their place: what a US keyboard types there without Shift.
struct PlaceKey {
    std::string_view code;
    char typed;
};
// Searched only after the KeyA..KeyZ and Digit0..Digit9 patterns fail; Backslash and IntlBackslash
// both give '\\'.
constexpr PlaceKey PLACE_KEYS[] = {
    {"Minus", '-'}, {"Equal", '='}, {"BracketLeft", '['}, {"BracketRight", ']'}, {"Backslash", '\\'},
    {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'}, {"Comma", ','}, {"Period", '.'}, {"Slash", '/'},
    {"Space", ' '}, {"IntlBackslash", '\\'},
};
// clang-format on

constexpr std::string_view LETTER_CODE = "Key";   // KeyA..KeyZ
// Both prefixes match only with exactly one character after them, so "Digit10" or "KeyAB" falls
// through to PLACE_KEYS.
constexpr std::string_view DIGIT_CODE = "Digit";  // Digit0..Digit9

// Linear search in table order; nullopt when no entry matches.
template <std::size_t N>
std::optional<DesktopKey> find_name(const NamedBrowserKey (&table)[N], std::string_view name)
{
    const auto* found =
        std::find_if(std::begin(table), std::end(table), [name](const NamedBrowserKey& k) { return k.name == name; });
    if (found == std::end(table))
        return std::nullopt;
    return found->key;
}

// The one character a `key` of one UTF-8 code point stands for.
std::optional<char32_t> single_character(std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    // The lead byte alone sets the expected length: 0xF0 and up four bytes, 0xE0 three, 0xC0 two,
    // below 0x80 one; a lead of 0x80..0xBF gives nothing.
    const auto lead = static_cast<unsigned char>(key[0]);
    std::size_t length = 1;
    char32_t value = lead;
    if (lead >= 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0x80) {
        return std::nullopt;
    }
    // The key must be exactly one code point, so "Shift" (lead 'S', length 1, five bytes) gives
    // nothing. "é" is C3 A9: value 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    if (key.size() != length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i)
        value = value << 6 | (static_cast<unsigned char>(key[i]) & 0x3F);
    return value;
}

// What a US keyboard types at code's place without Shift.
std::optional<char> place_character(std::string_view code)
{
    // "KeyQ" gives 'q': the place's letter, lower case.
    if (code.size() == LETTER_CODE.size() + 1 && code.starts_with(LETTER_CODE) && code.back() >= 'A' &&
        code.back() <= 'Z')
        return static_cast<char>(code.back() - 'A' + 'a');
    if (code.size() == DIGIT_CODE.size() + 1 && code.starts_with(DIGIT_CODE) && code.back() >= '0' &&
        code.back() <= '9')
        return code.back();
    const auto* found = std::find_if(std::begin(PLACE_KEYS), std::end(PLACE_KEYS),
                                     [code](const PlaceKey& k) { return k.code == code; });
    if (found == std::end(PLACE_KEYS))
        return std::nullopt;
    return found->typed;
}

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Ctrl or either Alt; Shift and KEYMOD_ALT_GR are left out, so shifted and AltGr text still counts
// as typed.
constexpr unsigned CHORD_MODIFIERS = KEYMOD_CTRL | KEYMOD_LEFT_ALT | KEYMOD_RIGHT_ALT;

}  // namespace

DesktopKey desktop_key_from_browser(std::string_view key, std::string_view code, unsigned modifiers)
{
    // The keypad comes first, by `code`, so "Numpad7" is keypad 7 whether Num Lock made `key` "7"
    // or "Home"; checking `key` first would turn it into DESKTOP_HOME.
    if (const std::optional<DesktopKey> keypad = find_name(BROWSER_KEYPAD_CODES, code))
        return *keypad;
    if (const std::optional<DesktopKey> named = find_name(BROWSER_NAMED_KEYS, key))
        return *named;
    const std::optional<char32_t> typed = single_character(key);
    if (!typed)
        return DESKTOP_OTHER;
    // Setting bit 0x20 folds case: 'A' 0x41 becomes 'a' 0x61, whatever Shift or Caps Lock did.
    if (is_ascii_letter(*typed))
        return static_cast<DesktopKey>(*typed | 0x20);  // lower case
    // When Shift or the layout changed the character, the US place wins: Shift+1 gives key "!" and
    // code "Digit1", hence '1'.
    const bool changed = (modifiers & KEYMOD_SHIFT) != 0 || *typed > LAST_PRINTABLE;
    if (const std::optional<char> place = place_character(code); changed && place)
        return static_cast<DesktopKey>(*place);
    // A control character with no known place stands for no desktop key.
    if (*typed < ' ')
        return DESKTOP_OTHER;
    // Unshifted ASCII keeps its own character: '-' stays '-'.
    return static_cast<DesktopKey>(*typed);
}

BrowserKey translate_browser_key(std::string_view key, std::string_view code, unsigned modifiers)
{
    const DesktopKey desktop = desktop_key_from_browser(key, code, modifiers);
    const std::optional<char32_t> typed = single_character(key);
    // A key names its character when it types one: alone, with Shift or AltGr.
    const bool text_follows = typed && *typed >= ' ' && (modifiers & CHORD_MODIFIERS) == 0;
    // The translation is asked first; any key it gives, or a press it swallows, is taken.
    const KeyTranslation press = translate_key(desktop, modifiers, text_follows);
    if (press.key != NO_KEY || press.handled)
        return {press.key, true};
    // Nothing to type and nothing translated, as with Shift alone: the browser keeps the press.
    if (!text_follows)
        return {NO_KEY, false};
    // Printable ASCII only: the PC's code page has no way to say the rest.
    if (*typed > LAST_PRINTABLE)
        return {NO_KEY, true};
    // Shift+1 typing '!' reaches here as the ordinary key of '!'.
    return {ordinary_key(static_cast<PcCode>(*typed)), true};
}
