#include "level/rgb_palette.h"

namespace {

constexpr int SIX_BIT_MASK = 63;
constexpr int WIDEN_SHIFT = 2;         // 6 bits up to 8
constexpr int REPEATED_TOP_SHIFT = 4;  // the top 2 of the 6 bits fill the 2 new low bits

}  // namespace

RgbPalette widen_dac_palette(const std::uint8_t* six_bit_levels)
{
    RgbPalette palette;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int level = six_bit_levels[i] & SIX_BIT_MASK;
        palette[i] = static_cast<std::uint8_t>((level << WIDEN_SHIFT) | (level >> REPEATED_TOP_SHIFT));
    }
    return palette;
}
