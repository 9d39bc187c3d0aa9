// Fuzz target: text drawn with arbitrary font bytes, texts and clip rectangles.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_graphics.h"
#include "gfx/font.h"
#include "gfx/frame_buffer.h"
#include "platform/host_headless.h"

namespace {

const std::uint8_t* current_font_bytes = nullptr;

std::int16_t word_at(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

std::int16_t wrapped(int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// One glyph drawn, and the buffer compared with the same glyph set pixel by
// pixel against the clip rectangle: a faster way of drawing must not differ.
void check_glyph(std::uint8_t ch, std::int16_t x, std::int16_t y, std::uint8_t fg, std::uint8_t bg)
{
    static std::uint8_t expected[SCREEN_SIZE];
    std::memcpy(expected, frame_buffer, SCREEN_SIZE);
    std::int16_t width = 0, height = 0;
    font_metrics(&width, &height);
    const std::uint8_t* rows = current_font_bytes + 2 + 16 * ch;
    for (int r = 0; r < height; ++r)
        for (int k = 0; k < width; ++k) {
            const std::uint8_t bits = r < 16 ? rows[r] : 0;
            const bool set = k < 8 && (bits & (0x80 >> k)) != 0;
            if (!set && bg == 255)
                continue;
            const int px = wrapped(x + k);
            const int py = wrapped(y + r);
            if (px >= clip_rect.x1 && px <= clip_rect.x2 && py >= clip_rect.y1 && py <= clip_rect.y2)
                expected[py * SCREEN_WIDTH + px] = set ? fg : bg;
        }
    draw_glyph(ch, x, y, fg, bg);
    if (std::memcmp(expected, frame_buffer, SCREEN_SIZE) != 0) {
        std::fprintf(stderr, "glyph %d at (%d, %d) drew other pixels than its bits and the clip allow\n", ch, x, y);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_start_graphics();

    // Layout: 8 bytes of clip rectangle, 4 of position, 2 of colours, the font
    // (4,098 bytes, zero-filled when short), then the text.
    constexpr std::size_t HEAD = 14;
    if (size < HEAD)
        return 0;
    set_clip(word_at(data), word_at(data + 2), word_at(data + 4), word_at(data + 6));
    const std::int16_t x = word_at(data + 8);
    const std::int16_t y = word_at(data + 10);
    const std::uint8_t fg = data[12];
    const std::uint8_t bg = data[13];

    static std::uint8_t font[FONT_SIZE];
    std::memset(font, 0, sizeof font);
    const std::size_t font_bytes = std::min<std::size_t>(size - HEAD, FONT_SIZE);
    std::memcpy(font, data + HEAD, font_bytes);
    // Keep glyphs small enough that a run stays fast; the sizes still cover 0..16+.
    font[0] %= 24;
    font[1] %= 24;
    set_font(font);
    current_font_bytes = font;

    const std::string text(reinterpret_cast<const char*>(data + HEAD + font_bytes), size - HEAD - font_bytes);
    draw_text(fg, bg, "%s", x, y, text.c_str());
    draw_text(fg, bg, "%s%s", x, y, text.c_str(), text.c_str());  // past 255 characters
    // The first glyphs again, one by one where the text put them, each
    // against its pixels set one at a time: a run of cells is likely to
    // cross an edge of the clip somewhere.
    const std::size_t checked = std::min<std::size_t>(text.size(), 24);
    for (std::size_t i = 0; i < checked; ++i)
        check_glyph(static_cast<std::uint8_t>(text[i]), wrapped(x + static_cast<int>(i) * font[0]), y, fg, bg);
    std::int16_t w = 0, h = 0;
    font_metrics(&w, &h);
    return 0;
}
