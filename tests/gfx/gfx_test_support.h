// gfx_test_support.h -- what the graphics tests share: a fresh machine per
// test and small readers of the buffer; scratch folders and whole files come
// from the test support library.
#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <utility>

#include "gfx/frame_buffer.h"
#include "platform/bios.h"
#include "platform/host_headless.h"
#include "platform/vga.h"
#include "tests/support/test_support.h"

using Point = std::pair<int, int>;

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

// Port traffic of one kind, for counting DAC writes and retrace polls.
inline int count_port_events(std::uint16_t port, bool is_write)
{
    int n = 0;
    for (const VgaPortEvent& e : vga_port_log())
        n += (e.port == port && e.is_write == is_write) ? 1 : 0;
    return n;
}
