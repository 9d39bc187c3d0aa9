// level_tool_fixture.h -- skyvane-level run as a real process, each test in
// a fresh folder of its own, with the levels in it saved by the headless
// editor from key scripts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

struct ToolRun {
    int status;       // exit status, or 128 + signal number
    std::string out;  // standard output
    std::string err;  // standard error
};

// Every file below a folder with its bytes, by relative name: two equal
// snapshots mean nothing in the folder changed.
using FolderSnapshot = std::map<std::string, Bytes>;

std::vector<std::string> lines_of(const std::string& text);

// A picture as Pillow reads it, in its own palette mode.
struct PillowPicture {
    int width = 0;
    int height = 0;
    std::string mode;  // "P" for a picture of palette indices
    Bytes pixels;      // row by row
    Bytes palette;     // 768 bytes: red, green, blue per entry
};
PillowPicture read_with_pillow(const std::filesystem::path& picture);

// Runs a program in folder with its output thrown away; its exit status. env
// sets (or, with an empty value, unsets) variables for the run only.
int run_quietly(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                const std::vector<std::pair<std::string, std::string>>& env = {});

class LevelToolTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Runs skyvane-level in dir with these arguments; env sets (or, with an
    // empty value, unsets) variables for the run only. Its temporary folder
    // (TMPDIR) is `scratch`. A non-empty run_as goes in front of the
    // program ("setpriv", options): it runs as another user.
    ToolRun run_tool(const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& env = {}) const;

    // Runs any program (argv[0] a path) in folder, its output caught.
    ToolRun run_program(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                        const std::vector<std::pair<std::string, std::string>>& env = {}) const;

    // Runs the headless editor on a key script in folder (dir when empty),
    // with STD.FNT and TILS.PCX beside it (for the run only, unless they
    // were there before); extra are more
    // of its options ("--raw", path).
    void run_editor(const std::string& script, std::filesystem::path folder = {},
                    const std::vector<std::string>& extra = {}) const;

    // An executable shell script in root, out of dir's listings (a stand-in compressor).
    std::filesystem::path write_script(const std::string& name, const std::string& body) const;

    FolderSnapshot snapshot() const;
    std::vector<std::string> listing() const;

    // From now on runs a copy of the program alone in a folder of its own,
    // with no data files beside it.
    void use_lone_tool();

    const ScratchFolder folder{"level-tool"};
    std::filesystem::path tool;  // the program run_tool starts
    std::vector<std::string> run_as;
    std::filesystem::path root;     // the test's own folder, for files kept out of dir
    std::filesystem::path dir;      // in it, the working folder
    std::filesystem::path scratch;  // in it, the program's TMPDIR: empty after every run
};
