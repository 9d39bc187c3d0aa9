// key_commands.cpp -- looking keys up in the key table, and naming them.
#include "editor/key_commands.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// An extended key comes as 0 and its scan code; no ordinary key is 0.
constexpr bool is_extended(PcKey key) { return key.ascii == 0; }

// True when the binding's kinds share a bit with the key's kind; Both (3) shares a bit with
// Ordinary (1) and with Extended (2).
constexpr bool reaches(KeyKinds kinds, bool extended)
{
    const auto wanted = static_cast<std::uint8_t>(extended ? KeyKinds::Extended : KeyKinds::Ordinary);
    return (static_cast<std::uint8_t>(kinds) & wanted) != 0;
}

// No key may reach two bindings.
constexpr bool bindings_apart()
{
    // Checked at compile time over every pair: two bindings may share a code only when their kinds
    // have no bit in common, such as one Ordinary and one Extended.
    for (const KeyBinding& a : KEY_BINDINGS)
        for (const KeyBinding& b : KEY_BINDINGS)
            if (&a != &b && a.code == b.code &&
                (static_cast<std::uint8_t>(a.kinds) & static_cast<std::uint8_t>(b.kinds)) != 0)
                return false;
    return true;
}
static_assert(bindings_apart(), "a key reaches two bindings");

constexpr int CODES = 256;

// The binding of every code, for each kind of key.
struct KeyLookup {
    std::array<const KeyBinding*, CODES> ordinary{};
    std::array<const KeyBinding*, CODES> extended{};
};

const KeyLookup& lookup()
{
    // Built once, on the first call; because of the assert above, no slot is written twice. A null
    // slot means the code has no command.
    static const KeyLookup table = [] {
        KeyLookup built;
        for (const KeyBinding& binding : KEY_BINDINGS) {
            if (reaches(binding.kinds, false))
                built.ordinary[binding.code] = &binding;
            if (reaches(binding.kinds, true))
                built.extended[binding.code] = &binding;
        }
        return built;
    }();
    return table;
}

}  // namespace

std::optional<TileCode> typed_tile(PcKey key)
{
    if (is_extended(key))
        return std::nullopt;
    return letter_tile_for(static_cast<char>(key.ascii));
}

const KeyBinding* find_binding(PcKey key)
{
    // Extended keys are looked up by scan code, ordinary keys by character. F1 (scan 59) therefore
    // finds the binding at 59, the same one ';' reaches.
    return is_extended(key) ? lookup().extended[key.scan] : lookup().ordinary[key.ascii];
}

Command command_for_key(PcKey key)
{
    // Typed tiles come before the table, so these characters always act as Right.
    if (typed_tile(key))
        return Command::CursorRight;
    const KeyBinding* binding = find_binding(key);
    return binding != nullptr ? binding->command : Command::None;
}

std::vector<PcKey> keys_reaching(const KeyBinding& binding)
{
    std::vector<PcKey> keys;
    const PcKey ordinary = ordinary_key(binding.code);
    // A character that types a tile never reaches its binding, so it is not listed.
    if (reaches(binding.kinds, false) && !typed_tile(ordinary))
        keys.push_back(ordinary);
    if (reaches(binding.kinds, true))
        keys.push_back(extended_key(binding.code));
    return keys;
}

std::vector<std::string> key_names(PcKey key)
{
    std::vector<std::string> names;
    // Keeps the first name found and drops duplicates, so a key named twice appears once.
    const auto add = [&names](std::string name) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    };
    for (const NamedPcKey& named : NAMED_PC_KEYS)
        if (pc_key(named) == key)
            add(std::string(named.name));
    if (!is_extended(key) && key.ascii > KEY_SPACE && key.ascii <= LAST_PRINTABLE)
        add(std::string(1, static_cast<char>(key.ascii)));
    // Ctrl and Alt with the typing keys.
    for (const TypingKeyScan& typing : TYPING_KEY_SCANS) {
        // Shown upper-case, so the chord of 'c' is named "Ctrl+C".
        const std::string shown(1, static_cast<char>(std::toupper(static_cast<unsigned char>(typing.key))));
        if (ctrl_chord(typing.key) == key)
            add("Ctrl+" + shown);
        if (alt_chord(typing.key) == key)
            add("Alt+" + shown);
    }
    return names;
}
