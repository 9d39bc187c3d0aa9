// key_script.cpp -- reading key scripts into host keys.
#include "tools/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "platform/host_headless.h"

namespace {

struct NamedKey {
    const char* name;
    HostKey key;
};

// Ordinary keys have a zero scan code and extended keys a zero character; push_script_keys tells
// them apart by that.
constexpr HostKey ordinary(std::uint8_t ascii) { return HostKey{ascii, 0, false}; }
constexpr HostKey extended(std::uint8_t scan) { return HostKey{0, scan, false}; }

// Searched front to back by parse_single_key; "esc" and "escape" give the same key.
constexpr NamedKey NAMED_KEYS[] = {
    {"esc", ordinary(27)},       {"escape", ordinary(27)},  {"enter", ordinary(13)},
    {"backspace", ordinary(8)},  {"tab", ordinary(9)},      {"space", ordinary(32)},
    {"f1", extended(0x3B)},      {"f2", extended(0x3C)},    {"f3", extended(0x3D)},
    {"f4", extended(0x3E)},      {"f5", extended(0x3F)},    {"f6", extended(0x40)},
    {"f7", extended(0x41)},      {"f8", extended(0x42)},    {"f9", extended(0x43)},
    {"f10", extended(0x44)},     {"home", extended(0x47)},  {"up", extended(0x48)},
    {"pgup", extended(0x49)},    {"left", extended(0x4B)},  {"right", extended(0x4D)},
    {"end", extended(0x4F)},     {"down", extended(0x50)},  {"pgdn", extended(0x51)},
    {"ins", extended(0x52)},     {"del", extended(0x53)},
};

bool same_name(std::string_view a, std::string_view b)
{
    // The four-iterator std::equal also compares lengths, so "f1" does not match "f10"; the
    // unsigned char cast keeps tolower defined for bytes above 127.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// "0xNN" with one or two hex digits.
bool parse_code(std::string_view text, std::uint8_t& code)
{
    // Three or four characters means one or two hex digits after the prefix, so the value never
    // exceeds 0xFF and the cast below loses nothing.
    if (text.size() < 3 || text.size() > 4 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    unsigned value = 0;
    // from_chars takes no "0x" prefix or sign, so parsing starts after the prefix; the end check
    // rejects trailing text such as "0x1g".
    const auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
    if (ec != std::errc{} || end != text.data() + text.size())
        return false;
    code = static_cast<std::uint8_t>(value);
    return true;
}

bool parse_single_key(std::string_view token, HostKey& key)
{
    // A single character is tried first, so "7" is the key 7, and longer tokens such as "f1" fall
    // through to the names.
    if (token.size() == 1) {
        key = ordinary(static_cast<std::uint8_t>(token[0]));
        return true;
    }
    std::uint8_t code = 0;
    if (parse_code(token, code)) {
        key = ordinary(code);
        return true;
    }
    constexpr std::string_view EXT = "ext:";
    // The size test needs something after "ext:", and the prefix matches in any case, so
    // "EXT:0x48" gives the extended key 0x48.
    if (token.size() > EXT.size() && same_name(token.substr(0, EXT.size()), EXT) &&
        parse_code(token.substr(EXT.size()), code)) {
        key = extended(code);
        return true;
    }
    for (const NamedKey& named : NAMED_KEYS)
        if (same_name(token, named.name)) {
            key = named.key;
            return true;
        }
    return false;
}

// A key with an optional "*N" repeat. A lone "*" (or "x*") is the key itself.
bool parse_key_token(std::string_view token, std::vector<HostKey>& keys)
{
    std::string_view name = token;
    int repeat = 1;
    const auto star = token.rfind('*');
    // The last '*' counts only with a name before it and digits after it; "Right*15" splits into
    // "Right" and 15, while a lone "*" stays the whole name.
    if (star != std::string_view::npos && star > 0 && star + 1 < token.size()) {
        const auto [end, ec] = std::from_chars(token.data() + star + 1, token.data() + token.size(), repeat);
        // A negative count is refused; a count of 0 is accepted and adds no keys.
        if (ec != std::errc{} || end != token.data() + token.size() || repeat < 0)
            return false;
        name = token.substr(0, star);
    }
    HostKey key{};
    if (!parse_single_key(name, key))
        return false;
    keys.insert(keys.end(), static_cast<std::size_t>(repeat), key);
    return true;
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool parse_key_script(std::string_view script, std::vector<HostKey>& keys, std::string& error)
{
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
                // A backslash takes the next byte as it stands; one at the very end is pushed
                // itself, then the loop reports the text unterminated.
                if (typed == '\\' && at < script.size())
                    typed = script[at++];
                keys.push_back(ordinary(static_cast<std::uint8_t>(typed)));
            }
        } else {
            // A token runs to the next white space, so a quote inside a token belongs to it.
            const std::size_t start = at;
            while (at < script.size() && !is_space(script[at]))
                ++at;
            const std::string_view token = script.substr(start, at - start);
            if (!parse_key_token(token, keys)) {
                error = "unknown key \"" + std::string(token) + "\"";
                return false;
            }
        }
    }
    return true;
}

void push_script_keys(const std::vector<HostKey>& keys)
{
    for (const HostKey& key : keys) {
        // A key with a character, or with neither character nor scan code, goes out as ordinary,
        // so ext:0x00 is pushed as the ordinary key 0.
        if (key.ascii != 0 || key.scan == 0)
            headless_push_key(key.ascii);
        else
            headless_push_extended(key.scan);
    }
}
