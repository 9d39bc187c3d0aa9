// shapes.cpp -- lines, rectangles, image blocks and the small integer helpers.
//
// The unclipped operations leave clipping to the caller, but every row they
// touch is still cut to the 64,000 bytes of the buffer, so a caller's slip
// costs pixels on the wrong row at worst, never memory past the buffer.
#include "gfx/shapes.h"

#include <algorithm>
#include <cstring>

#include "gfx/frame_buffer.h"

namespace {

std::int16_t block_word(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

void set_block_size(std::uint8_t* block, std::int16_t w, std::int16_t h)
{
    const auto uw = static_cast<std::uint16_t>(w);
    const auto uh = static_cast<std::uint16_t>(h);
    block[0] = low_byte(uw);
    block[1] = high_byte(uw);
    block[2] = low_byte(uh);
    block[3] = high_byte(uh);
}

// The bytes [offset, offset + count) of the buffer that exist: `skip` bytes of
// the front fall before the buffer, `count` bytes remain from `offset`.
struct BufferSpan {
    long offset;
    long skip;
    long count;
};

BufferSpan buffer_span(long offset, long count)
{
    const long begin = std::max(offset, 0L);
    const long end = std::min(offset + count, static_cast<long>(SCREEN_SIZE));
    return {begin, begin - offset, std::max(end - begin, 0L)};
}

// True when destination starts inside the source, above its first byte: the
// case where an upward copy differs from memmove.
bool overlaps_above(const std::uint8_t* from, const std::uint8_t* to, std::size_t count)
{
    const auto source = reinterpret_cast<std::uintptr_t>(from);
    const auto destination = reinterpret_cast<std::uintptr_t>(to);
    return destination > source && destination - source < count;
}

long row_offset(int x, int y) { return static_cast<long>(y) * 256 + static_cast<long>(y) * 64 + x; }

// Both endpoints plotted, drawn along the driving axis a from its lower end;
// `steep` says the driving axis is y.
void bresenham(std::uint8_t colour, std::int16_t a1, std::int16_t b1, std::int16_t a2, std::int16_t b2, bool steep)
{
    if (a1 > a2) {
        swap_int(&a1, &a2);
        swap_int(&b1, &b2);
    }
    const int b_step = b2 > b1 ? 1 : -1;
    const std::int16_t da = wrap16(a2 - a1);
    const std::int16_t db = abs_int(wrap16(b2 - b1));
    const std::int16_t straight = wrap16(2 * db);
    const std::int16_t diagonal = wrap16(2 * (db - da));
    std::int16_t error = wrap16(2 * db - da);
    std::int16_t b = b1;
    const auto plot = [&](std::int16_t a) {
        if (steep)
            put_pixel(colour, b, a);
        else
            put_pixel(colour, a, b);
    };
    plot(a1);
    for (int a = a1 + 1; a <= a2; ++a) {
        if (error >= 0) {
            b = wrap16(b + b_step);
            error = wrap16(error + diagonal);
        } else {
            error = wrap16(error + straight);
        }
        plot(static_cast<std::int16_t>(a));
    }
}

// Rows of w + 1 bytes from (x, y) downward, h + 1 of them, packed into block.
void grab_rows(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, std::uint8_t* block)
{
    std::uint8_t* pixels = block + 4;
    const long width = w + 1L;
    for (int r = 0; r <= h; ++r) {
        const BufferSpan span = buffer_span(row_offset(x, y + r), width);
        if (span.count > 0)
            std::memcpy(pixels + r * width + span.skip, frame_buffer + span.offset,
                        static_cast<std::size_t>(span.count));
    }
    set_block_size(block, w, h);
}

}  // namespace

void draw_line(std::uint8_t colour, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    const std::int16_t adx = abs_int(wrap16(x2 - x1));
    const std::int16_t ady = abs_int(wrap16(y2 - y1));
    if (adx < ady)
        bresenham(colour, y1, x1, y2, x2, true);
    else
        bresenham(colour, x1, y1, x2, y2, false);
}

void draw_rect(std::uint8_t colour, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    for (int x = x1; x <= x2; ++x) {
        put_pixel(colour, static_cast<std::int16_t>(x), y1);
        put_pixel(colour, static_cast<std::int16_t>(x), y2);
    }
    for (int y = y1; y <= y2; ++y) {
        put_pixel(colour, x1, static_cast<std::int16_t>(y));
        put_pixel(colour, x2, static_cast<std::int16_t>(y));
    }
}

void fill_rect(std::uint8_t colour, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    const long width = static_cast<long>(x2) - x1 + 1;
    for (int y = y1; y <= y2 && width > 0; ++y) {
        const BufferSpan span = buffer_span(row_offset(x1, y), width);
        if (span.count > 0)
            std::memset(frame_buffer + span.offset, colour, static_cast<std::size_t>(span.count));
    }
}

void put_block(std::int16_t x, std::int16_t y, const std::uint8_t* block)
{
    const long width = block_word(block) + 1L;
    const int height = block_word(block + 2) + 1;
    const std::uint8_t* pixels = block + 4;
    const long first = row_offset(x, y);
    if (width == 8 && first >= 0 && row_offset(x, y + height - 1) + width <= SCREEN_SIZE) {
        // A tile wholly in the buffer: rows of a fixed eight bytes, copied inline.
        for (int r = 0; r < height; ++r)
            std::memcpy(frame_buffer + first + static_cast<long>(r) * SCREEN_WIDTH, pixels + r * 8, 8);
        return;
    }
    for (int r = 0; r < height && width > 0; ++r) {
        const BufferSpan span = buffer_span(row_offset(x, y + r), width);
        if (span.count > 0)
            std::memcpy(frame_buffer + span.offset, pixels + r * width + span.skip,
                        static_cast<std::size_t>(span.count));
    }
}

void grab_block(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t* block)
{
    grab_rows(x1, y1, wrap16(x2 - x1), wrap16(y2 - y1), block);
}

void regrab_block(std::int16_t x, std::int16_t y, const std::uint8_t* size_block, std::uint8_t* block)
{
    // size_block may be block itself: its size is taken before anything is written.
    const std::int16_t w = block_word(size_block);
    const std::int16_t h = block_word(size_block + 2);
    grab_rows(x, y, w, h, block);
}

void draw_sprite_clipped(std::int16_t x, std::int16_t y, const std::uint8_t* block)
{
    const int width = block_word(block) + 1;
    const int height = block_word(block + 2) + 1;
    const std::uint8_t* pixel = block + 4;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c, ++pixel) {
            if (*pixel != 0)
                put_pixel(*pixel, wrap16(x + c), wrap16(y + r));
        }
    }
}

