// A browser's key presses as the PC keyboard gave them, through the window's
// translation: every named PC key from the keydown a browser sends for its
// chord, typing keys as text alone and as codes with Ctrl or Alt whatever
// Shift or the layout made of `key`, the keypad by its place, AltGr, and
// what the browser keeps for itself. No browser needed: `key` and `code` are
// the strings a keydown event carries.
#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "platform/browser_keys.h"

bool operator==(const BrowserKey& a, const BrowserKey& b) { return a.key == b.key && a.taken == b.taken; }

std::ostream& operator<<(std::ostream& out, const BrowserKey& k)
{
    return out << (k.key.ascii != 0 ? "ch " : "ext ") << int(k.key.ascii != 0 ? k.key.ascii : k.key.scan)
               << (k.taken ? " taken" : " left to the browser");
}

namespace {

constexpr unsigned SHIFT = KEYMOD_SHIFT;
constexpr unsigned CTRL = KEYMOD_CTRL;
constexpr unsigned ALT = KEYMOD_LEFT_ALT;
constexpr unsigned ALT_GR = KEYMOD_ALT_GR;
constexpr unsigned NUM_LOCK = KEYMOD_NUM_LOCK;

constexpr BrowserKey ch(PcCode ascii) { return {ordinary_key(ascii), true}; }
constexpr BrowserKey ext(PcCode scan) { return {extended_key(scan), true}; }
constexpr BrowserKey TAKEN_FOR_NOTHING{NO_KEY, true};
constexpr BrowserKey BROWSERS{NO_KEY, false};

// The keydown of each key name used in NAMED_PC_KEYS: its `key` and `code`.
struct BrowserKeyDown {
    std::string_view name;
    std::string_view key;
    std::string_view code;
};
const BrowserKeyDown BASE_KEYS[] = {
    {"Backspace", "Backspace", "Backspace"},
    {"Tab", "Tab", "Tab"},
    {"Enter", "Enter", "Enter"},
    {"Esc", "Escape", "Escape"},
    {"Space", " ", "Space"},
    {"F1", "F1", "F1"},
    {"F2", "F2", "F2"},
    {"F3", "F3", "F3"},
    {"F4", "F4", "F4"},
    {"F5", "F5", "F5"},
    {"F6", "F6", "F6"},
    {"F7", "F7", "F7"},
    {"F8", "F8", "F8"},
    {"F9", "F9", "F9"},
    {"F10", "F10", "F10"},
    {"F11", "F11", "F11"},
    {"F12", "F12", "F12"},
    {"Home", "Home", "Home"},
    {"Up", "ArrowUp", "ArrowUp"},
    {"PgUp", "PageUp", "PageUp"},
    {"Left", "ArrowLeft", "ArrowLeft"},
    {"Right", "ArrowRight", "ArrowRight"},
    {"End", "End", "End"},
    {"Down", "ArrowDown", "ArrowDown"},
    {"PgDn", "PageDown", "PageDown"},
    {"Ins", "Insert", "Insert"},
    {"Del", "Delete", "Delete"},
    {"Keypad5", "Clear", "Numpad5"},
    {"KeypadEnter", "Enter", "NumpadEnter"},
    {"1", "1", "Digit1"},
    {"2", "2", "Digit2"},
    {"3", "3", "Digit3"},
    {"4", "4", "Digit4"},
    {"5", "5", "Digit5"},
    {"6", "6", "Digit6"},
    {"7", "7", "Digit7"},
    {"8", "8", "Digit8"},
    {"9", "9", "Digit9"},
    {"0", "0", "Digit0"},
    {"-", "-", "Minus"},
    {"=", "=", "Equal"},
};

struct Chord {
    unsigned modifiers = 0;
    BrowserKeyDown down;
};

bool chord_of(std::string_view name, Chord& chord)
{
    struct Modifier {
        std::string_view prefix;
        unsigned bit;
    };
    for (const Modifier& m : {Modifier{"Shift+", SHIFT}, Modifier{"Ctrl+", CTRL}, Modifier{"Alt+", ALT}})
        if (name.size() > m.prefix.size() && name.substr(0, m.prefix.size()) == m.prefix) {
            chord.modifiers |= m.bit;
            name.remove_prefix(m.prefix.size());
        }
    for (const BrowserKeyDown& base : BASE_KEYS)
        if (base.name == name) {
            chord.down = base;
            return true;
        }
    return false;
}

BrowserKey press(const BrowserKeyDown& down, unsigned modifiers)
{
    return translate_browser_key(down.key, down.code, modifiers);
}

TEST(BrowserKeys, EveryNamedPcKeyComesFromItsChord)
{
    for (const NamedPcKey& named : NAMED_PC_KEYS) {
        SCOPED_TRACE(named.name);
        Chord chord;
        ASSERT_TRUE(chord_of(named.name, chord));
        EXPECT_EQ(press(chord.down, chord.modifiers), BrowserKey({pc_key(named), true}));
    }
}

TEST(BrowserKeys, TypingKeysTypeAloneAndGiveCodesWithCtrlOrAlt)
{
    struct Case {
        std::string_view key;
        std::string_view code;
        unsigned modifiers;
        BrowserKey result;
    };
    const Case cases[] = {
        // Alone or with Shift: the character typed.
        {"a", "KeyA", 0, ch('a')},
        {"A", "KeyA", SHIFT, ch('A')},
        {"+", "Equal", SHIFT, ch('+')},
        {"!", "Digit1", SHIFT, ch('!')},
        {"7", "Digit7", 0, ch('7')},
        {".", "Period", 0, ch('.')},
        // Ctrl and Alt: the chord of the key's own character, either case.
        {"z", "KeyZ", CTRL, ch(KEY_CTRL_Z)},
        {"Z", "KeyZ", CTRL | SHIFT, ch(KEY_CTRL_Z)},
        {"y", "KeyY", CTRL, ch(KEY_CTRL_Y)},
        {"b", "KeyB", ALT, ext(0x30)},
        {"B", "KeyB", ALT | SHIFT, ext(0x30)},
        // Shift changed `key`: the place tells the key (Ctrl+Shift+6, Alt+Shift+1).
        {"^", "Digit6", CTRL | SHIFT, ch(KEY_CTRL_6)},
        {"!", "Digit1", ALT | SHIFT, ext(SCAN_ALT_1)},
        // A layout's own letters: AZERTY's A key is at Q's place and still Ctrl+A.
        {"a", "KeyQ", CTRL, ch(ctrl_key('a'))},
        {"q", "KeyA", ALT, ext(0x10)},
        // Option on a Mac types a character beyond ASCII: the place tells the key.
        {"\xC3\xA5", "KeyA", ALT, ext(0x1E)},
        // Characters the PC's code page cannot say: taken, nothing typed.
        {"\xC3\xA9", "Digit2", 0, TAKEN_FOR_NOTHING},
        {"\xE2\x82\xAC", "KeyE", ALT_GR, TAKEN_FOR_NOTHING},
        // AltGr only types: '@' on a German keyboard.
        {"@", "KeyQ", ALT_GR, ch('@')},
        {"{", "Digit7", ALT_GR | SHIFT, ch('{')},
        {"F1", "F1", ALT_GR, ext(SCAN_F1)},
        // Ctrl with a key that has no control character: taken, nothing given.
        {"1", "Digit1", CTRL, TAKEN_FOR_NOTHING},
        {"/", "Slash", CTRL, TAKEN_FOR_NOTHING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.code << " modifiers " << c.modifiers);
        EXPECT_EQ(translate_browser_key(c.key, c.code, c.modifiers), c.result);
    }
}

TEST(BrowserKeys, KeypadByItsPlaceWithNumLockEitherWay)
{
    struct Keypad {
        std::string_view code;
        std::string_view moving_key;  // `key` with Num Lock off
        std::string_view digit;       // with it on
        PcKey moves;
        PcCode ctrl;
    };
    const Keypad keypad[] = {
        {"Numpad7", "Home", "7", extended_key(SCAN_HOME), SCAN_CTRL_HOME},
        {"Numpad8", "ArrowUp", "8", extended_key(SCAN_UP), SCAN_CTRL_UP},
        {"Numpad4", "ArrowLeft", "4", extended_key(SCAN_LEFT), SCAN_CTRL_LEFT},
        {"Numpad3", "PageDown", "3", extended_key(SCAN_PAGE_DOWN), SCAN_CTRL_PAGE_DOWN},
        {"Numpad0", "Insert", "0", extended_key(SCAN_INSERT), SCAN_CTRL_INSERT},
        {"NumpadDecimal", "Delete", ".", extended_key(SCAN_DELETE), SCAN_CTRL_DELETE},
    };
    for (const Keypad& k : keypad) {
        SCOPED_TRACE(k.code);
        EXPECT_EQ(translate_browser_key(k.moving_key, k.code, 0), BrowserKey({k.moves, true}));
        EXPECT_EQ(translate_browser_key(k.digit, k.code, NUM_LOCK), ch(static_cast<PcCode>(k.digit[0])));
        EXPECT_EQ(translate_browser_key(k.digit, k.code, NUM_LOCK | CTRL), ext(k.ctrl));
        EXPECT_EQ(translate_browser_key(k.moving_key, k.code, CTRL), ext(k.ctrl));
        EXPECT_EQ(translate_browser_key(k.moving_key, k.code, ALT), TAKEN_FOR_NOTHING);
    }
}

TEST(BrowserKeys, KeysThePcDidNotHaveStayTheBrowsers)
{
    const BrowserKeyDown others[] = {
        {"", "Shift", "ShiftLeft"},
        {"", "Control", "ControlLeft"},
        {"", "Alt", "AltLeft"},
        {"", "AltGraph", "AltRight"},
        {"", "CapsLock", "CapsLock"},
        {"", "F13", "F13"},
        {"", "Meta", "MetaLeft"},
        {"", "Dead", "BracketLeft"},
        {"", "Unidentified", ""},
        {"", "PrintScreen", "PrintScreen"},
        {"", "MediaPlayPause", "MediaPlayPause"},
    };
    for (const BrowserKeyDown& other : others) {
        SCOPED_TRACE(other.key);
        EXPECT_EQ(desktop_key_from_browser(other.key, other.code, 0), DESKTOP_OTHER);
        for (const unsigned modifiers : {0U, SHIFT, CTRL, ALT})
            EXPECT_EQ(press(other, modifiers), BROWSERS);
    }
}

}  // namespace
