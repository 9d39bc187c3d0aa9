// key_script.cpp -- reading key scripts into host input.
#include "lib/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/host_headless.h"
#include "platform/mouse.h"

namespace {

// Words that script tokens start with. All of them are compared without regard to case, so
// "ctrl+z" and "CTRL+Z" read the same.
constexpr std::string_view ESCAPE_ALIAS = "Escape";  // beside the table's "Esc"
constexpr std::string_view CTRL_PREFIX = "Ctrl+";
constexpr std::string_view ALT_PREFIX = "Alt+";
constexpr std::string_view SHIFT_PREFIX = "Shift+";
constexpr std::string_view EXTENDED_PREFIX = "ext:";

// A script holds the left Shift key when it says Shift.
constexpr std::uint8_t SCRIPT_SHIFT = SHIFT_FLAG_LEFT_SHIFT;

// Most keys carry no held modifiers. Chords and Shift+ keys pass their flags in.
HostEvent key_event(PcKey key, std::uint8_t shift_flags = 0) { return {HostInput::key, key, {}, shift_flags}; }

// Compares without regard to case, and the lengths must be equal as well, because std::equal is
// given both ends.
bool same_name(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool starts_with_name(std::string_view text, std::string_view prefix)
{
    // The text must be longer than the prefix, so a bare "Ctrl+" or "Shift+" is not taken as a
    // modifier with an empty key.
    return text.size() > prefix.size() && same_name(text.substr(0, prefix.size()), prefix);
}

// "0xNN" with one or two hex digits.
bool parse_code(std::string_view text, std::uint8_t& code)
{
    // Only "0x" or "0X" followed by one or two hex digits passes: "0x1" and "0xFF" are accepted,
    // while "0x" and "0x100" fail on length. from_chars must use every digit, so "0xG1" fails too.
    if (text.size() < 3 || text.size() > 4 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
    if (ec != std::errc{} || end != text.data() + text.size())
        return false;
    code = static_cast<std::uint8_t>(value);
    return true;
}

// Ctrl or Alt with one typing key: "Ctrl+Z", "Alt+b".
std::optional<PcKey> chord(std::string_view token)
{
    // Exactly one character may follow the prefix, and it is lower-cased first: "Ctrl+Z" asks
    // ctrl_chord for 'z'. A letter without a chord gives NO_KEY, so the token is not a chord.
    for (const bool ctrl : {true, false}) {
        const std::string_view prefix = ctrl ? CTRL_PREFIX : ALT_PREFIX;
        if (!starts_with_name(token, prefix) || token.size() != prefix.size() + 1)
            continue;
        const auto key = static_cast<char>(std::tolower(static_cast<unsigned char>(token.back())));
        const PcKey code = ctrl ? ctrl_chord(key) : alt_chord(key);
        if (code != NO_KEY)
            return code;
    }
    return std::nullopt;
}

// The modifier words a token starts with ("Ctrl+Shift+V": Ctrl and Shift),
// in any order, and what follows them.
struct Modifiers {
    std::uint8_t flags = 0;
    std::string rest_without_shift;  // the token less its Shift+ word
    std::string_view key;            // the token less every modifier word
};

// Strips modifier words until none is left, so "Shift+Ctrl+V" and "Ctrl+Shift+V" both give Ctrl
// and Shift with key "V". Ctrl and Alt words are copied back into rest_without_shift, which makes
// that "Ctrl+V". A word repeated, as in "Shift+Shift+x", is stripped each time.
Modifiers leading_modifiers(std::string_view token)
{
    constexpr struct {
        std::string_view prefix;
        std::uint8_t flag;
    } WORDS[] = {{SHIFT_PREFIX, SCRIPT_SHIFT}, {CTRL_PREFIX, SHIFT_FLAG_CTRL}, {ALT_PREFIX, SHIFT_FLAG_ALT}};
    Modifiers found;
    for (bool more = true; more;) {
        more = false;
        for (const auto& word : WORDS)
            if (starts_with_name(token, word.prefix)) {
                found.flags |= word.flag;
                if (word.flag != SCRIPT_SHIFT)
                    found.rest_without_shift += std::string(word.prefix);
                token.remove_prefix(word.prefix.size());
                more = true;
            }
    }
    found.rest_without_shift += std::string(token);
    found.key = token;
    return found;
}

// The cursor keys: Shift does not change their codes, and the shift state
// tells them apart.
constexpr PcCode SHIFTED_CURSOR_KEYS[] = {SCAN_HOME, SCAN_UP,   SCAN_PAGE_UP,   SCAN_LEFT,   SCAN_RIGHT,
                                          SCAN_END,  SCAN_DOWN, SCAN_PAGE_DOWN, SCAN_INSERT, SCAN_DELETE};

// Tried in this order: one character as its own code; "0xNN" as an ordinary code; "ext:0xNN" as an
// extended code; "Escape"; the named-key table; a Ctrl or Alt chord. Because "a" is tried first,
// it is always the letter itself.
std::optional<PcKey> parse_single_key(std::string_view token)
{
    if (token.size() == 1)
        return ordinary_key(static_cast<PcCode>(token[0]));
    std::uint8_t code = 0;
    if (parse_code(token, code))
        return ordinary_key(code);
    if (starts_with_name(token, EXTENDED_PREFIX) && parse_code(token.substr(EXTENDED_PREFIX.size()), code))
        return extended_key(code);
    if (same_name(token, ESCAPE_ALIAS))
        return ordinary_key(KEY_ESCAPE);
    for (const NamedPcKey& named : NAMED_PC_KEYS)
        if (same_name(token, named.name))
            return pc_key(named);
    return chord(token);
}

// A key with the shift state a person holds for it: "Ctrl+Z" holds Ctrl,
// "Shift+F1" Shift. Shift with a key whose code it leaves alone (a cursor
// key, a Ctrl chord) is that key with Shift held: "Shift+Right",
// "Shift+Ctrl+V".
std::optional<HostEvent> parse_key_event(std::string_view token)
{
    // The whole token is tried first, so "Ctrl+Z" is a chord that also carries the Ctrl flag.
    // Shift is looked at only when that fails and some key follows the modifiers.
    const Modifiers modifiers = leading_modifiers(token);
    if (const std::optional<PcKey> key = parse_single_key(token))
        return key_event(*key, modifiers.flags);
    if ((modifiers.flags & SCRIPT_SHIFT) == 0 || modifiers.key.empty())
        return std::nullopt;
    const std::optional<PcKey> key = parse_single_key(modifiers.rest_without_shift);
    if (!key)
        return std::nullopt;
    // A cursor key has ascii 0 and a scan code in the list above. For "Shift+Right", "Right"
    // parses as such a key and is sent with the Shift flag. "Shift+Ctrl+V" passes because Ctrl is
    // held. Shift with any other key is not a key token.
    const bool cursor_key = key->ascii == 0 && std::find(std::begin(SHIFTED_CURSOR_KEYS), std::end(SHIFTED_CURSOR_KEYS),
                                                         key->scan) != std::end(SHIFTED_CURSOR_KEYS);
    if (!cursor_key && (modifiers.flags & SHIFT_FLAG_CTRL) == 0)
        return std::nullopt;
    return key_event(*key, modifiers.flags);
}

// ---- Mouse actions -----------------------------------------------------------

enum class Gesture { click, drag, move, wheel };

struct MouseToken {
    std::string_view name;
    Gesture gesture;
    MouseButton button;
};

constexpr MouseToken MOUSE_TOKENS[] = {
    {"click", Gesture::click, MouseButton::left},    {"rclick", Gesture::click, MouseButton::right},
    {"mclick", Gesture::click, MouseButton::middle}, {"drag", Gesture::drag, MouseButton::left},
    {"rdrag", Gesture::drag, MouseButton::right},    {"mdrag", Gesture::drag, MouseButton::middle},
    {"move", Gesture::move, MouseButton::none},      {"wheel", Gesture::wheel, MouseButton::none},
};

// Where the script has put the pointer so far.
struct Pointer {
    // Starts where the mouse starts, so a wheel token before any click or move turns at that
    // point.
    int x = MOUSE_START_X;
    int y = MOUSE_START_Y;
};

HostEvent mouse_event(MouseAction action, MouseButton button, int x, int y)
{
    return {HostInput::mouse, NO_KEY,
            HostMouse{action, button, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0}};
}

// "12,-3,40" into numbers; false unless all are whole numbers.
bool parse_numbers(std::string_view text, std::vector<int>& numbers)
{
    // Each part between commas must be a whole number. An empty part rejects "1,,2", a trailing
    // comma and empty text. Numbers are appended, and the callers pass an empty vector.
    for (;;) {
        const auto comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        int value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || ec != std::errc{} || end != part.data() + part.size())
            return false;
        numbers.push_back(value);
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

// Both ends count: x from 0 to MOUSE_MAX_X and y from 0 to MOUSE_MAX_Y inclusive.
bool on_picture(int x, int y) { return x >= 0 && x <= MOUSE_MAX_X && y >= 0 && y <= MOUSE_MAX_Y; }

// Why the numbers of a mouse token are wrong, or empty when they are right.
std::string check_mouse_numbers(Gesture gesture, const std::vector<int>& n)
{
    // Clicks and moves take two numbers, drags four or five, and the wheel one. Each count is
    // checked before its entries are read, so add_mouse_events can index them freely.
    const std::string picture =
        "positions are x 0.." + std::to_string(MOUSE_MAX_X) + ", y 0.." + std::to_string(MOUSE_MAX_Y);
    switch (gesture) {
    case Gesture::click:
    case Gesture::move:
        if (n.size() != 2)
            return "give X,Y";
        return on_picture(n[0], n[1]) ? "" : picture;
    case Gesture::drag:
        if (n.size() != 4 && n.size() != 5)
            return "give X1,Y1,X2,Y2 or X1,Y1,X2,Y2,STEPS";
        if (!on_picture(n[0], n[1]) || !on_picture(n[2], n[3]))
            return picture;
        if (n.size() == 5 && (n[4] < 1 || n[4] > MAX_DRAG_STEPS))
            return "steps are 1.." + std::to_string(MAX_DRAG_STEPS);
        return "";
    case Gesture::wheel:
        if (n.size() != 1)
            return "give N";
        // Zero notches is refused, and so is any count beyond MAX_WHEEL_NOTCHES either way: with a
        // limit of 5, both 6 and -6 fail.
        if (n[0] == 0 || std::abs(n[0]) > MAX_WHEEL_NOTCHES)
            return "notches are 1.." + std::to_string(MAX_WHEEL_NOTCHES) + " or as many negative";
        return "";
    }
    return "";
}

// The step'th of steps even points from a to b, rounded to a pixel.
int between(int a, int b, int step, int steps)
{
    // From 0 to 10 in 3 steps gives lround(3.33) = 3, then 7, then 10. The last step always lands
    // exactly on b.
    return a + static_cast<int>(std::lround(static_cast<double>(b - a) * step / steps));
}

void add_mouse_events(const MouseToken& token, const std::vector<int>& n, Pointer& pointer,
                      std::vector<HostEvent>& events)
{
    // A click presses and releases at one point. A drag presses at the start, sends STEPS moves
    // with no button, and releases at the end. The pointer follows clicks, drags and moves.
    switch (token.gesture) {
    case Gesture::click:
        events.push_back(mouse_event(MouseAction::press, token.button, n[0], n[1]));
        events.push_back(mouse_event(MouseAction::release, token.button, n[0], n[1]));
        pointer = {n[0], n[1]};
        return;
    case Gesture::drag: {
        // Without a fifth number, a drag makes one move, straight to its end. With 0,0,10,0,2 the
        // moves go to x 5 and then x 10.
        const int steps = n.size() == 5 ? n[4] : 1;
        events.push_back(mouse_event(MouseAction::press, token.button, n[0], n[1]));
        for (int step = 1; step <= steps; ++step)
            events.push_back(mouse_event(MouseAction::move, MouseButton::none, between(n[0], n[2], step, steps),
                                         between(n[1], n[3], step, steps)));
        events.push_back(mouse_event(MouseAction::release, token.button, n[2], n[3]));
        pointer = {n[2], n[3]};
        return;
    }
    case Gesture::move:
        events.push_back(mouse_event(MouseAction::move, MouseButton::none, n[0], n[1]));
        pointer = {n[0], n[1]};
        return;
    case Gesture::wheel:
        // The wheel turns where the pointer was left and leaves the pointer there. The notch
        // count, with its sign, goes into the event's wheel field.
        events.push_back(mouse_event(MouseAction::wheel, MouseButton::none, pointer.x, pointer.y));
        events.back().mouse.wheel = static_cast<std::int16_t>(n[0]);
        return;
    }
}

// unknown means the token is neither a key nor a mouse word, and it is reported as an unknown key.
// bad means a mouse word with wrong numbers, and error says why.
enum class Parsed { ok, unknown, bad };

// A mouse token ("click:10,20"); bad with the reason in error.
Parsed parse_mouse_token(std::string_view token, Pointer& pointer, std::vector<HostEvent>& events, std::string& error)
{
    // The text before the first colon must name a mouse word, in any case. The numbers are fully
    // checked before any event is added, so a bad token adds nothing and leaves the pointer where
    // it was.
    const auto colon = token.find(':');
    if (colon == std::string_view::npos)
        return Parsed::unknown;
    const auto* found = std::find_if(std::begin(MOUSE_TOKENS), std::end(MOUSE_TOKENS),
                                     [&](const MouseToken& m) { return same_name(token.substr(0, colon), m.name); });
    if (found == std::end(MOUSE_TOKENS))
        return Parsed::unknown;
    std::vector<int> numbers;
    if (!parse_numbers(token.substr(colon + 1), numbers)) {
        error = "whole numbers separated by commas";
        return Parsed::bad;
    }
    error = check_mouse_numbers(found->gesture, numbers);
    if (!error.empty())
        return Parsed::bad;
    add_mouse_events(*found, numbers, pointer, events);
    return Parsed::ok;
}

// A key or mouse action with an optional "*N" repeat. A lone "*" (or "x*")
// is the key itself.
Parsed parse_token(std::string_view token, Pointer& pointer, std::vector<HostEvent>& events, std::string& error)
{
    std::string_view name = token;
    int repeat = 1;
    // A repeat is read only from the last '*', and only when something precedes it and follows it.
    // So "*" and "x*" are the keys themselves. "a*3" types three a's, "a*0" adds nothing and still
    // succeeds, and "a*b" or a negative count makes the token unknown.
    const auto star = token.rfind('*');
    if (star != std::string_view::npos && star > 0 && star + 1 < token.size()) {
        const auto [end, ec] = std::from_chars(token.data() + star + 1, token.data() + token.size(), repeat);
        if (ec != std::errc{} || end != token.data() + token.size() || repeat < 0)
            return Parsed::unknown;
        name = token.substr(0, star);
    }
    std::vector<HostEvent> once;
    if (const std::optional<HostEvent> key = parse_key_event(name)) {
        once.push_back(*key);
    } else {
        // A mouse action with the modifiers held through all of it.
        const Modifiers modifiers = leading_modifiers(name);
        const Parsed mouse = parse_mouse_token(modifiers.key, pointer, once, error);
        if (mouse != Parsed::ok)
            return mouse;
        for (HostEvent& event : once)
            event.shift_flags = modifiers.flags;
    }
    // The events are made once and copied, so "drag:0,0,9,9*2" repeats the same positions, and the
    // pointer moves only once.
    for (int i = 0; i < repeat; ++i)
        events.insert(events.end(), once.begin(), once.end());
    return Parsed::ok;
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Whitespace separates tokens, and '#' comments out the rest of its line. Quoted text types each
// character as an ordinary key, and a backslash types the next character as it stands, so "\""
// types a quote. Parsing stops at the first bad token with a message. Events already appended stay
// in events.
bool parse_key_script(std::string_view script, std::vector<HostEvent>& events, std::string& error)
{
    Pointer pointer;
    std::size_t at = 0;
    while (at < script.size()) {
        const char c = script[at];
        if (is_space(c)) {
            ++at;
        } else if (c == '#') {
            const auto line_end = script.find('\n', at);
            at = line_end == std::string_view::npos ? script.size() : line_end;
        } else if (c == '"') {
            ++at;
            for (;;) {
                if (at >= script.size()) {
                    error = "unterminated quoted text";
                    return false;
                }
                char typed = script[at++];
                if (typed == '"')
                    break;
                if (typed == '\\' && at < script.size())
                    typed = script[at++];
                events.push_back(key_event(ordinary_key(static_cast<PcCode>(typed))));
            }
        } else {
            const std::size_t start = at;
            while (at < script.size() && !is_space(script[at]))
                ++at;
            const std::string_view token = script.substr(start, at - start);
            std::string why;
            switch (parse_token(token, pointer, events, why)) {
            case Parsed::ok: break;
            case Parsed::unknown: error = "unknown key \"" + std::string(token) + "\""; return false;
            case Parsed::bad: error = "bad mouse action \"" + std::string(token) + "\": " + why; return false;
            }
        }
    }
    return true;
}

void push_script_keys(const std::vector<HostEvent>& events)
{
    // Hands the events, in order, to the headless machine's input queue.
    for (const HostEvent& event : events)
        headless_push_event(event);
}