void draw_sprite_unclipped(std::int16_t x, std::int16_t y, const std::uint8_t* block)
{
    // 8-bit counters: up to 255 columns, and a row count of 0 means 256.
    const int columns = static_cast<std::uint8_t>(block[0] + 1);
    const int rows_byte = static_cast<std::uint8_t>(block[2] + 1);
    const int rows = rows_byte == 0 ? 256 : rows_byte;
    const std::uint8_t* pixels = block + 4;
    for (int r = 0; r < rows && columns > 0; ++r, pixels += columns) {
        const BufferSpan span = buffer_span(row_offset(x, y) + static_cast<long>(r) * SCREEN_WIDTH, columns);
        const std::uint8_t* source = pixels + span.skip;
        std::uint8_t* destination = frame_buffer + span.offset;
        for (long c = 0; c < span.count; ++c) {
            if (source[c] != 0)
                destination[c] = source[c];
        }
    }
}

void copy_bytes(const void* source, void* destination, std::uint16_t count)
{
    const auto* from = static_cast<const std::uint8_t*>(source);
    auto* to = static_cast<std::uint8_t*>(destination);
    // Upward byte by byte: a destination just above its overlapping source
    // repeats the source's first bytes, as the string move did.
    if (overlaps_above(from, to, count)) {
        for (std::uint16_t i = 0; i < count; ++i)
            to[i] = from[i];
    } else {
        std::memmove(to, from, count);
    }
}

void copy_words(const void* source, void* destination, std::uint16_t count)
{
    const auto* from = static_cast<const std::uint8_t*>(source);
    auto* to = static_cast<std::uint8_t*>(destination);
    const std::size_t bytes = std::size_t{count} * 2;
    if (overlaps_above(from, to, bytes)) {
        for (std::size_t i = 0; i < bytes; i += 2) {
            const std::uint8_t low = from[i];
            const std::uint8_t high = from[i + 1];
            to[i] = low;
            to[i + 1] = high;
        }
    } else {
        std::memmove(to, from, bytes);
    }
}

void set_word_bytes(std::uint16_t* word, std::uint8_t low, std::uint8_t high)
{
    *word = static_cast<std::uint16_t>(low | (high << 8));
}

std::uint8_t low_byte(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint8_t high_byte(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }

void swap_int(std::int16_t* a, std::int16_t* b) { std::swap(*a, *b); }

std::int16_t wrap16(int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

std::int16_t abs_int(std::int16_t value) { return value < 0 ? wrap16(-value) : value; }

int boxes_overlap(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, const std::int16_t* size)
{
    const std::int16_t w = size[0];
    const std::int16_t h = size[1];
    if (!(abs_int(wrap16(x1 - x2)) < wrap16(w - (w >> 3))))
        return 0;
    return abs_int(wrap16(y1 - y2)) < wrap16(h - (h >> 3)) ? 1 : 0;
}
