// gfx_test_support.h -- what the graphics tests share: a fresh machine per
// test, a private temporary folder, and small readers of the buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "gfx/frame_buffer.h"
#include "platform/bios.h"
#include "platform/host_headless.h"
#include "platform/vga.h"

using Point = std::pair<int, int>;
using Bytes = std::vector<std::uint8_t>;

// The frame buffer is taken once per process, as the program does; every test
// then starts from a fresh machine in mode 0x13, a black buffer and full clip.
class GfxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_reset();
        if (frame_buffer == nullptr)
            init_graphics();
        else
            bios_video(0x0013);
        clear_buffer(0);
        set_clip(0, 0, 319, 199);
    }
};

// Every pixel that is not 0.
inline std::set<Point> drawn_pixels()
{
    std::set<Point> points;
    for (int i = 0; i < SCREEN_SIZE; ++i) {
        if (frame_buffer[i] != 0)
            points.insert({i % SCREEN_WIDTH, i / SCREEN_WIDTH});
    }
    return points;
}

// The points of the rectangle with these inclusive corners.
inline std::set<Point> area_points(int x1, int y1, int x2, int y2)
{
    std::set<Point> points;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            points.insert({x, y});
    return points;
}

// A folder of its own for one test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        static int serial = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "skyvane_gfx_" + std::to_string(getpid()) + "_" + std::to_string(serial++);
        if (info != nullptr)
            name += std::string("_") + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Port traffic of one kind, for counting DAC writes and retrace polls.
inline int count_port_events(std::uint16_t port, bool is_write)
{
    int n = 0;
    for (const VgaPortEvent& e : vga_port_log())
        n += (e.port == port && e.is_write == is_write) ? 1 : 0;
    return n;
}
