// Reading key scripts into the keys the host delivers.
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "lib/key_script.h"

// Global, where the comparisons of std::vector<HostEvent> look for them.
bool operator==(const HostEvent& a, const HostEvent& b)
{
    // Events of different kinds never compare equal. shift_flags is not compared at all, so the
    // modifier test checks it separately.
    if (a.kind != b.kind)
        return false;
    // Key events compare only their key, whatever the mouse fields hold.
    if (a.kind == HostInput::key)
        return a.key == b.key;
    const HostMouse& m = a.mouse;
    const HostMouse& n = b.mouse;
    // Closed events are equal regardless of their mouse fields; mouse events must match on action,
    // button, position and wheel.
    return a.kind == HostInput::closed ||
           (m.action == n.action && m.button == n.button && m.x == n.x && m.y == n.y && m.wheel == n.wheel);
}

std::ostream& operator<<(std::ostream& out, const HostEvent& event)
{
    // A key with a character code prints as "ch" and that code; one with none prints as "ext" and
    // its scan code, matching the ch and ext helpers below.
    if (event.kind == HostInput::key)
        return out << (event.key.ascii != 0 ? "ch " : "ext ")
                   << int(event.key.ascii != 0 ? event.key.ascii : event.key.scan);
    if (event.kind == HostInput::closed)
        return out << "closed";
    // Indexed by the action's integer value, so this relies on the enumerators being declared in
    // the order move, press, release, wheel.
    const char* actions[] = {"move", "press", "release", "wheel"};
    const HostMouse& m = event.mouse;
    return out << actions[static_cast<int>(m.action)] << " button " << int(m.button) << " at " << m.x << "," << m.y
               << " wheel " << m.wheel;
}

namespace {

// ch builds an ordinary key from a character code and ext an extended key from a scan code, both
// with no mouse data.
HostEvent ch(int code) { return {HostInput::key, ordinary_key(static_cast<PcCode>(code)), {}}; }
HostEvent ext(int scan) { return {HostInput::key, extended_key(static_cast<PcCode>(scan)), {}}; }

// A script and the input it stands for.
struct ScriptCase {
    const char* script;
    std::vector<HostEvent> events;
};

// Every case must parse without error; a parse failure prints the parser's message next to the
// failing script.
void expect_parsed(const std::vector<ScriptCase>& cases)
{
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<HostEvent> events;
        std::string error;
        EXPECT_TRUE(parse_key_script(c.script, events, error)) << error;
        EXPECT_EQ(events, c.events);
    }
}

TEST(EditorKeyScript, TokensBecomeKeys)
{
    // Names are case-insensitive ("f2", "escape"), hex codes take either 0x or 0X, and "*N"
    // repeats a token N times, so "Up*0" yields nothing. A lone "*" or "**2" is the asterisk
    // character itself, and text in quotes, "#" included, is typed rather than read as a comment.
    expect_parsed({
        {"", {}},
        {"  # only a comment\n\t", {}},
        {"a + 7 ?", {ch('a'), ch('+'), ch('7'), ch('?')}},
        {"\"Hi there\"", {ch('H'), ch('i'), ch(' '), ch('t'), ch('h'), ch('e'), ch('r'), ch('e')}},
        {"\"say \\\"x\\\" \\\\\"", {ch('s'), ch('a'), ch('y'), ch(' '), ch('"'), ch('x'), ch('"'), ch(' '), ch('\\')}},
        {"\"# not a comment\"x",
         {ch('#'), ch(' '), ch('n'), ch('o'), ch('t'), ch(' '), ch('a'), ch(' '), ch('c'), ch('o'), ch('m'), ch('m'),
          ch('e'), ch('n'), ch('t'), ch('x')}},
        {"Esc escape Enter Backspace Tab Space", {ch(27), ch(27), ch(13), ch(8), ch(9), ch(32)}},
        {"F1 f2 F3 F4 F5 F6 F7 F8 F9 F10",
         {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E), ext(0x3F), ext(0x40), ext(0x41), ext(0x42), ext(0x43),
          ext(0x44)}},
        {"Home End PgUp PgDn Up Down Left Right Ins Del",
         {ext(0x47), ext(0x4F), ext(0x49), ext(0x51), ext(0x48), ext(0x50), ext(0x4B), ext(0x4D), ext(0x52),
          ext(0x53)}},
        {"0x41 0x7f 0X0D ext:0x73 EXT:0x1b", {ch(0x41), ch(0x7F), ch(0x0D), ext(0x73), ext(0x1B)}},
        {"Right*3 a*2 **2 0x2A*1 Up*0", {ext(0x4D), ext(0x4D), ext(0x4D), ch('a'), ch('a'), ch('*'), ch('*'), ch('*')}},
        {"* x # trailing comment", {ch('*'), ch('x')}},
    });
}

