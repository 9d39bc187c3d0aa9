#include "tests/files/files_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> folder_listing() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void fill_stage(int s, int width, int time, int task, int seed) {
    level.stages[s] = Stage{static_cast<std::uint8_t>(width), static_cast<std::int16_t>(time),
                            static_cast<std::int16_t>(task)};
    for (int column = 0; column < GRID_COLUMNS; ++column) {
        for (int row = 0; row < GRID_ROWS; ++row) {
            level.grid[s][column][row] =
                static_cast<TileCode>((seed * 37 + column * 8 + row * 3 + s) & 0xFF);
        }
    }
}

void expect_same_model(const Level& before, const EditorState& state) {
    EXPECT_EQ(level.stage_count, before.stage_count);
    EXPECT_EQ(level.title, before.title);
    EXPECT_EQ(level.author, before.author);
    for (int s = 0; s < MAX_STAGES; ++s) {
        EXPECT_EQ(level.stages[s].width, before.stages[s].width) << "stage " << s;
        EXPECT_EQ(level.stages[s].time, before.stages[s].time) << "stage " << s;
        EXPECT_EQ(level.stages[s].task, before.stages[s].task) << "stage " << s;
    }
    EXPECT_TRUE(level.grid == before.grid) << "the tiles changed";
    EXPECT_EQ(editor_state.current_stage, state.current_stage);
    EXPECT_EQ(editor_state.cursor_column, state.cursor_column);
    EXPECT_EQ(editor_state.cursor_row, state.cursor_row);
    EXPECT_EQ(editor_state.scroll_column, state.scroll_column);
    EXPECT_EQ(editor_state.picker_x, state.picker_x);
    EXPECT_EQ(editor_state.picker_y, state.picker_y);
    EXPECT_EQ(editor_state.selected_tile, state.selected_tile);
}

void FilesTest::SetUp() {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("skyvane-files-") + std::to_string(::getpid()) + "-" +
                       std::to_string(counter++) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    previous = fs::current_path();
    fs::current_path(folder);
    reset_model();
}

void FilesTest::TearDown() {
    fs::current_path(previous);
    std::error_code error;
    fs::remove_all(folder, error);
}
