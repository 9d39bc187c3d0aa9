// command_line.h -- the words after a subcommand: options, flags and operands.
// "--name value", "--name=value" and a one-letter alias ("-o value") are all
// taken; "--" ends the options, so that a file may start with a dash.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct OptionSpec {
    std::string_view name;  // "--stage"
    bool takes_value;
    std::string_view alias = {};  // "-o", or empty
};

struct ParsedArgs {
    std::map<std::string, std::string, std::less<>> values;  // by long name: "--stage" -> "2"
    std::set<std::string, std::less<>> flags;                // by long name: "--json"
    std::vector<std::string> operands;
};

// Nothing, with why in error, for an unknown option or a value that is missing.
std::optional<ParsedArgs> parse_args(std::span<const std::string> words, std::span<const OptionSpec> specs,
                                     std::string& error);

// A whole number within [low, high]; nothing for anything else ("2x", "", "-1").
std::optional<int> parse_number(std::string_view text, int low, int high);
