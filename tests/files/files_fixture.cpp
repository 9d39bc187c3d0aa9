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

void FilesTest::reset_model() {
    level = Level{};
    editor_state = EditorState{};
}

void fill_stage(Level& level, int s, int width, int time, int task, int seed) {
    level.stages[s] = Stage{static_cast<std::uint8_t>(width), static_cast<std::int16_t>(time),
                            static_cast<std::int16_t>(task)};
    for (int column = 0; column < GRID_COLUMNS; ++column) {
        for (int row = 0; row < GRID_ROWS; ++row) {
            level.grid[s][column][row] =
                static_cast<TileCode>((seed * 37 + column * 8 + row * 3 + s) & 0xFF);
        }
    }
}

void FilesTest::expect_same_model(const Level& before, const EditorState& state) {
    EXPECT_EQ(level, before);
    EXPECT_EQ(editor_state, state);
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
