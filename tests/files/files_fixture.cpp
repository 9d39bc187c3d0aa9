/*
 * Gives each test a fresh scratch folder that is current for the test's run, and a level and
 * editor state as the editor starts. fill_stage sets a stage slot's fields and tile codes that
 * repeat exactly for a given seed.
 */
#include "tests/files/files_fixture.h"

#include <algorithm>

namespace fs = std::filesystem;

std::vector<std::string> folder_listing()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives its entries in no fixed order, so sorting makes listings
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void FilesTest::reset_model()
{
    level = Level{};
    editor_state = EditorState{};
}

void fill_stage(Level& level, int s, int width, int time, int task, int seed)
{
    level.stages[s] =
        Stage{static_cast<std::uint8_t>(width), static_cast<std::int16_t>(time), static_cast<std::int16_t>(task)};
    for (int column = 0; column < GRID_COLUMNS; ++column) {
        for (int row = 0; row < GRID_ROWS; ++row) {
            // The & 0xFF keeps codes within 0-255; for example, seed 4 at stage 4, column 0, row 0
            // gives 152.
            level.grid[s][column][row] = static_cast<TileCode>((seed * 37 + column * 8 + row * 3 + s) & 0xFF);
        }
    }
}

void FilesTest::expect_same_model(const Level& before, const EditorState& state)
{
    EXPECT_EQ(level, before);
    EXPECT_EQ(editor_state, state);
}

void FilesTest::SetUp()
{
    // The folder is created before it is made current, and TearDown undoes the two steps in
    // reverse.
    scratch.emplace("files");
    folder = scratch->path();
    current.emplace(folder);
    reset_model();
}

void FilesTest::TearDown()
{
    current.reset();
    scratch.reset();
}
