// font.h -- bitmap font and text.
//
// A Font is the 4,098-byte image of a font file: glyph width, glyph height,
// then 256 glyphs of 16 row bytes (bit 7 is the leftmost pixel). The caller
// owns it and keeps it alive while it is selected. A background colour of 255
// is transparent. All pixels go through put_pixel, so text is clipped.
#pragma once

#include <cstdint>

constexpr int FONT_SIZE = 4098;

void set_font(const std::uint8_t* font);
void font_metrics(std::int16_t* width_out, std::int16_t* height_out);
void draw_glyph(std::uint8_t ch, std::int16_t x, std::int16_t y, std::uint8_t fg, std::uint8_t bg);

// printf-style into a 256-byte buffer (a longer text is cut), then glyph by
// glyph from (x, y), advancing by the glyph width.
void draw_text(std::uint8_t fg, std::uint8_t bg, const char* format, int x, int y, ...)
    __attribute__((format(printf, 3, 6)));
