// skyvane-level -- levels from the command line: info, render, check, build.
// Each subcommand prints its own help with --help. Exit status: 0 when all
// went well, 1 when a file has a fault or a level could not be made, 2 for a
// command line that cannot be understood.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "level_tool/build_command.h"
#include "level_tool/check_command.h"
#include "level_tool/command_line.h"
#include "level_tool/compressor.h"

namespace {

constexpr int STATUS_DONE = 0;
constexpr int STATUS_FAULT = 1;
constexpr int STATUS_USAGE = 2;

constexpr std::string_view PROGRAM = "skyvane-level";

constexpr std::string_view MAIN_HELP =
    "Usage: skyvane-level COMMAND [ARGUMENTS...]\n"
    "\n"
    "Levels of the Skyvane editor from the command line.\n"
    "\n"
    "Commands:\n"
    "  info FILE.OBJ...        what is in each level\n"
    "  render FILE.OBJ -o OUT.png\n"
    "                          the level drawn with the tile sheet, as a PNG\n"
    "  check FILE...           faults of project files and .85s/.86s files\n"
    "  build NAME...           NAME.86s from the files a save left, as MKLVL.BAT does\n"
    "\n"
    "'skyvane-level COMMAND --help' tells more about each.\n"
    "Exit status: 0 all went well, 1 a fault or a failed build, 2 a bad command line.\n";

constexpr std::string_view CHECK_HELP =
    "Usage: skyvane-level check FILE...\n"
    "\n"
    "Checks each file as the editor's loader (project files, NAME.OBJ) or the\n"
    "calculators' link software (TI-85/TI-86 string variable files, .85s/.86s)\n"
    "reads it; which of the two a file is, its content tells, not its name.\n"
    "Each fault is one line on standard output:\n"
    "\n"
    "  FILE: byte OFFSET, WHAT: found FOUND, expected EXPECTED\n"
    "\n"
    "A sound file gives no line. Exit status 1 if any file has a fault, else 0.\n";

constexpr std::string_view BUILD_HELP =
    "Usage: skyvane-level build NAME... [--compressor PROGRAM]\n"
    "\n"
    "Does for each level what the MKLVL.BAT of its save does: compresses the\n"
    "stage files NAME.000 upward with the outside compressor, joins NAME.TMP and\n"
    "the compressed data, and wraps them into the TI-86 string variable file\n"
    "NAME.86s (as 'VARPACK NAME.BIN 86 Skyvane level file' does). Only then are\n"
    "NAME.0??, NAME.TMP (and a NAME.BIN or NAME.KZ) removed.\n"
    "\n"
    "NAME is the name the level was saved under, with its folder if it is not\n"
    "the working one: levels/CASTLE (a trailing .OBJ is allowed).\n"
    "\n"
    "The compressor is started, without a shell, as\n"
    "  PROGRAM NAME.KZ NAME.0??\n"
    "in a scratch folder holding copies of the stage files, and must leave\n"
    "NAME.KZ there. PROGRAM is --compressor's, else $SKYVANE_COMPRESSOR's, else\n"
    "KZ.EXE from the PATH; it is one program (a path or a name), never split into\n"
    "words: wrap a compressor that needs more in a small script.\n"
    "\n"
    "A failure leaves every file of the level's folder as it was and prints one\n"
    "line on standard error; the other levels are still built. Exit status 1 if\n"
    "any level failed, else 0.\n"
    "\n"
    "Options:\n"
    "  --compressor PROGRAM    the compressor to run\n";

void print(std::string_view text) { std::cout << text; }

void complain(std::string_view command, std::string_view why) {
    std::cerr << PROGRAM << ' ' << command << ": " << why << "\nTry '" << PROGRAM << ' ' << command
              << " --help'.\n";
}

int check_main(std::span<const std::string> words) {
    static constexpr OptionSpec specs[] = {{"--help", false, "-h"}};
    std::string error;
    const auto args = parse_args(words, specs, error);
    if (!args) return complain("check", error), STATUS_USAGE;
    if (args->flags.contains("--help")) return print(CHECK_HELP), STATUS_DONE;
    if (args->operands.empty()) return complain("check", "no file to check"), STATUS_USAGE;
    bool fault = false;
    for (const std::string& path : args->operands) {
        for (const std::string& line : check_file(path)) {
            std::cout << line << '\n';
            fault = true;
        }
    }
    return fault ? STATUS_FAULT : STATUS_DONE;
}

int build_main(std::span<const std::string> words) {
    static constexpr OptionSpec specs[] = {{"--help", false, "-h"}, {"--compressor", true}};
    std::string error;
    const auto args = parse_args(words, specs, error);
    if (!args) return complain("build", error), STATUS_USAGE;
    if (args->flags.contains("--help")) return print(BUILD_HELP), STATUS_DONE;
    if (args->operands.empty()) return complain("build", "no level to build"), STATUS_USAGE;

    std::optional<std::string> option;
    if (const auto it = args->values.find("--compressor"); it != args->values.end()) option = it->second;
    const CompressorChoice compressor =
        find_compressor(option, std::getenv(COMPRESSOR_VARIABLE), std::getenv("PATH"));
    if (compressor.program.empty()) {
        std::cerr << PROGRAM << " build: " << compressor.error << '\n';
        return STATUS_FAULT;
    }
    bool all_built = true;
    for (const std::string& name : args->operands) {
        const LevelBuild result = build_level(name, compressor.program);
        (result.ok ? std::cout : std::cerr) << (result.ok ? "" : std::string(PROGRAM) + " build: ") << result.line
                                            << std::endl;
        all_built = all_built && result.ok;
    }
    return all_built ? STATUS_DONE : STATUS_FAULT;
}

struct Command {
    std::string_view name;
    int (*run)(std::span<const std::string>);
};

constexpr Command COMMANDS[] = {
    {"check", check_main},
    {"build", build_main},
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    if (words.empty()) {
        std::cerr << MAIN_HELP;
        return STATUS_USAGE;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        print(MAIN_HELP);
        return STATUS_DONE;
    }
    for (const Command& command : COMMANDS) {
        if (words[0] == command.name) return command.run(std::span(words).subspan(1));
    }
    std::cerr << PROGRAM << ": unknown command '" << words[0] << "'\nTry '" << PROGRAM << " --help'.\n";
    return STATUS_USAGE;
}
