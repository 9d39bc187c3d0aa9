// palette.h -- the DAC colour registers and the vertical retrace.
//
// A Palette is 768 bytes of caller memory: 256 entries of red, green, blue,
// each 0..63. Ranges first..last are inclusive and lie within 0..255; a range
// with first > last is empty. The library keeps no copy of the DAC.
#pragma once

#include <cstdint>

constexpr int PALETTE_SIZE = 768;

void set_palette_range(const std::uint8_t* palette, std::int16_t first, std::int16_t last);
void get_palette_range(std::uint8_t* palette, std::int16_t first, std::int16_t last);
void rotate_palette(std::uint8_t* palette, std::int16_t first, std::int16_t last, std::int16_t step);
void fade_palette(const std::uint8_t* palette, std::int16_t first, std::int16_t last, std::int16_t amount);
void darken_palette(const std::uint8_t* palette, std::int16_t first, std::int16_t last, std::int16_t amount);
void wait_retrace(std::int16_t count);
void load_palette_file(const char* file_name);
