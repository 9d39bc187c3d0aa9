// pcx.cpp -- the two PCX readers: the decoder core (pcx_decoder.h) with the
// frame buffer, the DAC and the Block around it.
#include "gfx/pcx.h"

#include <array>
#include <cstdlib>

#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "gfx/shapes.h"
#include "level/pcx_decoder.h"

namespace {

constexpr long MAX_BLOCK_PIXELS = 65531;  // 4 + pixels must fit a 16-bit size
constexpr std::size_t BLOCK_HEADER = 4;   // the words width - 1 and height - 1
static_assert(PCX_PALETTE_BYTES == PALETTE_SIZE);

// The frame buffer, cut to the clip rectangle (set_clip leaves a left edge
// past 319 or a top past 199 as it is).
PcxRaster screen_raster()
{
    return {frame_buffer, SCREEN_WIDTH, SCREEN_HEIGHT, clip_rect.x1, clip_rect.y1, clip_rect.x2, clip_rect.y2};
}

}  // namespace

std::int16_t load_pcx_to_screen(std::int16_t x, std::int16_t y, const char* file_name, std::int16_t picture)
{
    PcxPicture pcx;
    if (!open_pcx_picture(file_name, picture, pcx))
        return -1;
    std::array<std::uint8_t, PALETTE_SIZE> palette;
    read_pcx_palette(pcx, palette.data());
    set_palette_range(palette.data(), 0, 255);
    draw_pcx_picture(pcx, x, y, screen_raster());
    return 0;
}

std::uint8_t* load_pcx_to_block(const char* file_name, std::int16_t picture, std::uint8_t* palette,
                                std::int16_t apply_palette)
{
    PcxPicture pcx;
    if (!open_pcx_picture(file_name, picture, pcx))
        return nullptr;
    const long long pixels = static_cast<long long>(pcx.width) * pcx.height;
    if (pixels > MAX_BLOCK_PIXELS)
        return nullptr;
    read_pcx_palette(pcx, palette);
    if (apply_palette != 0)
        set_palette_range(palette, 0, 255);
    const auto count = static_cast<std::size_t>(pixels);
    auto* block = static_cast<std::uint8_t*>(std::malloc(BLOCK_HEADER + count));
    if (block == nullptr)
        return nullptr;
    // The block holds exactly the picture: the decoder gets no room beyond it.
    PcxRunDecoder codes(pcx.file.get(), pcx.data_start);
    std::uint8_t* const first = block + BLOCK_HEADER;
    codes.decode(first, count, first + count);
    const auto xmax = static_cast<std::uint16_t>(pcx.width - 1);
    const auto ymax = static_cast<std::uint16_t>(pcx.height - 1);
    block[0] = low_byte(xmax);
    block[1] = high_byte(xmax);
    block[2] = low_byte(ymax);
    block[3] = high_byte(ymax);
    return block;
}
