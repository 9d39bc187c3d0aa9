// Desktop key presses as the PC keyboard gave them: every named PC key from
// the chord a person presses for it, the keypad with and without Num Lock,
// typing keys with Ctrl and Alt, AltGr, and keys the PC did not have. Needs
// no window: only SDL's keycode numbers, named as desktop keys first.
#include <SDL_keycode.h>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "platform/key_translation.h"
#include "platform/sdl_keys.h"

bool operator==(const KeyTranslation& a, const KeyTranslation& b) { return a.key == b.key && a.handled == b.handled; }

std::ostream& operator<<(std::ostream& out, const KeyTranslation& t)
{
    return out << (t.key.ascii != 0 ? "ch " : "ext ") << int(t.key.ascii != 0 ? t.key.ascii : t.key.scan)
               << (t.handled ? " handled" : " left to text");
}

namespace {

// A press of the window's key with SDL keycode keycode.
KeyTranslation translate_sdl(int keycode, unsigned modifiers, bool text_follows)
{
    return translate_key(desktop_key_from_sdl(keycode), modifiers, text_follows);
}

constexpr unsigned SHIFT = KEYMOD_SHIFT;
constexpr unsigned CTRL = KEYMOD_CTRL;
constexpr unsigned ALT = KEYMOD_LEFT_ALT;
constexpr unsigned RIGHT_ALT = KEYMOD_RIGHT_ALT;
constexpr unsigned ALT_GR = KEYMOD_ALT_GR;
constexpr unsigned NUM_LOCK = KEYMOD_NUM_LOCK;

constexpr KeyTranslation handled(PcKey key) { return {key, true}; }
constexpr KeyTranslation ch(PcCode ascii) { return {ordinary_key(ascii), true}; }
constexpr KeyTranslation ext(PcCode scan) { return {extended_key(scan), true}; }
constexpr KeyTranslation TO_TEXT{NO_KEY, false};   // the text that follows types it
constexpr KeyTranslation SWALLOWED{NO_KEY, true};  // nothing, and its text dropped

// The desktop key of each key name used in NAMED_PC_KEYS.
struct BaseKey {
    std::string_view name;
    int keycode;
};
const BaseKey BASE_KEYS[] = {
    {"Backspace", SDLK_BACKSPACE},
    {"Tab", SDLK_TAB},
    {"Enter", SDLK_RETURN},
    {"Esc", SDLK_ESCAPE},
    {"Space", SDLK_SPACE},
    {"F1", SDLK_F1},
    {"F2", SDLK_F2},
    {"F3", SDLK_F3},
    {"F4", SDLK_F4},
    {"F5", SDLK_F5},
    {"F6", SDLK_F6},
    {"F7", SDLK_F7},
    {"F8", SDLK_F8},
    {"F9", SDLK_F9},
    {"F10", SDLK_F10},
    {"F11", SDLK_F11},
    {"F12", SDLK_F12},
    {"Home", SDLK_HOME},
    {"Up", SDLK_UP},
    {"PgUp", SDLK_PAGEUP},
    {"Left", SDLK_LEFT},
    {"Right", SDLK_RIGHT},
    {"End", SDLK_END},
    {"Down", SDLK_DOWN},
    {"PgDn", SDLK_PAGEDOWN},
    {"Ins", SDLK_INSERT},
    {"Del", SDLK_DELETE},
    {"Keypad5", SDLK_KP_5},
    {"KeypadEnter", SDLK_KP_ENTER},
};

// "Ctrl+Left" into Ctrl held and the Left key; a single character is its typing key.
bool chord_of(std::string_view name, unsigned& modifiers, int& keycode)
{
    struct Modifier {
        std::string_view prefix;
        unsigned bit;
    };
    modifiers = 0;
    for (const Modifier& m : {Modifier{"Shift+", SHIFT}, Modifier{"Ctrl+", CTRL}, Modifier{"Alt+", ALT}})
        if (name.size() > m.prefix.size() && name.substr(0, m.prefix.size()) == m.prefix) {
            modifiers |= m.bit;
            name.remove_prefix(m.prefix.size());
        }
    if (name.size() == 1) {
        keycode = name[0];
        return true;
    }
    for (const BaseKey& base : BASE_KEYS)
        if (base.name == name) {
            keycode = base.keycode;
            return true;
        }
    return false;
}

TEST(KeyTranslation, EveryNamedPcKeyComesFromItsChord)
{
    for (const NamedPcKey& named : NAMED_PC_KEYS) {
        SCOPED_TRACE(named.name);
        unsigned modifiers = 0;
        int keycode = 0;
        ASSERT_TRUE(chord_of(named.name, modifiers, keycode));
        const KeyTranslation got = translate_sdl(keycode, modifiers, false);
        // Space is a typing key: its text says it.
        EXPECT_EQ(got, named.name == "Space" ? TO_TEXT : handled(pc_key(named)));
        // The right Alt without Ctrl is Alt too.
        if ((modifiers & ALT) != 0) {
            EXPECT_EQ(translate_sdl(keycode, (modifiers & ~ALT) | RIGHT_ALT, false), got);
        }
    }
}

TEST(KeyTranslation, ShiftLeavesCursorKeysAndEnterAsTheyAre)
{
    for (const std::string_view name : {"Enter", "Backspace", "Esc", "Home", "Up", "PgUp", "Left", "Right", "End",
                                        "Down", "PgDn", "Ins", "Del", "KeypadEnter"}) {
        SCOPED_TRACE(name);
        unsigned modifiers = 0;
        int keycode = 0;
        ASSERT_TRUE(chord_of(name, modifiers, keycode));
        EXPECT_EQ(translate_sdl(keycode, SHIFT, false), translate_sdl(keycode, 0, false));
    }
    EXPECT_EQ(translate_sdl(SDLK_ESCAPE, CTRL, false), ch(KEY_ESCAPE));
    // Ctrl with Alt is Alt.
    EXPECT_EQ(translate_sdl(SDLK_LEFT, CTRL | ALT, false), ext(SCAN_ALT_LEFT));
    EXPECT_EQ(translate_sdl(SDLK_F5, SHIFT | CTRL, false), ext(scan_ctrl_f(5)));
}

TEST(KeyTranslation, KeypadMovesWithNumLockOffAndTypesDigitsWithItOn)
{
    struct Keypad {
        int keycode;
        PcKey moves;  // Num Lock off
        PcCode ctrl;
    };
    const Keypad keypad[] = {
        {SDLK_KP_7, extended_key(SCAN_HOME), SCAN_CTRL_HOME},
        {SDLK_KP_8, extended_key(SCAN_UP), SCAN_CTRL_UP},
        {SDLK_KP_9, extended_key(SCAN_PAGE_UP), SCAN_CTRL_PAGE_UP},
        {SDLK_KP_4, extended_key(SCAN_LEFT), SCAN_CTRL_LEFT},
        {SDLK_KP_5, NO_KEY, SCAN_CTRL_KEYPAD_5},
        {SDLK_KP_6, extended_key(SCAN_RIGHT), SCAN_CTRL_RIGHT},
        {SDLK_KP_1, extended_key(SCAN_END), SCAN_CTRL_END},
        {SDLK_KP_2, extended_key(SCAN_DOWN), SCAN_CTRL_DOWN},
        {SDLK_KP_3, extended_key(SCAN_PAGE_DOWN), SCAN_CTRL_PAGE_DOWN},
        {SDLK_KP_0, extended_key(SCAN_INSERT), SCAN_CTRL_INSERT},
        {SDLK_KP_PERIOD, extended_key(SCAN_DELETE), SCAN_CTRL_DELETE},
    };
    for (const Keypad& k : keypad) {
        SCOPED_TRACE(k.keycode);
        // Num Lock off: the cursor keys; Shift makes it type, as Num Lock on does.
        EXPECT_EQ(translate_sdl(k.keycode, 0, false), handled(k.moves));
        EXPECT_EQ(translate_sdl(k.keycode, SHIFT, false), TO_TEXT);
        EXPECT_EQ(translate_sdl(k.keycode, NUM_LOCK, false), TO_TEXT);
        EXPECT_EQ(translate_sdl(k.keycode, NUM_LOCK | SHIFT, false), handled(k.moves));
        // A digit the desktop typed is the answer, whatever the lock says.
        EXPECT_EQ(translate_sdl(k.keycode, 0, true), TO_TEXT);
        EXPECT_EQ(translate_sdl(k.keycode, NUM_LOCK | SHIFT, true), TO_TEXT);
        // Ctrl gives its own codes with the lock either way; Alt gives nothing.
        EXPECT_EQ(translate_sdl(k.keycode, CTRL, false), ext(k.ctrl));
        EXPECT_EQ(translate_sdl(k.keycode, CTRL | NUM_LOCK, true), ext(k.ctrl));
        EXPECT_EQ(translate_sdl(k.keycode, ALT, false), SWALLOWED);
        EXPECT_EQ(translate_sdl(k.keycode, ALT | NUM_LOCK, true), SWALLOWED);
    }
}

TEST(KeyTranslation, TypingKeysAreTextAloneAndCodesWithCtrlOrAlt)
{
    // Ctrl with a letter: the control characters 1..26, either shift.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(translate_sdl(letter, 0, true), TO_TEXT);
        EXPECT_EQ(translate_sdl(letter, SHIFT, true), TO_TEXT);
        EXPECT_EQ(translate_sdl(letter, CTRL, true), ch(static_cast<PcCode>(letter - 'a' + 1)));
        EXPECT_EQ(translate_sdl(letter, CTRL | SHIFT, false), ch(static_cast<PcCode>(letter - 'a' + 1)));
    }
    // Alt with a typing key: the scan code of its place, row by row of the
    // keyboard; the top row has codes of its own from 0x78.
    struct Row {
        std::string_view keys;
        PcCode first_scan;
    };
    for (const Row& row :
         {Row{"qwertyuiop[]", 0x10}, Row{"asdfghjkl;'`", 0x1E}, Row{"\\zxcvbnm,./", 0x2B}, Row{"1234567890-=", 0x78}}) {
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            SCOPED_TRACE(row.keys[i]);
            const auto scan = static_cast<PcCode>(row.first_scan + i);
            EXPECT_EQ(translate_sdl(row.keys[i], ALT, true), ext(scan));
            EXPECT_EQ(translate_sdl(row.keys[i], ALT | SHIFT, false), ext(scan));
            EXPECT_EQ(translate_sdl(row.keys[i], 0, true), TO_TEXT);
        }
    }
    struct Case {
        int keycode;
        unsigned modifiers;
        KeyTranslation result;
    };
    const Case cases[] = {
        {'[', CTRL, ch(27)},    {'\\', CTRL, ch(28)},   {']', CTRL, ch(29)},
        {'6', CTRL, ch(30)},    {'-', CTRL, ch(31)},    {'2', CTRL, ext(0x03)},  // NUL
        {' ', CTRL, ch(' ')},   {' ', ALT, ch(' ')},    {' ', 0, TO_TEXT},
        {'1', CTRL, SWALLOWED}, {';', CTRL, SWALLOWED}, {'/', CTRL, SWALLOWED},  // no control character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << char(c.keycode) << " modifiers " << c.modifiers);
        EXPECT_EQ(translate_sdl(c.keycode, c.modifiers, true), c.result);
    }
}

