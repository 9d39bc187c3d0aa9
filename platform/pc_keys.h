// pc_keys.h -- the key codes of a PC keyboard, as its BIOS hands them over.
//
// An ordinary key is read as its character code. An extended key is read as
// 0 and then its scan code. The two are separate spaces of numbers that
// overlap: 0x4D is both 'M' and Right. This header names both; the window
// host, the key scripts and the editor take their codes from here only.
#pragma once

#include <cstdint>
#include <string_view>

using PcCode = std::uint8_t;

// ---- Ordinary keys: character codes --------------------------------------
// Printable keys (32..126) are their own character: ' ', 'a', '+'.
constexpr PcCode KEY_BACKSPACE = 8;
constexpr PcCode KEY_TAB = 9;
constexpr PcCode KEY_LINE_FEED = 10;  // Ctrl+Enter
constexpr PcCode KEY_ENTER = 13;
constexpr PcCode KEY_ESCAPE = 27;
constexpr PcCode KEY_SPACE = 32;
constexpr PcCode KEY_CTRL_BACKSPACE = 127;
constexpr PcCode FIRST_PRINTABLE = 32;
constexpr PcCode LAST_PRINTABLE = 126;

// Ctrl with a letter gives the control characters 1..26.
constexpr PcCode ctrl_key(char lower_letter) { return static_cast<PcCode>(lower_letter - 'a' + 1); }
constexpr PcCode KEY_CTRL_Y = ctrl_key('y');
constexpr PcCode KEY_CTRL_Z = ctrl_key('z');
// Ctrl with [ \ ] 6 - gives the rest of the control characters.
constexpr PcCode KEY_CTRL_LEFT_BRACKET = 27;
constexpr PcCode KEY_CTRL_BACKSLASH = 28;
constexpr PcCode KEY_CTRL_RIGHT_BRACKET = 29;
constexpr PcCode KEY_CTRL_6 = 30;
constexpr PcCode KEY_CTRL_MINUS = 31;

// ---- Extended keys: scan codes (read after a 0) ---------------------------
constexpr PcCode SCAN_ALT_ESCAPE = 0x01;
constexpr PcCode SCAN_CTRL_2 = 0x03;  // Ctrl+2: the NUL character
constexpr PcCode SCAN_ALT_BACKSPACE = 0x0E;
constexpr PcCode SCAN_SHIFT_TAB = 0x0F;
constexpr PcCode SCAN_ALT_ENTER = 0x1C;
constexpr PcCode SCAN_F1 = 0x3B;  // F1..F10: 0x3B..0x44
constexpr PcCode SCAN_F2 = 0x3C;
constexpr PcCode SCAN_F3 = 0x3D;
constexpr PcCode SCAN_F4 = 0x3E;
constexpr PcCode SCAN_F5 = 0x3F;
constexpr PcCode SCAN_F6 = 0x40;
constexpr PcCode SCAN_F7 = 0x41;
constexpr PcCode SCAN_F8 = 0x42;
constexpr PcCode SCAN_F9 = 0x43;
constexpr PcCode SCAN_F10 = 0x44;
constexpr PcCode SCAN_HOME = 0x47;
constexpr PcCode SCAN_UP = 0x48;
constexpr PcCode SCAN_PAGE_UP = 0x49;
constexpr PcCode SCAN_LEFT = 0x4B;
constexpr PcCode SCAN_RIGHT = 0x4D;
constexpr PcCode SCAN_END = 0x4F;
constexpr PcCode SCAN_DOWN = 0x50;
constexpr PcCode SCAN_PAGE_DOWN = 0x51;
constexpr PcCode SCAN_INSERT = 0x52;
constexpr PcCode SCAN_DELETE = 0x53;
constexpr PcCode SCAN_SHIFT_F1 = 0x54;  // Shift+F1..F10: 0x54..0x5D
constexpr PcCode SCAN_CTRL_F1 = 0x5E;   // Ctrl+F1..F10: 0x5E..0x67
constexpr PcCode SCAN_ALT_F1 = 0x68;    // Alt+F1..F10: 0x68..0x71
constexpr PcCode SCAN_CTRL_LEFT = 0x73;
constexpr PcCode SCAN_CTRL_RIGHT = 0x74;
constexpr PcCode SCAN_CTRL_END = 0x75;
constexpr PcCode SCAN_CTRL_PAGE_DOWN = 0x76;
constexpr PcCode SCAN_CTRL_HOME = 0x77;
constexpr PcCode SCAN_ALT_1 = 0x78;  // Alt+1..0, Alt+-, Alt+=: 0x78..0x83
constexpr PcCode SCAN_CTRL_PAGE_UP = 0x84;
constexpr PcCode SCAN_F11 = 0x85;
constexpr PcCode SCAN_F12 = 0x86;
constexpr PcCode SCAN_SHIFT_F11 = 0x87;
constexpr PcCode SCAN_SHIFT_F12 = 0x88;
constexpr PcCode SCAN_CTRL_F11 = 0x89;
constexpr PcCode SCAN_CTRL_F12 = 0x8A;
constexpr PcCode SCAN_ALT_F11 = 0x8B;
constexpr PcCode SCAN_ALT_F12 = 0x8C;
constexpr PcCode SCAN_CTRL_UP = 0x8D;
constexpr PcCode SCAN_CTRL_KEYPAD_5 = 0x8F;
constexpr PcCode SCAN_CTRL_DOWN = 0x91;
constexpr PcCode SCAN_CTRL_INSERT = 0x92;
constexpr PcCode SCAN_CTRL_DELETE = 0x93;
constexpr PcCode SCAN_CTRL_TAB = 0x94;
constexpr PcCode SCAN_ALT_HOME = 0x97;
constexpr PcCode SCAN_ALT_UP = 0x98;
constexpr PcCode SCAN_ALT_PAGE_UP = 0x99;
constexpr PcCode SCAN_ALT_LEFT = 0x9B;
constexpr PcCode SCAN_ALT_RIGHT = 0x9D;
constexpr PcCode SCAN_ALT_END = 0x9F;
constexpr PcCode SCAN_ALT_DOWN = 0xA0;
constexpr PcCode SCAN_ALT_PAGE_DOWN = 0xA1;
constexpr PcCode SCAN_ALT_INSERT = 0xA2;
constexpr PcCode SCAN_ALT_DELETE = 0xA3;
constexpr PcCode SCAN_ALT_TAB = 0xA5;
constexpr PcCode SCAN_ALT_KEYPAD_ENTER = 0xA6;

