// Reading key scripts into the keys the host delivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/key_script.h"

// Global, where the comparisons of std::vector<HostKey> look for them.
bool operator==(const HostKey& a, const HostKey& b)
{
    return a.ascii == b.ascii && a.scan == b.scan && a.closed == b.closed;
}

std::ostream& operator<<(std::ostream& out, const HostKey& key)
{
    return out << (key.ascii != 0 ? "ch " : "ext ") << int(key.ascii != 0 ? key.ascii : key.scan);
}

namespace {

HostKey ch(int code) { return HostKey{static_cast<std::uint8_t>(code), 0, false}; }
HostKey ext(int scan) { return HostKey{0, static_cast<std::uint8_t>(scan), false}; }

TEST(EditorKeyScript, TokensBecomeKeys)
{
    struct Case {
        const char* script;
        std::vector<HostKey> keys;
    };
    const Case cases[] = {
        {"", {}},
        {"  # only a comment\n\t", {}},
        {"a + 7 ?", {ch('a'), ch('+'), ch('7'), ch('?')}},
        {"\"Hi there\"", {ch('H'), ch('i'), ch(' '), ch('t'), ch('h'), ch('e'), ch('r'), ch('e')}},
        {"\"say \\\"x\\\" \\\\\"", {ch('s'), ch('a'), ch('y'), ch(' '), ch('"'), ch('x'), ch('"'), ch(' '), ch('\\')}},
        {"\"# not a comment\"x", {ch('#'), ch(' '), ch('n'), ch('o'), ch('t'), ch(' '), ch('a'), ch(' '), ch('c'),
                                  ch('o'), ch('m'), ch('m'), ch('e'), ch('n'), ch('t'), ch('x')}},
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<HostKey> keys;
        std::string error;
        EXPECT_TRUE(parse_key_script(c.script, keys, error)) << error;
        EXPECT_EQ(keys, c.keys);
    }
}

TEST(EditorKeyScript, BadTokensAreNamed)
{
    struct Case {
        const char* script;
        const char* in_error;
    };
    const Case cases[] = {
        {"Right Sideways", "Sideways"}, {"\"open", "unterminated"}, {"Right*x", "Right*x"}, {"0x", "0x"},
        {"0x123", "0x123"},             {"ext:0xZZ", "ext:0xZZ"},    {"F11", "F11"},         {"ab", "ab"},
        {"Up*-1", "Up*-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<HostKey> keys;
        std::string error;
        EXPECT_FALSE(parse_key_script(c.script, keys, error));
        EXPECT_NE(error.find(c.in_error), std::string::npos) << error;
    }
}

}  // namespace
