// pcx_support.h -- PCX files made by hand for the reader tests.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx_test_support.h"

struct PcxFields {
    int xmax = 0, ymax = 0;
    int xmin = 0, ymin = 0;
    int bits_per_pixel = 8, planes = 1, encoding = 1;
    int bytes_per_line = 0;  // 0: xmax + 1
};

// An 8-bit component per entry, as PCX stores it.
inline Bytes test_palette_rgb(int seed = 0)
{
    Bytes rgb(768);
    for (int i = 0; i < 768; ++i)
        rgb[i] = static_cast<std::uint8_t>(i * 37 + seed * 11 + i / 3);
    return rgb;
}

inline Bytes pcx_header(const PcxFields& f)
{
    Bytes h(128, 0);
    const auto put16 = [&h](int at, int v) {
        h[at] = static_cast<std::uint8_t>(v & 0xFF);
        h[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    h[0] = 10;
    h[1] = 5;
    h[2] = static_cast<std::uint8_t>(f.encoding);
    h[3] = static_cast<std::uint8_t>(f.bits_per_pixel);
    put16(4, f.xmin);
    put16(6, f.ymin);
    put16(8, f.xmax);
    put16(10, f.ymax);
    h[65] = static_cast<std::uint8_t>(f.planes);
    put16(66, f.bytes_per_line != 0 ? f.bytes_per_line : f.xmax + 1);
    return h;
}

// Header, image data, the marker byte 12 and the palette; with an empty
// palette the file ends right after the data.
inline Bytes make_pcx(const PcxFields& f, const Bytes& data, const Bytes& palette_rgb)
{
    Bytes file = pcx_header(f);
    file.insert(file.end(), data.begin(), data.end());
    if (!palette_rgb.empty()) {
        file.push_back(12);
        file.insert(file.end(), palette_rgb.begin(), palette_rgb.end());
    }
    return file;
}

// The pixels of a block reader result, header dropped.
inline Bytes block_pixels(const std::uint8_t* block)
{
    const int w = (block[0] | block[1] << 8) + 1;
    const int h = (block[2] | block[3] << 8) + 1;
    return Bytes(block + 4, block + 4 + w * h);
}
