// pcx.cpp -- the two PCX readers and the archive walk they share.
//
// Files are read a byte at a time; a byte past the end of the file reads as
// 255, so a truncated picture ends in runs of colour 255 and nothing is ever
// read or written outside the reader's own buffers.
#include "gfx/pcx.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "gfx/shapes.h"

namespace {

constexpr long HEADER_SIZE = 128;
constexpr long PALETTE_BYTES = PALETTE_SIZE;
constexpr std::uint16_t ARCHIVE_END = 0xFFFF;
constexpr int RUN_CODE = 0xC0;
constexpr int MAX_RUN = 63;
constexpr long MAX_BLOCK_PIXELS = 65531;   // 4 + pixels must fit a 16-bit size

// Header bytes that tell the 256-colour form from the others.
constexpr int HEADER_ENCODING = 2;
constexpr int HEADER_BITS_PER_PIXEL = 3;
constexpr int HEADER_PLANES = 65;

// One thread reads each file: getc_unlocked spares a lock per byte.
int read_byte(std::FILE* file)
{
    const int c = getc_unlocked(file);
    return c == EOF ? 0xFF : c;
}

// A located picture whose header passed: where its data and palette lie, its size.
struct PcxPicture {
    std::FILE* file;
    long data_start;
    long palette_start;
    long width;
    long height;
};

// Opens file_name and finds picture (< 0: the whole file). False, with the
// file closed, when it does not open, the archive has no such entry or the
// picture is not 8 bits per pixel in one run-length coded plane.
bool open_picture(const char* file_name, std::int16_t picture, PcxPicture& out)
{
    std::FILE* file = std::fopen(file_name, "rb");
    if (file == nullptr)
        return false;
    long start = 0;
    long palette_start = 0;
    if (picture < 0) {
        std::fseek(file, 0, SEEK_END);
        palette_start = std::ftell(file) - PALETTE_BYTES;
    } else {
        for (int entry = 0;; ++entry) {
            const int low = getc_unlocked(file);
            const int high = getc_unlocked(file);
            const long length = (low == EOF || high == EOF) ? ARCHIVE_END : low | (high << 8);
            if (length == ARCHIVE_END) {
                std::fclose(file);
                return false;
            }
            if (entry == picture) {
                start = std::ftell(file);
                palette_start = start + length - PALETTE_BYTES;
                break;
            }
            std::fseek(file, length, SEEK_CUR);
        }
    }
    // A picture too short for its palette takes it from its own start.
    palette_start = std::max(palette_start, start);

    std::array<std::uint8_t, HEADER_SIZE> header;
    std::fseek(file, start, SEEK_SET);
    for (auto& byte : header)
        byte = static_cast<std::uint8_t>(read_byte(file));
    if (header[HEADER_ENCODING] != 1 || header[HEADER_BITS_PER_PIXEL] != 8 || header[HEADER_PLANES] != 1) {
        std::fclose(file);
        return false;
    }
    std::uint16_t xmax = 0;
    std::uint16_t ymax = 0;
    set_word_bytes(&xmax, header[8], header[9]);
    set_word_bytes(&ymax, header[10], header[11]);
    out = {file, start + HEADER_SIZE, palette_start, xmax + 1L, ymax + 1L};
    return true;
}

// Reads the 768 palette bytes, scaled to the DAC's 6 bits, and leaves the file
// at the start of the image data.
void read_palette(const PcxPicture& pcx, std::uint8_t* palette)
{
    std::fseek(pcx.file, pcx.palette_start, SEEK_SET);
    for (long i = 0; i < PALETTE_BYTES; ++i)
        palette[i] = static_cast<std::uint8_t>(read_byte(pcx.file) >> 2);
    std::fseek(pcx.file, pcx.data_start, SEEK_SET);
}

// The image data, read from the file in chunks into a buffer of its own and
// handed out a byte at a time: the decoders' loops keep their place in
// registers instead of in the FILE. get() gives EOF past the end of the file.
struct ByteSource {
    std::FILE* file;
    std::array<std::uint8_t, 4096> buffer;
    std::size_t next = 0;
    std::size_t end = 0;
    bool drained = false;

