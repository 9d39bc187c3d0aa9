// Fuzz target: text drawn with arbitrary font bytes, texts and clip rectangles.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "gfx/font.h"
#include "gfx/frame_buffer.h"
#include "platform/host_headless.h"

namespace {

std::int16_t word_at(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        headless_reset();
        init_graphics();
        return true;
    }();
    (void)ready;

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

    const std::string text(reinterpret_cast<const char*>(data + HEAD + font_bytes), size - HEAD - font_bytes);
    draw_text(fg, bg, "%s", x, y, text.c_str());
    draw_text(fg, bg, "%s%s", x, y, text.c_str(), text.c_str());   // past 255 characters
    if (!text.empty())
        draw_glyph(static_cast<std::uint8_t>(text[0]), x, y, fg, bg);
    std::int16_t w = 0, h = 0;
    font_metrics(&w, &h);
    return 0;
}
