// The editor program's command line, as a process and without a display:
// --help and --version never open a window, anything else unknown is refused
// before one would open, and --levels-folder makes and enters ~/Skyvane.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "editor/recovery_file.h"
#include "kit_info.h"
#include "tests/editor/editor_fixture.h"

namespace {

namespace fs = std::filesystem;

// The editor in dir with no desktop to open a window on, HOME set to home.
ProcessResult run_editor(const fs::path& dir, const std::vector<std::string>& args,
                         const fs::path& home = "/nonexistent")
{
    std::vector<std::string> command{"env",      "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "HOME=" + home.string(),
                                     EDITOR_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return run_process(dir, command);
}

std::size_t line_count(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(EditorCommandLine, HelpAndVersionNeedNoDisplay)
{
    TempFolder folder;
    const ProcessResult version = run_editor(folder.path, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("skyvane-editor ") + KIT_VERSION + "\n");
    EXPECT_EQ(version.err, "");

    const ProcessResult help = run_editor(folder.path, {"--levels-folder", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: editor [--levels-folder] [--recover [N]]\n", 0), 0u) << help.out;
    // The options, the keys in short, and where the files come from and go.
    for (const std::string wanted : {"--levels-folder", "--recover", "--list-recovery", "--discard-recovery", "--help",
                                     "--version", "~/Skyvane", "Esc", "F2", "F3", "a d w s", "Ctrl+Z", "NAME.OBJ",
                                     "MKLVL.BAT", "STD.FNT", "TILS.PCX", "$XDG_STATE_HOME/skyvane/", KIT_DATA_DIR})
        EXPECT_NE(help.out.find(wanted), std::string::npos) << wanted;
    for (std::size_t start = 0, end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LT(end - start, 80u) << help.out.substr(start, end - start);
    // Neither made the levels folder nor wrote anything.
    EXPECT_TRUE(fs::is_empty(folder.path));
}

TEST(EditorCommandLine, AnythingElseIsRefusedInOneLineWithTwo)
{
    const std::vector<std::vector<std::string>> command_lines = {
        {"--bogus"}, {"-h"}, {"CASTLE.OBJ"}, {"--levels-folder", "--nope"}, {"--help=yes"}, {""},
    };
    for (const std::vector<std::string>& args : command_lines) {
        SCOPED_TRACE(args[0]);
        TempFolder folder;
        const ProcessResult run = run_editor(folder.path, args);
        // Status 2 before start-up: without a display the editor would end with 1.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(line_count(run.err), 1u) << run.err;
        EXPECT_EQ(run.err.rfind("editor: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("'" + args.back() + "'"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
}

TEST(EditorCommandLine, LevelsFolderIsMadeInTheHomeFolder)
{
    TempFolder home;
    TempFolder start;
    // Made on first use, kept as it is afterwards; then the editor starts up
    // there (and ends for want of a display).
    for (int run_number = 1; run_number <= 2; ++run_number) {
        SCOPED_TRACE(run_number);
        const ProcessResult run = run_editor(start.path, {"--levels-folder"}, home.path);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE((run.out + run.err).find("display"), std::string::npos) << run.out << run.err;
        EXPECT_TRUE(fs::is_directory(home.path / "Skyvane"));
        std::ofstream(home.path / "Skyvane" / "KEPT.OBJ") << "a level";
    }
    EXPECT_TRUE(fs::exists(home.path / "Skyvane" / "KEPT.OBJ"));
    EXPECT_TRUE(fs::is_empty(start.path));

    // A home where the folder cannot be made: one line naming it, status 1,
    // before any window is tried.
    std::ofstream(home.path / "file") << "not a folder";
    const ProcessResult refused = run_editor(start.path, {"--levels-folder"}, home.path / "file");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(line_count(refused.err), 1u) << refused.err;
    EXPECT_NE(refused.err.find((home.path / "file" / "Skyvane").string()), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("display"), std::string::npos) << refused.err;
}

}  // namespace

namespace {

// --recover looks for the copy before anything else: without one, or with a
// damaged one, it says so in one line and ends with 1, before it would find
// that there is no display.
TEST(EditorCommandLine, RecoverWithoutASoundCopyEndsBeforeAnyWindow)
{
    TempFolder folder;
    const fs::path state = folder.path / "state";
    const std::vector<std::string> env = {"XDG_STATE_HOME=" + state.string()};
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "none");
        if (damaged) {
            const RecoveryFile file =
                recovery_file_for(state / "skyvane", fs::canonical(folder.path), "20260101-000000-1");
            fs::create_directories(file.folder);
            std::ofstream(file.copy) << "not a level";
        }
        std::vector<std::string> command{"env",  "-u",        "DISPLAY",  "-u", "WAYLAND_DISPLAY",
                                         env[0], EDITOR_PATH, "--recover"};
        const ProcessResult run = run_process(folder.path, command);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(line_count(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(damaged ? "damaged" : "No recovery copy"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("display"), std::string::npos) << run.err;
    }
}

// The list and the discard of recovery copies need no display: the editor
// answers them before it would look for one.
TEST(EditorCommandLine, RecoveryCopiesAreListedAndDiscardedWithoutADisplay)
{
    TempFolder folder;
    const fs::path state = folder.path / "state";
    const auto editor = [&](const std::vector<std::string>& args) {
        std::vector<std::string> command{
            "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "XDG_STATE_HOME=" + state.string(), EDITOR_PATH};
        command.insert(command.end(), args.begin(), args.end());
        return run_process(folder.path, command);
    };
    const ProcessResult none = editor({"--list-recovery"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "no recovery copies\n");
    EXPECT_EQ(none.err, "");

    Level level;
    level.grid[0][3][4] = 17;
    const RecoveryFile file = recovery_file_for(state / "skyvane", fs::canonical(folder.path), "20260101-000000-1");
    ASSERT_EQ(write_recovery_copy(file, level, "CASTLE").why(), "");
    const ProcessResult one = editor({"--list-recovery"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(one.out.starts_with("1  ")) << one.out;
    EXPECT_TRUE(one.out.ends_with("  CASTLE, 1 stage, 1 cell\n")) << one.out;

    for (const char* bad : {"none", "0", "-1"}) {
        const ProcessResult refused = editor({"--discard-recovery", bad});
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_EQ(line_count(refused.err), 1u) << refused.err;
    }
    EXPECT_EQ(editor({"--discard-recovery"}).status, 2);
    const ProcessResult discarded = editor({"--discard-recovery", "1"});
    EXPECT_EQ(discarded.status, 0) << discarded.err;
    EXPECT_EQ(discarded.out, "Removing " + one.out);
    EXPECT_FALSE(fs::exists(file.copy));
    EXPECT_EQ(editor({"--list-recovery"}).status, 1);
}

}  // namespace