TEST(EditorKeyScript, BadTokensAreNamed)
{
    struct Case {
        const char* script;
        const char* in_error;
    };
    // Each error must quote the offending token: an unknown name, an unclosed quote, a non-numeric
    // or negative count, a hex code with no digits or too many, an unknown function key, or an
    // unquoted run of several letters.
    const Case cases[] = {
        {"Right Sideways", "Sideways"},
        {"\"open", "unterminated"},
        {"Right*x", "Right*x"},
        {"0x", "0x"},
        {"0x123", "0x123"},
        {"ext:0xZZ", "ext:0xZZ"},
        {"F13", "F13"},
        {"ab", "ab"},
        {"Up*-1", "Up*-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<HostEvent> keys;
        std::string error;
        EXPECT_FALSE(parse_key_script(c.script, keys, error));
        EXPECT_NE(error.find(c.in_error), std::string::npos) << error;
    }
}

TEST(EditorKeyScript, EveryNamedPcKeyIsAToken)
{
    // Every name in the table must parse both as written and in all lower case, giving exactly one
    // key of the kind the table says.
    for (const NamedPcKey& named : NAMED_PC_KEYS) {
        std::string lower(named.name);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& token : {std::string(named.name), lower}) {
            SCOPED_TRACE(token);
            std::vector<HostEvent> keys;
            std::string error;
            ASSERT_TRUE(parse_key_script(token, keys, error)) << error;
            EXPECT_EQ(keys, std::vector<HostEvent>{named.extended ? ext(named.code) : ch(named.code)});
        }
    }
}

