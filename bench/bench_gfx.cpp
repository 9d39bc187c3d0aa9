// One editor-like frame drawn and flipped, next to the bare copy of 64,000
// bytes that flip alone would need: the ratio tells how much the drawing adds.
#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/font.h"
#include "gfx/frame_buffer.h"
#include "gfx/shapes.h"
#include "platform/host_headless.h"

namespace {

// Runs the headless reset and graphics setup at most once per process: the static initialiser
// makes every later call do nothing.
void start_graphics_once()
{
    static const bool ready = [] {
        headless_reset();
        init_graphics();
        return true;
    }();
    (void)ready;
}

// An 8 x 8 font whose glyphs are a few distinct stripes.
std::array<std::uint8_t, FONT_SIZE> bench_font()
{
    // Two leading bytes are set to 8, then glyph c's eight rows start at byte 2 + 16 * c (glyph 1
    // at byte 18); the other eight bytes of each 16 stay zero.
    std::array<std::uint8_t, FONT_SIZE> font{};
    font[0] = 8;
    font[1] = 8;
    for (int c = 0; c < 256; ++c)
        for (int r = 0; r < 8; ++r)
            font[2 + 16 * c + r] = static_cast<std::uint8_t>(c * 7 + r * 29);
    return font;
}

void BM_GfxEditorFrame(benchmark::State& state)
{
    start_graphics_once();
    // Static, so the bytes handed to set_font outlive each run.
    static const auto font = bench_font();
    set_font(font.data());
    // Four leading bytes, then 64 pixels of i * 3, so pixel 10 is colour 30.
    std::array<std::uint8_t, 68> tile{7, 0, 7, 0};
    for (int i = 0; i < 64; ++i)
        tile[4 + i] = static_cast<std::uint8_t>(i * 3);

    for (auto _ : state) {
        clear_buffer(0);
        // Sixteen tiles of 8 pixels to a row, eight rows from y 16: tile 17 lands at x 8, y 24.
        for (int i = 0; i < 128; ++i)
            put_block(static_cast<std::int16_t>((i % 16) * 8), static_cast<std::int16_t>((i / 16) * 8 + 16),
                      tile.data());
        draw_text(11, 0, "STAGE: %d/%d", 184, 16, 3, 20);
        draw_text(11, 0, "WIDTH: %d", 184, 24, 42);
        draw_text(11, 0, "TIME: %d", 184, 32, 120);
        draw_text(11, 0, "TASK: %d", 184, 40, 1);
        draw_text(11, 0, "TITLE: %s", 0, 160, "THE CASTLE IN THE SKY");
        draw_text(11, 0, "AUTHOR: %s", 0, 168, "SOMEONE");
        draw_rect(15, 40, 16, 47, 23);
        draw_rect(14, 0, 150, 319, 155);
        flip();
        // Keeps the drawn frame's writes from being dropped as unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GfxEditorFrame);

void BM_GfxBareCopy64000(benchmark::State& state)
{
    std::vector<std::uint8_t> from(SCREEN_SIZE, 1);
    std::vector<std::uint8_t> to(SCREEN_SIZE);
    for (auto _ : state) {
        // Both buffers are marked as used, so the copy cannot be optimised away.
        benchmark::DoNotOptimize(from.data());
        std::memcpy(to.data(), from.data(), SCREEN_SIZE);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GfxBareCopy64000);

}  // namespace
