/*
 * Sorts a subcommand's words into option values, flags and operands in one pass from left to
 * right, checked against a table of OptionSpec; parse_number then checks a value's text on its
 * own.
 */
#include "level_tool/command_line.h"

#include <algorithm>
#include <charconv>

namespace {

const OptionSpec* find_spec(std::span<const OptionSpec> specs, std::string_view word)
{
    for (const OptionSpec& option : specs) {
        // An empty alias is skipped, so only options that declare one can be reached by a short
        // name.
        if (word == option.name || (!option.alias.empty() && word == option.alias))
            return &option;
    }
    return nullptr;
}

}  // namespace

std::optional<ParsedArgs> parse_args(std::span<const std::string> words, std::span<const OptionSpec> specs,
                                     std::string& error)
{
    ParsedArgs parsed;
    bool options_ended = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-", any word without a leading dash and every word after "--" become operands,
        // in their original order.
        if (options_ended || word.size() < 2 || word[0] != '-') {
            parsed.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        // For "--stage=2" equals is 7 and name is "--stage"; with no '=' find gives npos and
        // substr keeps the whole word.
        const std::size_t equals = word.find('=');
        const std::string_view name = std::string_view(word).substr(0, equals);
        const OptionSpec* option = find_spec(specs, name);
        if (!option) {
            error = "unknown option '" + std::string(name) + "'";
            return std::nullopt;
        }
        // Both an alias and its long name store under the long name, so a value option given twice
        // keeps its last value.
        const std::string key(option->name);
        if (!option->takes_value) {
            if (equals != std::string::npos) {
                error = "option '" + key + "' takes no value";
                return std::nullopt;
            }
            parsed.flags.insert(key);
        } else if (equals != std::string::npos) {
            parsed.values[key] = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            parsed.values[key] = words[++i];
        } else {
            error = "option '" + key + "' needs a value";
            return std::nullopt;
        }
    }
    return parsed;
}

std::optional<int> parse_number(std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A trailing character ("2x") leaves end short of the text's end; text too large for int gives
    // result_out_of_range and is refused.
    if (text.empty() || result != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (value < low || value > high)
        return std::nullopt;
    return value;
}