constexpr int FUNCTION_KEYS = 10;      // F1..F10 in each of the four blocks
constexpr int LAST_FUNCTION_KEY = 12;  // F11 and F12 came later, with codes apart

// ---- Keys as the BIOS hands them over --------------------------------------
// ascii is the character code, or 0 for an extended key whose scan code is in
// scan. NO_KEY is a key press the PC gives nothing for.
struct PcKey {
    PcCode ascii;
    PcCode scan;
    friend constexpr bool operator==(PcKey, PcKey) = default;
};
constexpr PcKey NO_KEY{0, 0};
constexpr PcKey ordinary_key(PcCode ascii) { return {ascii, 0}; }
constexpr PcKey extended_key(PcCode scan) { return {0, scan}; }

// The scan code of function key number (1..12) alone, with Shift, with Ctrl
// and with Alt.
enum class FunctionBlock { plain, shift, ctrl, alt };
constexpr PcCode function_key_scan(FunctionBlock block, int number)
{
    const int block_index = static_cast<int>(block);
    if (number > FUNCTION_KEYS)  // F11, F12: two codes per block
        return static_cast<PcCode>(SCAN_F11 + 2 * block_index + (number - FUNCTION_KEYS - 1));
    constexpr PcCode FIRST[] = {SCAN_F1, SCAN_SHIFT_F1, SCAN_CTRL_F1, SCAN_ALT_F1};
    return static_cast<PcCode>(FIRST[block_index] + number - 1);
}
constexpr PcCode scan_f(int number) { return function_key_scan(FunctionBlock::plain, number); }
constexpr PcCode scan_shift_f(int number) { return function_key_scan(FunctionBlock::shift, number); }
constexpr PcCode scan_ctrl_f(int number) { return function_key_scan(FunctionBlock::ctrl, number); }
constexpr PcCode scan_alt_f(int number) { return function_key_scan(FunctionBlock::alt, number); }

