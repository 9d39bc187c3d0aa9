// rgb_palette.h -- a palette of 256 colours as pictures store them, and the
// widening of the VGA DAC's 6-bit levels into it.
#pragma once

#include <array>
#include <cstdint>

constexpr int RGB_PALETTE_ENTRIES = 256;
// Red, green and blue of each entry in entry order, 8 bits each.
using RgbPalette = std::array<std::uint8_t, 3 * RGB_PALETTE_ENTRIES>;

// A palette of the DAC's 6-bit levels (0..63) widened to 8 bits, the top bits
// repeated below so that 0 stays 0 and 63 becomes 255.
RgbPalette widen_dac_palette(const std::uint8_t* six_bit_levels);