TEST(KeyTranslation, AltGrOnlyTypes)
{
    // AltGr is the desktop's own modifier, or the right Alt with Ctrl (as some
    // desktops send it): typing keys are left to their text, other keys act
    // as without it.
    for (const unsigned alt_gr : {ALT_GR, RIGHT_ALT | CTRL, ALT_GR | CTRL}) {
        SCOPED_TRACE(alt_gr);
        EXPECT_EQ(translate_sdl('q', alt_gr, true), TO_TEXT);  // @ on a German keyboard
        EXPECT_EQ(translate_sdl('2', alt_gr, true), TO_TEXT);
        EXPECT_EQ(translate_sdl(SDLK_F1, alt_gr, false), ext(SCAN_F1));
        EXPECT_EQ(translate_sdl(SDLK_LEFT, alt_gr, false), ext(SCAN_LEFT));
        EXPECT_EQ(translate_sdl(SDLK_LEFT, alt_gr | SHIFT, false), ext(SCAN_LEFT));
    }
    // The left Alt with AltGr held is still Alt.
    EXPECT_EQ(translate_sdl('d', ALT | ALT_GR, false), ext(0x20));
}

TEST(KeyTranslation, KeysThePcDidNotHaveGiveNothing)
{
    for (const int keycode : {int(SDLK_PRINTSCREEN), int(SDLK_LGUI), int(SDLK_CAPSLOCK), int(SDLK_LSHIFT),
                              int(SDLK_APPLICATION), int(SDLK_F13), int(SDLK_KP_PLUS), int(SDLK_AUDIOPLAY), 0}) {
        SCOPED_TRACE(keycode);
        EXPECT_EQ(translate_sdl(keycode, 0, false), TO_TEXT);
        EXPECT_EQ(translate_sdl(keycode, CTRL, false), TO_TEXT);
        EXPECT_EQ(translate_sdl(keycode, ALT, true), TO_TEXT);
    }
    // A typing key of a layout beyond ASCII: its text (dropped later) alone,
    // nothing with Ctrl or Alt. 0x161 must not pass for 'a' (0x61).
    for (const int keycode : {0xE9, 0x161, 0x3B1}) {
        SCOPED_TRACE(keycode);
        EXPECT_EQ(translate_sdl(keycode, 0, true), TO_TEXT);
        EXPECT_EQ(translate_sdl(keycode, ALT, true), SWALLOWED);
        EXPECT_EQ(translate_sdl(keycode, CTRL, true), SWALLOWED);
    }
}

}  // namespace
