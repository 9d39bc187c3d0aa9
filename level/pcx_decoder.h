// pcx_decoder.h -- the core of the 256-colour PCX readers, with no display
// behind it: finding a picture in its file or archive, its palette in the
// DAC's 6 bits, and its run-length code decoded into memory or drawn onto a
// raster of the caller's. The tile art (tile_art.h) cuts the tile sheet with
// it; the graphics library's readers (gfx/pcx.h) are this plus the frame
// buffer and the DAC. Standard library only.
//
// picture < 0: the file is one PCX picture. picture >= 0: the file is an
// archive of pictures, each behind a 16-bit little-endian length, and picture
// numbers the entry from 0. Once a picture is found, reads are not checked: a
// byte past the end of the file reads as 255, so a truncated picture ends in
// runs of colour 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

constexpr int PCX_PALETTE_BYTES = 768;  // 256 entries of red, green, blue

struct PcxFileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A located picture whose header passed: its open file, where its data and
// palette lie, its size.
struct PcxPicture {
    std::unique_ptr<std::FILE, PcxFileClose> file;
    long data_start = 0;
    long palette_start = 0;
    long width = 0;
    long height = 0;
};

// Opens file_name and finds picture in it. False when the file does not
// open, the archive has no such entry or the picture is not 8 bits per pixel
// in one run-length coded plane.
bool open_pcx_picture(const char* file_name, std::int16_t picture, PcxPicture& out);

// The picture's 768 palette bytes, each scaled to the DAC's 6 bits.
void read_pcx_palette(const PcxPicture& pcx, std::uint8_t* palette);

// How far past the pixels asked for a decode may write when given the room.
constexpr std::size_t PCX_DECODE_SLACK = 128;

// The image data, read from the file a chunk at a time and decoded into
// pixels. Runs are not bound to what one call fills: a run cut short at the
// end of one destination goes on at the start of the next.
class PcxRunDecoder {
public:
    PcxRunDecoder(std::FILE* file, long data_start);

    // Fills the count pixels from out on. The memory up to room_end (out +
    // count or beyond; PCX_DECODE_SLACK beyond lets the fast path run to the
    // end) may be written past them.
    void decode(std::uint8_t* out, std::size_t count, std::uint8_t* room_end);

    // Every byte of the file has been read: from here on each code is a run
    // of 63 pixels of 255.
    bool drained() const { return drained_ && next_ == end_; }

    // Passes over count pixels once drained, without writing them.
    void skip_drained(unsigned long long count);

    // The pixels the last run has still to give after what was decoded, and their value.
    unsigned run_left() const { return run_left_; }
    std::uint8_t run_value() const { return run_value_; }

private:
    bool has_byte();
    std::uint8_t* decode_fast(std::uint8_t* out, std::uint8_t* stop, std::uint8_t* room_end);
    bool lone_pixels(std::uint8_t*& out, std::uint8_t* stop, const std::uint8_t* in, std::size_t from, std::size_t n);
    std::uint8_t* decode_one(std::uint8_t* out, std::uint8_t* stop);
    void start_drained_runs(unsigned long long count);

    std::FILE* file_;
    std::unique_ptr<std::uint8_t[]> chunk_;
    const std::uint8_t* next_;
    const std::uint8_t* end_;
    bool drained_;
    unsigned run_left_ = 0;
    std::uint8_t run_value_ = 0;
};

// Rows of `width` palette indices, `height` of them, and the rectangle of it
// that may be drawn on (inclusive edges, cut to the raster; x1 > x2 or
// y1 > y2 is empty).
struct PcxRaster {
    std::uint8_t* pixels;
    long width;
    long height;
    long x1, y1, x2, y2;
};

// The picture with its top-left pixel at (left, top) of the raster, row by
// row, each row's part inside the rectangle copied; rows past the raster's
// bottom are not decoded. A run that goes past the picture's last pixel goes
// on below it, from its left edge on each row.
void draw_pcx_picture(const PcxPicture& pcx, long left, long top, const PcxRaster& raster);
