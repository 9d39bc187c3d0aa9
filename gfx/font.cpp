// font.cpp -- glyphs of the current font, drawn pixel by pixel through put_pixel.
#include "gfx/font.h"

#include <cstdarg>
#include <cstdio>

#include "gfx/frame_buffer.h"
#include "gfx/shapes.h"

namespace {

constexpr int GLYPH_BYTES = 16;
constexpr int TEXT_BUFFER = 256;
constexpr std::uint8_t TRANSPARENT = 255;

const std::uint8_t* current_font = nullptr;

}  // namespace

void set_font(const std::uint8_t* font) { current_font = font; }

void font_metrics(std::int16_t* width_out, std::int16_t* height_out)
{
    *width_out = current_font ? current_font[0] : 0;
    *height_out = current_font ? current_font[1] : 0;
}

void draw_glyph(std::uint8_t ch, std::int16_t x, std::int16_t y, std::uint8_t fg, std::uint8_t bg)
{
    if (current_font == nullptr)
        return;
    const int width = current_font[0];
    const int height = current_font[1];
    const std::uint8_t* rows = current_font + 2 + GLYPH_BYTES * ch;
    // A cell wholly inside the clip rectangle is written straight into the
    // buffer: the same pixels put_pixel would let through, without its tests.
    const bool inside = x >= clip_rect.x1 && x + width - 1 <= clip_rect.x2 && y >= clip_rect.y1 &&
                        y + height - 1 <= clip_rect.y2;
    const auto plot = [&](std::uint8_t colour, int k, int r) {
        if (inside)
            frame_buffer[(y + r) * SCREEN_WIDTH + x + k] = colour;
        else
            put_pixel(colour, wrap16(x + k), wrap16(y + r));
    };
    for (int r = 0; r < height; ++r) {
        // A glyph stores 16 rows; rows below them have no bits, like columns past 8.
        const std::uint8_t bits = r < GLYPH_BYTES ? rows[r] : 0;
        std::uint8_t mask = 0x80;
        for (int k = 0; k < width; ++k, mask = static_cast<std::uint8_t>(mask >> 1)) {
            if (bits & mask)
                plot(fg, k, r);
            else if (bg != TRANSPARENT)
                plot(bg, k, r);
        }
    }
}

void draw_text(std::uint8_t fg, std::uint8_t bg, const char* format, int x, int y, ...)
{
    char text[TEXT_BUFFER];
    std::va_list args;
    va_start(args, y);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0 || current_font == nullptr)
        return;
    const int advance = current_font[0];
    std::int16_t cx = wrap16(x);
    for (const char* p = text; *p != '\0'; ++p) {
        draw_glyph(static_cast<std::uint8_t>(*p), cx, wrap16(y), fg, bg);
        cx = wrap16(cx + advance);
    }
}
