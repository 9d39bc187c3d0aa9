// main.cpp -- the editor program: its few options, then the editor itself.
//
//   skyvane-editor [--levels-folder] [--recover [N]]
//   skyvane-editor [--levels-folder] --list-recovery | --discard-recovery N|all
//   skyvane-editor --help | --version
//
// Without options it works in the current folder as it always has.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "editor/editor.h"
#include "editor/recovery_commands.h"
#include "kit_info.h"
#include "level/safe_file.h"

namespace {

namespace fs = std::filesystem;

// Shown by --version, and used as the program's name in messages when argc is 0.
constexpr const char* INSTALLED_NAME = "skyvane-editor";
// Inside the home folder; the desktop's menu entry starts the editor there.
constexpr const char* LEVELS_FOLDER = "Skyvane";
// main ends with 0 after help, version or a successful run, 1 when work fails, and 2 when the
// command line is refused.
constexpr int STATUS_FAILED = 1;
constexpr int STATUS_BAD_COMMAND_LINE = 2;

void print_help(const std::string& name)
{
    // The three usage lines take the name as started, and the fourth %s puts LEVELS_FOLDER after
    // ~/; the arguments must stay in that order.
    std::printf(
        "Usage: %s [--levels-folder] [--recover [N]]\n"
        "       %s [--levels-folder] --list-recovery | --discard-recovery N|all\n"
        "       %s --help | --version\n"
        "\n"
        "The Skyvane level editor: paints the stages of a level for the TI-86 game\n"
        "Skyvane in a window and saves the level with the files that build it.\n"
        "\n"
        "Options:\n"
        "  --levels-folder  work in ~/%s, made when missing, instead of the current\n"
        "                   folder (the desktop's menu entry starts the editor so)\n"
        "  --recover [N]    start with the unsaved changes of recovery copy N of this\n"
        "                   folder (1, the newest, when N is left out); once saved,\n"
        "                   the copy is removed\n"
        "  --list-recovery  list this folder's recovery copies, newest first: when\n"
        "                   written, the level's name, its stages and cells in use;\n"
        "                   status 1 when there are none (needs no display)\n"
        "  --discard-recovery N|all\n"
        "                   remove recovery copy N, or all of this folder's, showing\n"
        "                   each first\n"
        "  --help           show this text and end\n"
        "  --version        show the version and end\n"
        "\n",
        name.c_str(), name.c_str(), name.c_str(), LEVELS_FOLDER);
    // Printed with fputs because this text takes no values, so nothing in it is read as a format.
    std::fputs(
        "Keys:\n"
        "  arrows PgUp PgDn Home End   move the stage cursor\n"
        "  a d w s                     pick a tile\n"
        "  Space  l  Del               place the tile; fill the row with it; clear\n"
        "  A-Z . , ? !                 type a letter tile\n"
        "  0-7                         stamp a brush\n"
        "  + -   z u   t               stage width, time limit, task\n"
        "  F1                          title and author\n"
        "  F2  F3                      save, load a level (asks for its name)\n"
        "  F5 F6 F7 F8                 stage: delete, insert, previous, next\n"
        "  F9 F10                      drop the last stage, add one at the end\n"
        "  Ctrl+Z  Ctrl+Y              undo, redo a change to the level\n"
        "  Shift+cursor keys           select cells as the cursor moves\n"
        "  Ctrl+C  Ctrl+X              copy, cut the selection (or the cursor's cell)\n"
        "  Ctrl+V  Shift+Ctrl+V        paste at the cursor; with empty cells as holes\n"
        "  Ctrl+L  Ctrl+B  Del         fill the selection; bucket fill; empty it\n"
        "  Ctrl+D                      duplicate the stage\n"
        "  Ctrl+PgUp  Ctrl+PgDn        move the stage earlier, later\n"
        "  F12                         every key and what the mouse does, on screen\n"
        "  Alt+Enter                   full screen on and off\n"
        "  Esc                         quit; nothing is asked on the way out\n"
        "\n"
        "Mouse:\n"
        "  left click or drag          place the tile in the stage; pick a tile\n"
        "  right click or drag         clear cells\n"
        "  middle click                take the tile under the pointer into the picker\n"
        "  wheel, click on scroll bar  move along the stage\n"
        "  Shift+drag                  select cells; in the picker, take a stamp\n"
        "  Ctrl+click                  paste there (Ctrl+Shift+click: with holes)\n"
        "\n",
        stdout);
    // The single %s names the kit's data folder, which is searched between the current folder and
    // the program's own.
    std::printf(
        "Files:\n"
        "  Levels are saved in and loaded from the current folder: F2 writes NAME.OBJ,\n"
        "  the build inputs NAME.TMP and NAME.000 onwards, and MKLVL.BAT.\n"
        "  While the level holds unsaved changes, a recovery copy of it is kept in\n"
        "  $XDG_STATE_HOME/skyvane/ (~/.local/state/skyvane/), one per session, so no\n"
        "  session replaces another's; --recover starts from one. A copy goes when its\n"
        "  session ends with nothing unsaved, when it is recovered and saved, or with\n"
        "  --discard-recovery; copies of folders that no longer exist go after 30 days.\n"
        "  The font STD.FNT and the tile sheet TILS.PCX are read from the first of\n"
        "  these folders that holds them:\n"
        "    the current folder (a tile sheet of your own there wins)\n"
        "    %s\n"
        "    the folder of the program itself\n",
        KIT_DATA_DIR);
}

// Makes the levels folder the working folder, creating it on first use.
bool enter_levels_folder(const std::string& name)
{
    // An empty home would make home / LEVELS_FOLDER a path relative to the current folder, so it
    // is refused.
    const fs::path home = home_folder();
    if (home.empty()) {
        std::fprintf(stderr, "%s: no home folder to keep the levels folder in\n", name.c_str());
        return false;
    }
    const fs::path folder = home / LEVELS_FOLDER;
    std::error_code error;
    // create_directories reports no error when the folder already exists; the change of folder is
    // tried only if creating succeeded, and the one error_code reports whichever step failed.
    fs::create_directories(folder, error);
    if (!error)
        fs::current_path(folder, error);
    if (error) {
        std::fprintf(stderr, "%s: can't work in the levels folder %s: %s\n", name.c_str(), folder.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Messages and the commands printed for the user use the name the program was started by, e.g.
    // "skyvane-editor" from "/usr/bin/skyvane-editor".
    const std::string name = argc > 0 ? fs::path(argv[0]).filename().string() : INSTALLED_NAME;
    bool levels_folder = false;
    RecoverRequest recover;
    enum class Action { Edit, List, Discard } action = Action::Edit;
    std::string_view discard;
    // Options are read left to right: --help or --version ends at once wherever it stands, and a
    // later --list-recovery or --discard-recovery replaces an earlier action.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            print_help(name);
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", INSTALLED_NAME, KIT_VERSION);
            return 0;
        }
        if (arg == "--levels-folder") {
            levels_folder = true;
            continue;
        }
        if (arg == "--recover") {
            recover.recover = true;
            // The number after --recover is optional and taken only when parse_copy_number accepts
            // it; otherwise the next argument is read as an option of its own, e.g. "--recover
            // --levels-folder" keeps the default number.
            if (i + 1 < argc)
                if (const std::optional<int> number = parse_copy_number(argv[i + 1])) {
                    recover.number = *number;
                    ++i;
                }
            continue;
        }
        if (arg == "--list-recovery") {
            action = Action::List;
            continue;
        }
        if (arg == "--discard-recovery") {
            // Unlike --recover, this option needs its value: a missing value, or one
            // is_copy_choice rejects, ends with status 2.
            if (i + 1 == argc || !is_copy_choice(argv[i + 1])) {
                std::fprintf(stderr, "%s: --discard-recovery takes a copy's number or all; see %s --list-recovery\n",
                             name.c_str(), name.c_str());
                return STATUS_BAD_COMMAND_LINE;
            }
            action = Action::Discard;
            // The value is consumed here; the string_view points into argv, which lives as long as
            // main.
            discard = argv[++i];
            continue;
        }
        // The editor opens levels with F3: a file name here would be ignored silently.
        std::fprintf(stderr, "%s: %s '%s'; see %s --help\n", name.c_str(),
                     arg.starts_with('-') ? "unknown option" : "unexpected argument", argv[i], name.c_str());
        return STATUS_BAD_COMMAND_LINE;
    }
    // The folder is entered before any recovery command or the editor runs, because recovery
    // copies belong to the working folder.
    if (levels_folder && !enter_levels_folder(name))
        return STATUS_FAILED;
    // Commands are named as the user started this one, folder included.
    const std::string program = name + (levels_folder ? " --levels-folder" : "");
    // Listing and discarding return their own status and never create the editor, so they run
    // without a display.
    if (action == Action::List)
        return list_recovery(program);
    if (action == Action::Discard)
        return discard_recovery(program, discard);
    const auto editor = std::make_unique<Editor>();
    // Recovery is set up on the editor's work before it runs; its message goes to stderr whether
    // or not editing may go on.
    const RecoverySetUp recovery = set_up_recovery(editor->work, recover, program);
    std::fputs(recovery.line.c_str(), stderr);
    if (!recovery.go_on)
        return STATUS_FAILED;
    // run_editor's success becomes status 0, its failure status 1.
    return run_editor(*editor) ? 0 : STATUS_FAILED;
}
