// pcx.h -- 256-colour PCX pictures, from a single file or from an archive.
//
// picture < 0: the file is one PCX picture. picture >= 0: the file is an
// archive of pictures, each behind a 16-bit little-endian length, and picture
// numbers the entry from 0.
#pragma once

#include <cstdint>

// Draws the picture with its top-left pixel at (x, y), clipped, after sending
// its whole palette to the DAC. 0, or -1 when the file cannot be opened, the
// archive has no such entry or the picture is not 8-bit run-length PCX.
std::int16_t load_pcx_to_screen(std::int16_t x, std::int16_t y, const char* file_name, std::int16_t picture);

// Decodes the picture into a new Block (release it with std::free) and its
// palette into `palette`; sends the palette to the DAC when apply_palette is
// non-zero. Null on the failures above, for a picture of more than 65,531
// pixels, or when memory is short.
std::uint8_t* load_pcx_to_block(const char* file_name, std::int16_t picture, std::uint8_t* palette,
                                std::int16_t apply_palette);