    int get()
    {
        if (next == end) {
            if (drained)
                return EOF;
            end = std::fread(buffer.data(), 1, buffer.size(), file);
            next = 0;
            if (end == 0) {
                drained = true;
                return EOF;
            }
        }
        return buffer[next++];
    }
};

// One code byte and what it stands for: count pixels of value.
struct Run {
    int count;
    std::uint8_t value;
};

Run read_run(ByteSource& source, int code)
{
    if (code < RUN_CODE)
        return {1, static_cast<std::uint8_t>(code)};
    const int value = source.get();
    return {code - RUN_CODE, static_cast<std::uint8_t>(value == EOF ? 0xFF : value)};
}

// Only the screen can take a pixel: the clip rectangle never reaches outside it.
void plot(std::uint8_t value, long x, long y)
{
    if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT)
        put_pixel(value, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}

// From the end of the file on every code is a run of 63 pixels of 255: draw the
// runs that finish the picture at once instead of reading them one by one.
void draw_tail(long cx, long cy, long left, long width, long long pixels)
{
    while (pixels > 0 && cy < SCREEN_HEIGHT) {
        if (cy < 0 && cx == left && pixels >= width) {
            const long long rows = std::min<long long>(-cy, pixels / width);
            pixels -= rows * width;
            cy += static_cast<long>(rows);
            continue;
        }
        const long take = static_cast<long>(std::min<long long>(pixels, left + width - cx));
        for (long px = std::max(cx, 0L); px < std::min(cx + take, static_cast<long>(SCREEN_WIDTH)); ++px)
            plot(0xFF, px, cy);
        pixels -= take;
        cx = left;
        ++cy;
    }
}

void decode_to_screen(const PcxPicture& pcx, long left, long top)
{
    const long right = left + pcx.width - 1;
    const long bottom = top + pcx.height - 1;
    long cx = left;
    long cy = top;
    bool end = false;
    ByteSource source{pcx.file, {}};
    // Rows only go down: once below the screen nothing more can show.
    while (!end && cy < SCREEN_HEIGHT) {
        const int code = source.get();
        if (code == EOF) {
            const long long left_in_picture = (right - cx + 1) + static_cast<long long>(bottom - cy) * pcx.width;
            draw_tail(cx, cy, left, pcx.width, (left_in_picture + MAX_RUN - 1) / MAX_RUN * MAX_RUN);
            return;
        }
        const Run run = read_run(source, code);
        for (int i = 0; i < run.count; ++i) {
            plot(run.value, cx, cy);
            if (++cx > right) {
                cx = left;
                if (++cy > bottom)
                    end = true;
            }
        }
    }
}

void decode_to_block(const PcxPicture& pcx, std::uint8_t* pixels, long long count)
{
    long long i = 0;
    ByteSource source{pcx.file, {}};
    while (i < count) {
        const int code = source.get();
        const Run run = read_run(source, code == EOF ? 0xFF : code);
        const long long n = std::min<long long>(run.count, count - i);
        if (n == 1)   // most codes of a detailed picture are single pixels
            pixels[i] = run.value;
        else
            std::fill_n(pixels + i, n, run.value);
        i += n;
    }
}

}  // namespace

std::int16_t load_pcx_to_screen(std::int16_t x, std::int16_t y, const char* file_name, std::int16_t picture)
{
    PcxPicture pcx;
    if (!open_picture(file_name, picture, pcx))
        return -1;
    std::array<std::uint8_t, PALETTE_SIZE> palette;
    read_palette(pcx, palette.data());
    set_palette_range(palette.data(), 0, 255);
    decode_to_screen(pcx, x, y);
    std::fclose(pcx.file);
    return 0;
}

std::uint8_t* load_pcx_to_block(const char* file_name, std::int16_t picture, std::uint8_t* palette,
                                std::int16_t apply_palette)
{
    PcxPicture pcx;
    if (!open_picture(file_name, picture, pcx))
        return nullptr;
    const long long pixels = static_cast<long long>(pcx.width) * pcx.height;
    if (pixels > MAX_BLOCK_PIXELS) {
        std::fclose(pcx.file);
        return nullptr;
    }
    read_palette(pcx, palette);
    if (apply_palette != 0)
        set_palette_range(palette, 0, 255);
    auto* block = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(4 + pixels)));
    if (block == nullptr) {
        std::fclose(pcx.file);
        return nullptr;
    }
    decode_to_block(pcx, block + 4, pixels);
    std::fclose(pcx.file);
    const auto xmax = static_cast<std::uint16_t>(pcx.width - 1);
    const auto ymax = static_cast<std::uint16_t>(pcx.height - 1);
    block[0] = low_byte(xmax);
    block[1] = high_byte(xmax);
    block[2] = low_byte(ymax);
    block[3] = high_byte(ymax);
    return block;
}
