// font.cpp -- glyphs of the current font, drawn pixel by pixel through put_pixel.
#include "gfx/font.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gfx/frame_buffer.h"
#include "gfx/shapes.h"

namespace {

constexpr int GLYPH_BYTES = 16;
constexpr int TEXT_BUFFER = 256;
constexpr std::uint8_t TRANSPARENT = 255;

const std::uint8_t* current_font = nullptr;

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101u;

// For each row byte, 0xFF where its bit is set, leftmost pixel first.
constexpr auto BIT_MASKS = [] {
    std::array<std::array<std::uint8_t, 8>, 256> masks{};
    for (int bits = 0; bits < 256; ++bits)
        for (int k = 0; k < 8; ++k)
            masks[bits][k] = (bits & (0x80 >> k)) != 0 ? 0xFF : 0x00;
    return masks;
}();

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
    // buffer, row by row: the same pixels put_pixel would let through, without
    // its tests. Columns past the eighth have no bits.
    if (x >= clip_rect.x1 && x + width - 1 <= clip_rect.x2 && y >= clip_rect.y1 && y + height - 1 <= clip_rect.y2) {
        std::uint8_t* out = frame_buffer + y * SCREEN_WIDTH + x;
        const bool opaque = bg != TRANSPARENT;
        for (int r = 0; r < height; ++r, out += SCREEN_WIDTH) {
            const std::uint8_t bits = r < GLYPH_BYTES ? rows[r] : 0;
            if (width == 8) {
                // Eight pixels at once, blended through the row's byte mask.
                std::uint64_t mask = 0;
                std::memcpy(&mask, BIT_MASKS[bits].data(), 8);
                std::uint64_t under = bg * EVERY_BYTE;
                if (!opaque)
                    std::memcpy(&under, out, 8);
                const std::uint64_t pixels = (fg * EVERY_BYTE & mask) | (under & ~mask);
                std::memcpy(out, &pixels, 8);
                continue;
            }
            for (int k = 0; k < width; ++k) {
                if (k < 8 && (bits & (0x80u >> k)) != 0)
                    out[k] = fg;
                else if (opaque)
                    out[k] = bg;
            }
        }
        return;
    }
    for (int r = 0; r < height; ++r) {
        // A glyph stores 16 rows; rows below them have no bits, like columns past 8.
        const std::uint8_t bits = r < GLYPH_BYTES ? rows[r] : 0;
        std::uint8_t mask = 0x80;
        for (int k = 0; k < width; ++k, mask = static_cast<std::uint8_t>(mask >> 1)) {
            if (bits & mask)
                put_pixel(fg, wrap16(x + k), wrap16(y + r));
            else if (bg != TRANSPARENT)
                put_pixel(bg, wrap16(x + k), wrap16(y + r));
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