// ---- Chords of a typing key with Ctrl or Alt ------------------------------
// Alt with a typing key gives that key's own scan code (US positions), for
// the letters and punctuation; the top row 1..0 - = has codes of its own.
struct TypingKeyScan {
    char key;  // the key's unshifted character
    PcCode scan;
};
// clang-format off
constexpr TypingKeyScan TYPING_KEY_SCANS[] = {
    {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07},
    {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {'-', 0x0C}, {'=', 0x0D},
    {'q', 0x10}, {'w', 0x11}, {'e', 0x12}, {'r', 0x13}, {'t', 0x14}, {'y', 0x15},
    {'u', 0x16}, {'i', 0x17}, {'o', 0x18}, {'p', 0x19}, {'[', 0x1A}, {']', 0x1B},
    {'a', 0x1E}, {'s', 0x1F}, {'d', 0x20}, {'f', 0x21}, {'g', 0x22}, {'h', 0x23},
    {'j', 0x24}, {'k', 0x25}, {'l', 0x26}, {';', 0x27}, {'\'', 0x28}, {'`', 0x29},
    {'\\', 0x2B}, {'z', 0x2C}, {'x', 0x2D}, {'c', 0x2E}, {'v', 0x2F}, {'b', 0x30},
    {'n', 0x31}, {'m', 0x32}, {',', 0x33}, {'.', 0x34}, {'/', 0x35},
};
// clang-format on
constexpr PcCode FIRST_TOP_ROW_SCAN = 0x02;  // '1': the top row starts here
constexpr PcCode LAST_TOP_ROW_SCAN = 0x0D;   // '=': the top row ends here

// What Ctrl with a typing key gives (key as its unshifted character): the
// control characters, NUL as an extended code for Ctrl+2, and Space itself.
constexpr PcKey ctrl_chord(char key)
{
    if (key >= 'a' && key <= 'z')
        return ordinary_key(ctrl_key(key));
    switch (key) {
    case '[': return ordinary_key(KEY_CTRL_LEFT_BRACKET);
    case '\\': return ordinary_key(KEY_CTRL_BACKSLASH);
    case ']': return ordinary_key(KEY_CTRL_RIGHT_BRACKET);
    case '6': return ordinary_key(KEY_CTRL_6);
    case '-': return ordinary_key(KEY_CTRL_MINUS);
    case '2': return extended_key(SCAN_CTRL_2);
    case ' ': return ordinary_key(KEY_SPACE);
    default: return NO_KEY;
    }
}

// What Alt with a typing key gives: its scan code, the top row's own codes
// (Alt+1 .. Alt+=), and Space itself.
constexpr PcKey alt_chord(char key)
{
    if (key == ' ')
        return ordinary_key(KEY_SPACE);
    for (const TypingKeyScan& typing : TYPING_KEY_SCANS) {
        if (typing.key != key)
            continue;
        if (typing.scan <= LAST_TOP_ROW_SCAN)
            return extended_key(static_cast<PcCode>(SCAN_ALT_1 + (typing.scan - FIRST_TOP_ROW_SCAN)));
        return extended_key(typing.scan);
    }
    return NO_KEY;
}

// ---- Names ---------------------------------------------------------------
// A key code with the kind of key it is, and a name a person reads.
struct NamedPcKey {
    std::string_view name;  // as in docs/key-scripts.md and key scripts: "F1", "Ctrl+Left"
    bool extended;
    PcCode code;
};

// Every named key of the machine: the ordinary keys without a printable
// character and every extended key above. Printable characters, Ctrl+letter
// and Alt+typing-key chords (ctrl_chord, alt_chord) are not listed one by one,
// except the top row's Alt codes, which belong to no typing key's scan code.
// clang-format off
constexpr NamedPcKey NAMED_PC_KEYS[] = {
    {"Backspace", false, KEY_BACKSPACE}, {"Tab", false, KEY_TAB}, {"Ctrl+Enter", false, KEY_LINE_FEED},
    {"Enter", false, KEY_ENTER}, {"Esc", false, KEY_ESCAPE}, {"Space", false, KEY_SPACE},
    {"Ctrl+Backspace", false, KEY_CTRL_BACKSPACE},
    {"Alt+Esc", true, SCAN_ALT_ESCAPE}, {"Ctrl+2", true, SCAN_CTRL_2},
    {"Alt+Backspace", true, SCAN_ALT_BACKSPACE}, {"Shift+Tab", true, SCAN_SHIFT_TAB},
    {"Alt+Enter", true, SCAN_ALT_ENTER},
    {"F1", true, scan_f(1)}, {"F2", true, scan_f(2)}, {"F3", true, scan_f(3)}, {"F4", true, scan_f(4)},
    {"F5", true, scan_f(5)}, {"F6", true, scan_f(6)}, {"F7", true, scan_f(7)}, {"F8", true, scan_f(8)},
    {"F9", true, scan_f(9)}, {"F10", true, scan_f(10)}, {"F11", true, scan_f(11)}, {"F12", true, scan_f(12)},
    {"Shift+F1", true, scan_shift_f(1)}, {"Shift+F2", true, scan_shift_f(2)},
    {"Shift+F3", true, scan_shift_f(3)}, {"Shift+F4", true, scan_shift_f(4)},
    {"Shift+F5", true, scan_shift_f(5)}, {"Shift+F6", true, scan_shift_f(6)},
    {"Shift+F7", true, scan_shift_f(7)}, {"Shift+F8", true, scan_shift_f(8)},
    {"Shift+F9", true, scan_shift_f(9)}, {"Shift+F10", true, scan_shift_f(10)},
    {"Shift+F11", true, scan_shift_f(11)}, {"Shift+F12", true, scan_shift_f(12)},
    {"Ctrl+F1", true, scan_ctrl_f(1)}, {"Ctrl+F2", true, scan_ctrl_f(2)},
    {"Ctrl+F3", true, scan_ctrl_f(3)}, {"Ctrl+F4", true, scan_ctrl_f(4)},
    {"Ctrl+F5", true, scan_ctrl_f(5)}, {"Ctrl+F6", true, scan_ctrl_f(6)},
    {"Ctrl+F7", true, scan_ctrl_f(7)}, {"Ctrl+F8", true, scan_ctrl_f(8)},
    {"Ctrl+F9", true, scan_ctrl_f(9)}, {"Ctrl+F10", true, scan_ctrl_f(10)},
    {"Ctrl+F11", true, scan_ctrl_f(11)}, {"Ctrl+F12", true, scan_ctrl_f(12)},
    {"Alt+F1", true, scan_alt_f(1)}, {"Alt+F2", true, scan_alt_f(2)},
    {"Alt+F3", true, scan_alt_f(3)}, {"Alt+F4", true, scan_alt_f(4)},
    {"Alt+F5", true, scan_alt_f(5)}, {"Alt+F6", true, scan_alt_f(6)},
    {"Alt+F7", true, scan_alt_f(7)}, {"Alt+F8", true, scan_alt_f(8)},
    {"Alt+F9", true, scan_alt_f(9)}, {"Alt+F10", true, scan_alt_f(10)},
    {"Alt+F11", true, scan_alt_f(11)}, {"Alt+F12", true, scan_alt_f(12)},
    {"Home", true, SCAN_HOME}, {"Up", true, SCAN_UP}, {"PgUp", true, SCAN_PAGE_UP},
    {"Left", true, SCAN_LEFT}, {"Right", true, SCAN_RIGHT}, {"End", true, SCAN_END},
    {"Down", true, SCAN_DOWN}, {"PgDn", true, SCAN_PAGE_DOWN}, {"Ins", true, SCAN_INSERT},
    {"Del", true, SCAN_DELETE},
    {"Ctrl+Left", true, SCAN_CTRL_LEFT}, {"Ctrl+Right", true, SCAN_CTRL_RIGHT},
    {"Ctrl+End", true, SCAN_CTRL_END}, {"Ctrl+PgDn", true, SCAN_CTRL_PAGE_DOWN},
    {"Ctrl+Home", true, SCAN_CTRL_HOME},
    {"Alt+1", true, alt_chord('1').scan}, {"Alt+2", true, alt_chord('2').scan},
    {"Alt+3", true, alt_chord('3').scan}, {"Alt+4", true, alt_chord('4').scan},
    {"Alt+5", true, alt_chord('5').scan}, {"Alt+6", true, alt_chord('6').scan},
    {"Alt+7", true, alt_chord('7').scan}, {"Alt+8", true, alt_chord('8').scan},
    {"Alt+9", true, alt_chord('9').scan}, {"Alt+0", true, alt_chord('0').scan},
    {"Alt+-", true, alt_chord('-').scan}, {"Alt+=", true, alt_chord('=').scan},
    {"Ctrl+PgUp", true, SCAN_CTRL_PAGE_UP},
    {"Ctrl+Up", true, SCAN_CTRL_UP}, {"Ctrl+Keypad5", true, SCAN_CTRL_KEYPAD_5},
    {"Ctrl+Down", true, SCAN_CTRL_DOWN}, {"Ctrl+Ins", true, SCAN_CTRL_INSERT},
    {"Ctrl+Del", true, SCAN_CTRL_DELETE}, {"Ctrl+Tab", true, SCAN_CTRL_TAB},
    {"Alt+Home", true, SCAN_ALT_HOME}, {"Alt+Up", true, SCAN_ALT_UP}, {"Alt+PgUp", true, SCAN_ALT_PAGE_UP},
    {"Alt+Left", true, SCAN_ALT_LEFT}, {"Alt+Right", true, SCAN_ALT_RIGHT}, {"Alt+End", true, SCAN_ALT_END},
    {"Alt+Down", true, SCAN_ALT_DOWN}, {"Alt+PgDn", true, SCAN_ALT_PAGE_DOWN},
    {"Alt+Ins", true, SCAN_ALT_INSERT}, {"Alt+Del", true, SCAN_ALT_DELETE}, {"Alt+Tab", true, SCAN_ALT_TAB},
    {"Alt+KeypadEnter", true, SCAN_ALT_KEYPAD_ENTER},
};
// clang-format on

// The key of a named entry.
constexpr PcKey pc_key(const NamedPcKey& named)
{
    return named.extended ? extended_key(named.code) : ordinary_key(named.code);
}
