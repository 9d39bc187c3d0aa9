// png_writer.h -- indexed-colour PNG pictures written through libpng.
//
// A picture is one 8-bit palette index per pixel, row by row from the top,
// with a palette of 256 entries of red, green and blue, 8 bits each. Programs
// that show the editor's screen, its icon or its levels as pictures write
// them here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "level/result.h"
#include "level/rgb_palette.h"

// The palette of a picture: the level library's RGB palette (widen_dac_palette
// makes one from the DAC's 6-bit levels).
constexpr int PNG_PALETTE_ENTRIES = RGB_PALETTE_ENTRIES;
using PngPalette = RgbPalette;

// Each pixel becomes a scale x scale square: 1 keeps the picture's size,
// 64 makes a 16-pixel icon 1,024 pixels wide.
constexpr int MIN_PNG_SCALE = 1;
constexpr int MAX_PNG_SCALE = 64;
// The longest side, scaled, that libpng writes.
constexpr long MAX_PNG_SIDE = 1000000;

struct IndexedPicture {
    const std::uint8_t* pixels;  // width * height indices
    int width;
    int height;
    const PngPalette& palette;
};

// Writes the picture as an 8-bit indexed PNG file at path, each pixel as a
// scale x scale square (scale MIN_PNG_SCALE..MAX_PNG_SCALE, neither side
// past MAX_PNG_SIDE). When it cannot -- OutOfRange for a scale or size
// outside those, Library with libpng's message -- it has left no file of its
// own at path.
Result<void> write_indexed_png(const std::string& path, const IndexedPicture& picture, int scale);

// The same PNG as bytes in memory, for a caller that writes the file its own
// way (all or nothing, through a temporary file). The same limits and errors.
Result<std::vector<std::uint8_t>> encode_indexed_png(const IndexedPicture& picture, int scale);
