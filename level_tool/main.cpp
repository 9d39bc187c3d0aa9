// skyvane-level -- levels from the command line: info, render, check, build,
// export and import.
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

#include "kit_info.h"
#include "level/tile_art.h"
#include "level_tool/build_command.h"
#include "level_tool/check_command.h"
#include "level_tool/command_line.h"
#include "level_tool/compressor.h"
#include "level_tool/export_command.h"
#include "level_tool/import_command.h"
#include "level_tool/info_command.h"
#include "level_tool/render_command.h"

namespace {

// Exit statuses: 0 when all went well, 1 when a file had a fault or a level could not be made, 2
// when the command line was wrong.
constexpr int STATUS_DONE = 0;
constexpr int STATUS_FAULT = 1;
constexpr int STATUS_USAGE = 2;

// Starts every message on standard error and is printed by --version.
constexpr std::string_view PROGRAM = "skyvane-level";

// Printed to standard output for --help, -h or help. It goes to standard error, with status 2,
// when no command is given at all.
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
    "  export FILE.OBJ...      each level as a Tiled map, with the kit's tileset\n"
    "  import MAP.tmx          a Tiled map back as a level, saved as F2 saves it\n"
    "\n"
    "'skyvane-level COMMAND --help' tells more about each;\n"
    "'skyvane-level --version' shows the kit's version.\n"
    "Exit status: 0 all went well, 1 a fault or a failed build, 2 a bad command line.\n";

// Each text below is printed as it stands by 'COMMAND --help' through run(), so it has to match
// the options table of its command.
constexpr std::string_view INFO_HELP =
    "Usage: skyvane-level info FILE.OBJ... [--json]\n"
    "\n"
    "For each level: its stage count, title and author, and for each stage its\n"
    "width, time limit in seconds, task, and how many cells are not sky. Plain\n"
    "text, one level after another; text outside printable ASCII shows as \\xNN.\n"
    "\n"
    "A file that cannot be read as a level gives one line on standard error and\n"
    "makes the exit status 1; the others are still shown.\n"
    "\n"
    "Options:\n"
    "  --json                  the same as one JSON array, an object per file\n"
    "                          (a file that cannot be read has \"error\" instead)\n";

constexpr std::string_view RENDER_HELP =
    "Usage: skyvane-level render FILE.OBJ -o OUT.png [--stage N] [--scale K]\n"
    "                           [--tiles TILS.PCX]\n"
    "\n"
    "Draws the level with the tile sheet into OUT.png, an indexed-colour PNG\n"
    "whose palette is the sheet's (as the VGA shows it: 6 bits a colour widened\n"
    "to 8). Every cell is drawn as the editor draws it: its tile, the letters\n"
    "drawn in with the editor's font, and a checker for a code the sheet does\n"
    "not hold. OUT.png is written whole or not at all.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT.png    the picture to write\n"
    "  --stage N               only stage N, counted from 1 as the editor's panel\n"
    "                          counts: 8 x its width pixels across, 64 down;\n"
    "                          without it every stage, one under another\n"
    "  --scale K               each pixel K x K (1 to 8; 1 without it)\n"
    "  --tiles TILS.PCX        the tile sheet; without it TILS.PCX found as the\n"
    "                          editor finds it: in the working folder, the\n"
    "                          installed kit's data folder, then beside this\n"
    "                          program. STD.FNT, the font, is found the same way.\n";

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
    "line on standard error; the other levels are still built, unless the\n"
    "compressor was stopped with Ctrl+C. Exit status 1 if any level failed,\n"
    "else 0.\n"
    "\n"
    "Options:\n"
    "  --compressor PROGRAM    the compressor to run\n";

constexpr std::string_view EXPORT_HELP =
    "Usage: skyvane-level export FILE.OBJ... [-o OUT.tmx|OUT.tmj] [--tiles TILS.PCX]\n"
    "\n"
    "Writes each level as a map of the Tiled map editor: FILE.tmx beside\n"
    "FILE.OBJ, or OUT (one level only), in TMX or, for a name ending in .tmj or\n"
    ".json, in Tiled's JSON. The map is orthogonal, 128 x 8 tiles of 8 x 8\n"
    "pixels: one tile layer per stage ('stage 1' ...) with the properties width,\n"
    "time (seconds) and task, and the map properties title and author. Cell\n"
    "code c is the tile c of the tileset (gid c + 1), the empty cell Tiled's\n"
    "empty cell; columns past a stage's width stay empty.\n"
    "\n"
    "Beside the map go the kit's tileset, skyvane-tiles.tsx, and its picture\n"
    "skyvane-tiles.png (each cell code's tile as the editor draws it), written\n"
    "only when missing or different. Every file is written whole or not at all.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT        the map to write (.tmx, .tmj or .json)\n"
    "  --tiles TILS.PCX        the tile sheet; without it found as the editor\n"
    "                          finds it (see 'skyvane-level render --help')\n";

constexpr std::string_view IMPORT_HELP =
    "Usage: skyvane-level import MAP.tmx|MAP.tmj|MAP.json [-o NAME]\n"
    "\n"
    "Reads a Tiled map, as export writes it and as Tiled saves it again (layer\n"
    "data as CSV or base64, plain or with zlib or gzip; the tileset embedded or\n"
    "in its own .tsx or .tsj file), and writes into the working folder exactly\n"
    "what F2 writes for that level: NAME.OBJ, NAME.TMP, NAME.000 upward and\n"
    "MKLVL.BAT. Tile layers are the stages, in order; group, object and image\n"
    "layers are skipped, each with a line on standard error.\n"
    "\n"
    "A map that cannot be a level is refused with one line naming the map, and\n"
    "the layer and the cell (column and row from 0, as Tiled counts) where they\n"
    "apply; nothing is written then, and the exit status is 1.\n"
    "\n"
    "Options:\n"
    "  -o, --output NAME       the level's name (1-8 letters, digits, _ or -);\n"
    "                          without it the map file's name\n";

// What a command came to; main() turns it into the exit status.
enum class Outcome { done, fault, usage };

// The switch covers all three outcomes. The return after it is reached only by a value outside the
// enum, and such a value counts as a usage error.
int status_of(Outcome outcome)
{
    switch (outcome) {
    case Outcome::done: return STATUS_DONE;
    case Outcome::fault: return STATUS_FAULT;
    case Outcome::usage: return STATUS_USAGE;
    }
    return STATUS_USAGE;
}

// Prints, for example, "skyvane-level render: name one level file" and then "Try 'skyvane-level
// render --help'." It returns usage so that callers can return its result directly.
Outcome usage_error(std::string_view command, std::string_view why)
{
    std::cerr << PROGRAM << ' ' << command << ": " << why << "\nTry '" << PROGRAM << ' ' << command << " --help'.\n";
    return Outcome::usage;
}

// Prints one line and returns fault. info, build and export ignore the result and keep going with
// their other operands; they record the failure in their own flag instead.
Outcome failure(std::string_view command, std::string_view line)
{
    std::cerr << PROGRAM << ' ' << command << ": " << line << '\n';
    return Outcome::fault;
}

// Looks the option up by its long name. Commands ask for "--output" even though the options table
// also lists "-o" for it. Returns nothing when the option was not given.
std::optional<std::string> value_of(const ParsedArgs& args, std::string_view option)
{
    const auto it = args.values.find(option);
    return it == args.values.end() ? std::nullopt : std::optional(it->second);
}

// Every operand is read, even after one has failed, and the error of each failed one goes to
// standard error. The whole report is still printed, and in JSON the failed files appear with
// their errors. The status is fault if any file failed.
Outcome info_command(const ParsedArgs& args)
{
    if (args.operands.empty())
        return usage_error("info", "no level to show");
    std::vector<LevelFile> files;
    bool all_read = true;
    for (const std::string& path : args.operands) {
        files.push_back(read_level_file(path));
        if (!files.back().project) {
            failure("info", path + ": " + files.back().error);
            all_read = false;
        }
    }
    std::cout << (args.flags.contains("--json") ? info_json(files) : info_text(files));
    return all_read ? Outcome::done : Outcome::fault;
}

// All checks of the command line come before any file is touched. These are: exactly one operand,
// an output, --stage between 1 and MAX_STAGES, and --scale between 1 and MAX_SCALE. A bad value
// gives status 2, not 1.
Outcome render_command(const ParsedArgs& args)
{
    if (args.operands.size() != 1)
        return usage_error("render", "name one level file");
    const auto output = value_of(args, "--output");
    if (!output)
        return usage_error("render", "no picture to write: give -o OUT.png");
    std::optional<int> stage;
    if (const auto text = value_of(args, "--stage")) {
        stage = parse_number(*text, 1, MAX_STAGES);
        if (!stage)
            return usage_error("render", "--stage takes a stage number, 1 to 20");
    }
    int scale = 1;
    if (const auto text = value_of(args, "--scale")) {
        const auto number = parse_number(*text, 1, MAX_SCALE);
        if (!number)
            return usage_error("render", "--scale takes a whole number, 1 to 8");
        scale = *number;
    }

    const std::string& path = args.operands[0];
    const LevelFile file = read_level_file(path);
    if (!file.project)
        return failure("render", path + ": " + file.error);
    // The range check above cannot know the level. A file with 3 stages and --stage 5 is refused
    // here, after decoding, as a fault.
    if (stage && *stage > file.project->stage_count)
        return failure("render", path + ": has " + std::to_string(file.project->stage_count) + " stages, no stage " +
                                     std::to_string(*stage));
    // The tile art is loaded only after the level has been read, so a bad level is reported before
    // a missing tile sheet. load_tile_art is called once for this process.
    const LoadedTileArt art = load_tile_art(value_of(args, "--tiles"));
    if (!art.ok)
        return failure("render", art.error);

    // --stage counts from 1 and render_level counts from 0, so --stage 2 draws level.stages[1].
    const LevelPicture picture = render_level(*file.project, art.art, stage ? std::optional(*stage - 1) : std::nullopt);
    const Result<void> written = write_level_png(*output, picture, art.art, scale);
    if (!written)
        return failure("render", "cannot write " + *output + ": " + written.why());
    // Reports the size after scaling. For example, a single stage 128 cells wide at --scale 2 is
    // 1024 x 2 = 2048 pixels across.
    std::cout << *output << ": " << picture.width * scale << " x " << picture.height * scale << " pixels\n";
    return Outcome::done;
}

// check_file returns one line per fault, and a sound file returns none. Printing any line at all
// makes the status fault, and every file is checked whatever came before.
Outcome check_command(const ParsedArgs& args)
{
    if (args.operands.empty())
        return usage_error("check", "no file to check");
    bool fault = false;
    for (const std::string& path : args.operands) {
        for (const std::string& line : check_file(path)) {
            std::cout << line << '\n';
            fault = true;
        }
    }
    return fault ? Outcome::fault : Outcome::done;
}

Outcome build_command(const ParsedArgs& args)
{
    if (args.operands.empty())
        return usage_error("build", "no level to build");
    // The compressor is resolved once, before any level. A missing compressor refuses the whole
    // command, and no level is started.
    const Result<std::string> compressor =
        find_compressor(value_of(args, "--compressor"), std::getenv(COMPRESSOR_VARIABLE), std::getenv("PATH"));
    if (!compressor)
        return failure("build", compressor.why());
    bool all_built = true;
    for (const std::string& name : args.operands) {
        // Each level's line as soon as it is done: a compressor may take a while.
        const Result<std::string> built = build_level(name, *compressor);
        if (built) {
            std::cout << *built << std::endl;
            continue;
        }
        all_built = false;
        failure("build", built.why());
        // An interrupted compressor stops the loop. Levels after it are not tried, and the status
        // is already fault.
        if (built.error().code == ErrorCode::Interrupted)
            break;
    }
    return all_built ? Outcome::done : Outcome::fault;
}

// -o is allowed only with one operand, and its extension must name a map format. Both are checked
// before the tile sheet is loaded.
Outcome export_command(const ParsedArgs& args)
{
    if (args.operands.empty())
        return usage_error("export", "no level to export");
    const auto output = value_of(args, "--output");
    if (output && args.operands.size() != 1)
        return usage_error("export", "-o names the map of one level only");
    if (output && !map_format_of(*output))
        return usage_error("export", "the map's name must end in .tmx, .tmj or .json");
    const LoadedTileArt art = load_tile_art(value_of(args, "--tiles"));
    if (!art.ok)
        return failure("export", art.error);
    // The tileset's files are made once and passed to every level's export, so each map refers to
    // the same tileset.
    const Result<KitTilesetFiles> tiles = kit_tileset_files(art.art);
    if (!tiles)
        return failure("export", "cannot make the tileset's picture: " + tiles.why());
    bool all_written = true;
    for (const std::string& path : args.operands) {
        // Without -o, each level's map path comes from default_map_path of its own file.
        const Result<std::string> line = export_level(path, output.value_or(default_map_path(path)), *tiles);
        if (line) {
            std::cout << *line << '\n';
        } else {
            all_written = false;
            failure("export", line.why());
        }
    }
    return all_written ? Outcome::done : Outcome::fault;
}

// A refused import writes nothing, so the notes about skipped layers are printed only after
// success. They go to standard error, and the line naming the written files goes to standard
// output.
Outcome import_command(const ParsedArgs& args)
{
    if (args.operands.size() != 1)
        return usage_error("import", "name one map file");
    const Result<ImportedMap> result = import_map(args.operands[0], value_of(args, "--output"));
    if (!result)
        return failure("import", result.why());
    for (const std::string& line : result->skipped)
        std::cerr << PROGRAM << " import: " << line << '\n';
    std::cout << result->line << '\n';
    return Outcome::done;
}

// A flag that takes no value, with -h as its short form. run() looks it up by this same name.
constexpr OptionSpec HELP_OPTION = {"--help", false, "-h"};
constexpr OptionSpec INFO_OPTIONS[] = {HELP_OPTION, {"--json", false}};
// Options that take a value have true as their second field. The third field, when given, is the
// short form.
constexpr OptionSpec RENDER_OPTIONS[] = {
    HELP_OPTION, {"--output", true, "-o"}, {"--stage", true}, {"--scale", true}, {"--tiles", true}};
constexpr OptionSpec CHECK_OPTIONS[] = {HELP_OPTION};
constexpr OptionSpec BUILD_OPTIONS[] = {HELP_OPTION, {"--compressor", true}};
constexpr OptionSpec EXPORT_OPTIONS[] = {HELP_OPTION, {"--output", true, "-o"}, {"--tiles", true}};
constexpr OptionSpec IMPORT_OPTIONS[] = {HELP_OPTION, {"--output", true, "-o"}};

// Ties a subcommand name to its help text, its options table and its handler. main matches the
// first word of the command line against name.
struct Command {
    std::string_view name;
    std::string_view help;
    std::span<const OptionSpec> options;
    Outcome (*run)(const ParsedArgs&);
};

// Searched in order by main, and the first entry whose name equals the first word runs.
constexpr Command COMMANDS[] = {
    {"info", INFO_HELP, INFO_OPTIONS, info_command},         {"render", RENDER_HELP, RENDER_OPTIONS, render_command},
    {"check", CHECK_HELP, CHECK_OPTIONS, check_command},     {"build", BUILD_HELP, BUILD_OPTIONS, build_command},
    {"export", EXPORT_HELP, EXPORT_OPTIONS, export_command}, {"import", IMPORT_HELP, IMPORT_OPTIONS, import_command},
};

// A command line that cannot be parsed gives usage, with the parser's reason. --help is honoured
// before the handler runs, so "render --help" succeeds without a level or -o.
Outcome run(const Command& command, std::span<const std::string> words)
{
    std::string error;
    const auto args = parse_args(words, command.options, error);
    if (!args)
        return usage_error(command.name, error);
    if (args->flags.contains(std::string(HELP_OPTION.name))) {
        std::cout << command.help;
        return Outcome::done;
    }
    return command.run(*args);
}

}  // namespace

int main(int argc, char** argv)
{
    // Drops the program name. std::min(argc, 1) keeps the start at argv itself when argc is 0, and
    // the list is empty then.
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    if (words.empty()) {
        std::cerr << MAIN_HELP;
        return STATUS_USAGE;
    }
    // Only the first word is tested here. "info --help" reaches run(), which prints the help of
    // info.
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        std::cout << MAIN_HELP;
        return STATUS_DONE;
    }
    if (words[0] == "--version") {
        std::cout << PROGRAM << ' ' << KIT_VERSION << '\n';
        return STATUS_DONE;
    }
    for (const Command& command : COMMANDS) {
        // The command gets the words after its name, and its outcome becomes the exit status
        // through status_of.
        if (words[0] == command.name)
            return status_of(run(command, std::span(words).subspan(1)));
    }
    std::cerr << PROGRAM << ": unknown command '" << words[0] << "'\nTry '" << PROGRAM << " --help'.\n";
    return STATUS_USAGE;
}
