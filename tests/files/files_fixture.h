// files_fixture.h -- a fresh working folder per test, and the model helpers
// the level file tests share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "editor/editing.h"
#include "editor/session.h"
#include "level/level_format.h"
#include "tests/editor/model_print.h"
#include "tests/support/test_support.h"

// The names of the entries of the current folder, sorted.
std::vector<std::string> folder_listing();

// Fills stage s of level with width, time and task, and every one of its 128
// columns with codes derived from seed (codes up to 255, so 140 and above occur).
void fill_stage(Level& level, int s, int width, int time, int task, int seed);

// Each test runs in its own new folder under the system's temporary folder
// with a fresh session of its own; the folder is removed afterwards.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The level and the cursors as the editor starts.
    void reset_model();

    // fill_stage() of the session's level.
    void fill_stage(int s, int width, int time, int task, int seed) { ::fill_stage(level, s, width, time, task, seed); }

    // Checks that the level and the editor state are exactly the given ones.
    void expect_same_model(const Level& level_before, const EditorState& state_before);

    std::filesystem::path folder;
    Editor editor;
    Level& level = editor.level;
    EditorState& editor_state = editor.state;

private:
    std::optional<ScratchFolder> scratch;
    std::optional<CurrentFolder> current;
};