TEST(EditorKeyScript, CtrlAndAltChordsOfTypingKeys)
{
    // Ctrl with a letter gives the letter's control character regardless of case, so Ctrl+Z is 26
    // and Ctrl+a is 1; Ctrl+2 and every Alt chord give extended scan codes instead.
    expect_parsed({
        {"Ctrl+Z ctrl+y Ctrl+a", {ch(26), ch(25), ch(1)}},
        {"Ctrl+[ Ctrl+\\ Ctrl+] Ctrl+6 Ctrl+- Ctrl+2", {ch(27), ch(28), ch(29), ch(30), ch(31), ext(0x03)}},
        {"Alt+B Alt+n Alt+, Alt+/ Alt+\\ Alt+x", {ext(0x30), ext(0x31), ext(0x33), ext(0x35), ext(0x2B), ext(0x2D)}},
        {"Alt+1 Alt+0 Alt+- Alt+=", {ext(0x78), ext(0x81), ext(0x82), ext(0x83)}},  // the top row's own codes
        {"Ctrl+Z*2", {ch(26), ch(26)}},
    });
    // A chord with no key, an unknown key, a trailing plus or an unsupported modifier is rejected,
    // and the error quotes the whole token.
    for (const char* bad : {"Ctrl++", "Ctrl+F13", "Alt+Space+", "Shift+a", "Ctrl+"}) {
        std::vector<HostEvent> keys;
        std::string error;
        EXPECT_FALSE(parse_key_script(bad, keys, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

// Builds a mouse event with no key. Positions and notches are narrowed to 16 bits, which is ample
// for the 320 by 200 range the parser accepts.
HostEvent mouse(MouseAction action, MouseButton button, int x, int y, int wheel = 0)
{
    return {HostInput::mouse, NO_KEY,
            HostMouse{action, button, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                      static_cast<std::int16_t>(wheel)}};
}
HostEvent press(MouseButton button, int x, int y) { return mouse(MouseAction::press, button, x, y); }
HostEvent release(MouseButton button, int x, int y) { return mouse(MouseAction::release, button, x, y); }
HostEvent move(int x, int y) { return mouse(MouseAction::move, MouseButton::none, x, y); }
// The notch count rides in the wheel field; the position is where the pointer stands when the
// wheel turns.
HostEvent wheel(int notches, int x, int y) { return mouse(MouseAction::wheel, MouseButton::none, x, y, notches); }

constexpr MouseButton LEFT = MouseButton::left;
constexpr MouseButton RIGHT = MouseButton::right;
constexpr MouseButton MIDDLE = MouseButton::middle;

// Keys and mouse actions named with Shift, Ctrl or Alt hold them in the
// shift state; Shift leaves the codes of the cursor keys and the Ctrl chords
// alone, and the shift state tells those apart.
TEST(EditorKeyScript, ModifiersAreHeldInTheShiftState)
{
    // Short names for the shift-state bits that the cases combine.
    constexpr std::uint8_t SHIFT = SHIFT_FLAG_LEFT_SHIFT;
    constexpr std::uint8_t CTRL = SHIFT_FLAG_CTRL;
    constexpr std::uint8_t ALT = SHIFT_FLAG_ALT;
    struct Case {
        const char* token;
        HostEvent event;
        std::uint8_t flags;
    };
    // Shift over a cursor key keeps its code, and Ctrl+Shift+V gives the same flags as
    // Shift+Ctrl+V. A bare "ext:0x76" has the same code as Ctrl+PgDn but no flags, which is what
    // tells the two apart.
    const Case cases[] = {
        {"Right", ext(0x4D), 0},
        {"Shift+Right", ext(0x4D), SHIFT},
        {"shift+pgdn", ext(0x51), SHIFT},
        {"Shift+Home", ext(0x47), SHIFT},
        {"Shift+Del", ext(0x53), SHIFT},
        {"Ctrl+V", ch(22), CTRL},
        {"Shift+Ctrl+V", ch(22), SHIFT | CTRL},
        {"Ctrl+Shift+V", ch(22), SHIFT | CTRL},
        {"Ctrl+C", ch(3), CTRL},
        {"Ctrl+PgUp", ext(0x84), CTRL},
        {"Ctrl+PgDn", ext(0x76), CTRL},
        {"Shift+F1", ext(0x54), SHIFT},
        {"Alt+B", ext(0x30), ALT},
        {"v", ch('v'), 0},
        {"ext:0x76", ext(0x76), 0},
    };
    for (const Case& c : cases) {
        std::vector<HostEvent> events;
        std::string error;
        ASSERT_TRUE(parse_key_script(c.token, events, error)) << c.token << ": " << error;
        ASSERT_EQ(events.size(), 1u) << c.token;
        EXPECT_EQ(events[0], c.event) << c.token;
        // Checked on its own because the event comparison above ignores shift_flags.
        EXPECT_EQ(events[0].shift_flags, c.flags) << c.token;
    }
    // Shift would change these keys' codes: write the shifted key itself.
    for (const char* token : {"Shift+a", "Shift+F13", "Shift+", "Shift+Space"}) {
        std::vector<HostEvent> events;
        std::string error;
        EXPECT_FALSE(parse_key_script(token, events, error)) << token;
    }

    std::vector<HostEvent> events;
    std::string error;
    // The drag's trailing 3 gives three moves, so it yields press, three moves and release, five
    // events in all, and each click yields a press and a release: 5 + 2 + 2 + 2.
    ASSERT_TRUE(parse_key_script("Shift+drag:8,0,40,16,3 Ctrl+click:9,9 Ctrl+Shift+click:1,2 click:3,3", events, error))
        << error;
    ASSERT_EQ(events.size(), 5u + 2 + 2 + 2);
    for (std::size_t i = 0; i < events.size(); ++i) {
        // A modifier covers every event its token produces: the first five Shift, the next two
        // Ctrl, the next two both, and the bare click none.
        const std::uint8_t want = i < 5 ? SHIFT : i < 7 ? CTRL : i < 9 ? SHIFT | CTRL : 0;
        EXPECT_EQ(events[i].kind, HostInput::mouse) << i;
        EXPECT_EQ(events[i].shift_flags, want) << i;
    }
    EXPECT_EQ(events[0].mouse.action, MouseAction::press);
    EXPECT_EQ(events[4].mouse.action, MouseAction::release);
    // The release lands on the drag's end point, not where it was pressed.
    EXPECT_EQ(events[4].mouse.x, 40);
}

TEST(EditorKeyScript, MouseTokensBecomeMouseEvents)
{
    // In "drag:0,0,9,3,3" step i of 3 lands i/3 of the way, at (3,1), (6,2) and (9,3). A drag to
    // its own start still emits one move, and a repeat of 0 drops a drag entirely.
    expect_parsed({
        {"click:10,20", {press(LEFT, 10, 20), release(LEFT, 10, 20)}},
        {"rclick:0,0 MClick:319,199",
         {press(RIGHT, 0, 0), release(RIGHT, 0, 0), press(MIDDLE, 319, 199), release(MIDDLE, 319, 199)}},
        // A fast drag: one move to the end.
        {"drag:0,0,100,50", {press(LEFT, 0, 0), move(100, 50), release(LEFT, 100, 50)}},
        // A slow one: even steps, rounded to pixels, in either direction.
        {"drag:0,0,9,3,3", {press(LEFT, 0, 0), move(3, 1), move(6, 2), move(9, 3), release(LEFT, 9, 3)}},
        {"rdrag:10,10,0,5,4",
         {press(RIGHT, 10, 10), move(7, 9), move(5, 7), move(2, 6), move(0, 5), release(RIGHT, 0, 5)}},
        {"mdrag:5,5,5,5", {press(MIDDLE, 5, 5), move(5, 5), release(MIDDLE, 5, 5)}},
        // The wheel turns where the pointer is: mid-picture at first.
        {"wheel:3 click:5,6 wheel:-2 move:7,8 wheel:1*2",
         {wheel(3, 160, 100), press(LEFT, 5, 6), release(LEFT, 5, 6), wheel(-2, 5, 6), move(7, 8), wheel(1, 7, 8),
          wheel(1, 7, 8)}},
        {"a click:1,2*2 Right",
         {ch('a'), press(LEFT, 1, 2), release(LEFT, 1, 2), press(LEFT, 1, 2), release(LEFT, 1, 2), ext(0x4D)}},
        {"drag:1,1,3,3*0 move:4,5", {move(4, 5)}},
    });
}

TEST(EditorKeyScript, BadMouseTokensAreNamedWithTheReason)
{
    struct Case {
        const char* script;
        const char* reason;
    };
    // The accepted screen is x 0..319 and y 0..199; drags take 1..1000 steps; wheel notches must
    // be non-zero and within 1000 either way; numbers must be plain decimal, so 0x1 is refused.
    const Case cases[] = {
        {"click:320,0", "x 0..319, y 0..199"},
        {"rclick:0,200", "x 0..319"},
        {"click:-1,0", "x 0..319"},
        {"move:0,-1", "x 0..319"},
        {"click:1", "X,Y"},
        {"mclick:1,2,3", "X,Y"},
        {"drag:0,0,1", "X1,Y1,X2,Y2"},
        {"drag:0,0,400,1", "x 0..319"},
        {"drag:0,0,1,1,0", "1..1000"},
        {"rdrag:0,0,1,1,1001", "1..1000"},
        {"wheel:0", "notches"},
        {"wheel:1001", "notches"},
        {"wheel:-1001", "notches"},
        {"wheel:x", "whole numbers"},
        {"click:1,,2", "whole numbers"},
        {"click:", "whole numbers"},
        {"click:1,2,", "whole numbers"},
        {"wheel:1,2", "give N"},
        {"click:0x1,2", "whole numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<HostEvent> events;
        std::string error;
        // Each bad token sits between two good ones, so the error must name the bad token in
        // quotes, not a neighbour.
        EXPECT_FALSE(parse_key_script(std::string("a ") + c.script + " b", events, error));
        EXPECT_NE(error.find(std::string("\"") + c.script + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // A name that is no mouse action is an unknown key.
    std::vector<HostEvent> events;
    std::string error;
    // A prefix that is not a mouse action makes the whole token an unknown key.
    EXPECT_FALSE(parse_key_script("tap:1,2", events, error));
    EXPECT_NE(error.find("unknown key \"tap:1,2\""), std::string::npos) << error;
}

}  // namespace
