// varpack_process.h -- runs the real VARPACK program for the tests, each test
// in a fresh folder of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

struct RunResult {
    int status;          // exit status, or 128 + signal number
    std::string output;  // everything written to standard output
};

// How the program is started.
enum class RunAs {
    caller,         // as this test process
    ordinary_user,  // without root's power over permission bits (root drops to nobody);
                    // falls back on the copy hand_folder_to_ordinary_user() puts beside dir
    size_limited,   // under a 1 KiB file-size limit with SIGXFSZ ignored, as on a full disk
};

// Runs VARPACK with these arguments in folder dir, stdin empty.
RunResult run_varpack(const std::filesystem::path& dir, const std::vector<std::string>& args, RunAs as = RunAs::caller);

// The names in dir and below it, relative and sorted ("levels", "levels/CASTLE.BIN").
std::vector<std::string> listing(const std::filesystem::path& dir);

// The last line VARPACK printed, without its line break.
std::string last_line(const std::string& output);

// A fresh, empty folder for each test, removed afterwards.
class VarpackFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the next case of a table afresh.
    void empty_folder();
    // Lets an ordinary user (RunAs::ordinary_user) work in the folder.
    void hand_folder_to_ordinary_user();
    std::filesystem::path dir;

private:
    // Holds dir and, for RunAs::ordinary_user, the copy of the program.
    std::optional<ScratchFolder> scratch_;
};
