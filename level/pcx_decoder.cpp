// pcx_decoder.cpp -- locating a 256-colour PCX picture, its palette, and
// its run-length code.
//
// The image data is read in large chunks and decoded 64 bytes at a time:
// bit arithmetic over whole words finds the runs, the lone pixels between
// them are copied as they stand and each run is filled at once. Nothing is
// read or written outside the decoder's own buffers, the caller's memory
// and the raster's rectangle.
#include "level/pcx_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace {

constexpr long HEADER_SIZE = 128;
constexpr long PALETTE_BYTES = PCX_PALETTE_BYTES;
constexpr std::uint16_t ARCHIVE_END = 0xFFFF;
constexpr unsigned RUN_CODE = 0xC0;
constexpr unsigned MAX_RUN = 63;
constexpr std::uint8_t PAST_END = 0xFF;  // what a byte read past the end of the file counts as

// Header bytes that tell the 256-colour form from the others, and its size.
constexpr int HEADER_ENCODING = 2;
constexpr int HEADER_BITS_PER_PIXEL = 3;
constexpr int HEADER_XMAX = 8;
constexpr int HEADER_YMAX = 10;
constexpr int HEADER_PLANES = 65;
constexpr std::uint8_t RUN_LENGTH_ENCODING = 1;
constexpr std::uint8_t BITS_PER_PIXEL = 8;
constexpr std::uint8_t PLANES = 1;

// How much image data is read from the file at once.
constexpr std::size_t CHUNK_SIZE = 60 * 1024;

// The fast loop finds the runs among 64 bytes of image data at once, as
// bits of a 64-bit number. It copies the lone pixels between them as they
// stand and fills runs, both in pieces of 16 bytes (a run of more than 16
// with 64): a step writes up to STEP_ROOM bytes from its first pixel on and
// reads up to BLOCK_READ from its block's start.
constexpr std::size_t BLOCK = 64;
constexpr std::size_t PIECE = 16;
constexpr std::size_t LONG_RUN_FILL = 64;
constexpr std::size_t STEP_ROOM = BLOCK + LONG_RUN_FILL;
static_assert(STEP_ROOM == PCX_DECODE_SLACK);
constexpr std::size_t BLOCK_READ = BLOCK + PIECE;
constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;  // the top bit of every byte
constexpr std::uint64_t EVEN_BITS = 0x5555555555555555;
constexpr std::uint64_t GATHER_TOP_BITS = 0x0102040810204080;  // moves bit 8k to bit 56 + k

// n bytes (a multiple of 8 known to the compiler) of word's bytes from out on.
inline void fill_words(std::uint8_t* out, std::uint64_t word, std::size_t n)
{
    for (std::size_t at = 0; at < n; at += sizeof word)
        std::memcpy(out + at, &word, sizeof word);
}

// The 8 bytes at p as one number, the first byte lowest.
std::uint64_t load_word(const std::uint8_t* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (std::size_t i = 0; i < sizeof word; ++i, word >>= 8)
            swapped = swapped << 8 | (word & 0xFF);
        word = swapped;
    }
    return word;
}

// The top bits of a word's 8 bytes as 8 bits, the first byte's lowest.
std::uint64_t top_bits(std::uint64_t flags) { return ((flags & HIGH_BITS) >> 7) * GATHER_TOP_BITS >> 56; }

// The bytes among the BLOCK at in that start a run (a code of 0xC0 or more
// followed by its value), as bits, byte 0 lowest; byte 0 starts a code.
std::uint64_t find_runs(const std::uint8_t* in)
{
    std::uint64_t high = 0;  // bytes of 0xC0 or more
    for (std::size_t k = 0; k < BLOCK / 8; ++k) {
        const std::uint64_t word = load_word(in + 8 * k);
        high |= top_bits(word & (word << 1)) << (8 * k);
    }
    // A stretch of high bytes begins with a run (the byte before it is a
    // lone pixel or a run's value); from there runs and their values take
    // turns. Adding a stretch's first bit clears the stretch.
    const std::uint64_t first = high & ~(high << 1);
    const std::uint64_t from_even = ((high + (first & EVEN_BITS)) ^ high) & high;
    const std::uint64_t from_odd = high & ~from_even;
    return (from_even & EVEN_BITS) | (from_odd & ~EVEN_BITS);
}

// Up to 64 bytes in 16-byte pieces: may read and write 15 bytes beyond n.
void copy_pieces(std::uint8_t* to, const std::uint8_t* from, std::size_t n)
{
    std::memcpy(to, from, PIECE);
    for (std::size_t at = PIECE; at < n; at += PIECE)
        std::memcpy(to + at, from + at, PIECE);
}

// n bytes from offset on; those past the end of the file count as 255.
void read_at(std::FILE* file, long offset, std::uint8_t* out, std::size_t n)
{
    std::size_t got = 0;
    if (std::fseek(file, offset, SEEK_SET) == 0)
        got = std::fread(out, 1, n, file);
    std::memset(out + got, PAST_END, n - got);
}

}  // namespace

bool open_pcx_picture(const char* file_name, std::int16_t picture, PcxPicture& out)
{
    std::unique_ptr<std::FILE, PcxFileClose> owned(std::fopen(file_name, "rb"));
    std::FILE* const file = owned.get();
    if (file == nullptr)
        return false;
    long start = 0;
    long palette_start = 0;
    if (picture < 0) {
        std::fseek(file, 0, SEEK_END);
        palette_start = std::ftell(file) - PALETTE_BYTES;
    } else {
        for (int entry = 0;; ++entry) {
            const int low = std::getc(file);
            const int high = std::getc(file);
            const long length = (low == EOF || high == EOF) ? ARCHIVE_END : low | (high << 8);
            if (length == ARCHIVE_END)
                return false;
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
    read_at(file, start, header.data(), header.size());
    if (header[HEADER_ENCODING] != RUN_LENGTH_ENCODING || header[HEADER_BITS_PER_PIXEL] != BITS_PER_PIXEL ||
        header[HEADER_PLANES] != PLANES)
        return false;
    const long xmax = header[HEADER_XMAX] | header[HEADER_XMAX + 1] << 8;
    const long ymax = header[HEADER_YMAX] | header[HEADER_YMAX + 1] << 8;
    out = {std::move(owned), start + HEADER_SIZE, palette_start, xmax + 1, ymax + 1};
    return true;
}

void read_pcx_palette(const PcxPicture& pcx, std::uint8_t* palette)
{
    read_at(pcx.file.get(), pcx.palette_start, palette, PALETTE_BYTES);
    for (long i = 0; i < PALETTE_BYTES; ++i)
        palette[i] = static_cast<std::uint8_t>(palette[i] >> 2);
}

PcxRunDecoder::PcxRunDecoder(std::FILE* file, long data_start) : file_(file), chunk_(new std::uint8_t[CHUNK_SIZE])
{
    next_ = end_ = chunk_.get();
    drained_ = std::fseek(file, data_start, SEEK_SET) != 0;
}

void PcxRunDecoder::decode(std::uint8_t* out, std::size_t count, std::uint8_t* room_end)
{
    std::uint8_t* const stop = out + count;
    const std::size_t carried = std::min<std::size_t>(run_left_, count);
    std::memset(out, run_value_, carried);
    run_left_ -= static_cast<unsigned>(carried);
    out += carried;
    while (out < stop) {
        out = decode_fast(out, stop, room_end);
        if (out < stop)
            out = decode_one(out, stop);
    }
}

void PcxRunDecoder::skip_drained(unsigned long long count)
{
    const unsigned long long carried = std::min<unsigned long long>(run_left_, count);
    run_left_ -= static_cast<unsigned>(carried);
    count -= carried;
    if (count > 0)
        start_drained_runs(count);
}

inline bool PcxRunDecoder::has_byte()
{
    if (next_ < end_)
        return true;
    if (drained_)
        return false;
    next_ = chunk_.get();
    end_ = next_ + std::fread(chunk_.get(), 1, CHUNK_SIZE, file_);
    drained_ = next_ == end_;
    return !drained_;
}

// Whole blocks straight out of the chunk, as long as a block's reads lie
// in the chunk and a step's writes below room_end: each step copies the
// lone pixels up to the next run as they stand, then fills the run. A
// run that passes stop is cut there and kept; lone pixels stop at stop.
inline std::uint8_t* PcxRunDecoder::decode_fast(std::uint8_t* out, std::uint8_t* const stop,
                                                std::uint8_t* const room_end)
{
    const auto room_for_step = [&] { return room_end - out >= static_cast<std::ptrdiff_t>(STEP_ROOM); };
    const std::uint8_t* in = next_;
    const std::uint8_t* const in_end = end_;
    while (out < stop && room_for_step() && in_end - in >= static_cast<std::ptrdiff_t>(BLOCK_READ)) {
        std::size_t from = 0;  // the block's first byte not yet decoded, always a code's
        std::uint64_t runs = find_runs(in);
        for (; runs != 0 && room_for_step(); runs &= runs - 1) {
            const std::size_t at = static_cast<unsigned>(std::countr_zero(runs));
            if (!lone_pixels(out, stop, in, from, at - from))
                return stop;
            const std::uint8_t value = in[at + 1];
            const std::size_t count = in[at] - RUN_CODE;
            const std::uint64_t word = value * EVERY_BYTE;
            fill_words(out, word, PIECE);
            if (count > PIECE)
                fill_words(out + PIECE, word, LONG_RUN_FILL - PIECE);
            out += count;
            from = at + 2;
            if (out >= stop) {
                run_left_ = static_cast<unsigned>(out - stop);
                run_value_ = value;
                next_ = in + from;
                return stop;
            }
        }
        // The lone pixels after the block's last run (whose value may be
        // the byte after the block).
        if (runs == 0 && from < BLOCK && room_for_step()) {
            if (!lone_pixels(out, stop, in, from, BLOCK - from))
                return stop;
            from = BLOCK;
        }
        in += from;
    }
    next_ = in;
    return out;
}

// The n lone pixels from byte `from` of the block at in go to out, and
// out moves past them. When they reach stop only those before it go, the
// decoder goes on after them next time, and the result is false: the
// code after the last pixel wanted is not read (at a picture's end its
// run would go on below the picture).
inline bool PcxRunDecoder::lone_pixels(std::uint8_t*& out, std::uint8_t* const stop, const std::uint8_t* in,
                                       std::size_t from, std::size_t n)
{
    const auto before_stop = static_cast<std::size_t>(stop - out);
    if (before_stop <= n) {
        std::memcpy(out, in + from, before_stop);
        out = stop;
        next_ = in + from + before_stop;
        return false;
    }
    copy_pieces(out, in + from, n);
    out += n;
    return true;
}

// One code where the chunk or the destination ends, or past the end of the file.
inline std::uint8_t* PcxRunDecoder::decode_one(std::uint8_t* out, std::uint8_t* const stop)
{
    if (!has_byte()) {
        const std::size_t rest = static_cast<std::size_t>(stop - out);
        std::memset(out, PAST_END, rest);
        start_drained_runs(rest);
        return stop;
    }
    const unsigned code = *next_++;
    if (code < RUN_CODE) {
        *out = static_cast<std::uint8_t>(code);
        return out + 1;
    }
    const std::uint8_t value = has_byte() ? *next_++ : PAST_END;
    const unsigned count = code - RUN_CODE;
    const unsigned taken = static_cast<unsigned>(std::min<std::size_t>(count, static_cast<std::size_t>(stop - out)));
    std::memset(out, value, taken);
    run_left_ = count - taken;
    run_value_ = value;
    return out + taken;
}

// count pixels taken from runs of 63 of 255 that start at a code: what
// the last of them leaves.
inline void PcxRunDecoder::start_drained_runs(unsigned long long count)
{
    run_left_ = static_cast<unsigned>((MAX_RUN - count % MAX_RUN) % MAX_RUN);
    run_value_ = PAST_END;
}

namespace {

// Where n pixels from (x, y) to the right meet the raster's rectangle: the
// first column shown and how many.
struct Span {
    long first;
    long count;
};

Span clipped(const PcxRaster& raster, long x, long y, long n)
{
    const long top = std::max(raster.y1, 0L);
    const long bottom = std::min(raster.y2, raster.height - 1);
    const long first = std::max({raster.x1, 0L, x});
    const long last = std::min({raster.x2, raster.width - 1, x + n - 1});
    if (y < top || y > bottom || first > last)
        return {0, 0};
    return {first, last - first + 1};
}

void show_pixels(const PcxRaster& raster, const std::uint8_t* pixels, long x, long y, long n)
{
    const Span span = clipped(raster, x, y, n);
    if (span.count > 0)
        std::memcpy(raster.pixels + y * raster.width + span.first, pixels + (span.first - x),
                    static_cast<std::size_t>(span.count));
}

void show_run(const PcxRaster& raster, std::uint8_t value, long x, long y, long n)
{
    const Span span = clipped(raster, x, y, n);
    if (span.count > 0)
        std::memset(raster.pixels + y * raster.width + span.first, value, static_cast<std::size_t>(span.count));
}

}  // namespace

// Row by row through a buffer of one row; each row's part inside the
// rectangle goes to the raster in one copy.
void draw_pcx_picture(const PcxPicture& pcx, long left, long top, const PcxRaster& raster)
{
    PcxRunDecoder codes(pcx.file.get(), pcx.data_start);
    const auto width = static_cast<std::size_t>(pcx.width);
    const std::unique_ptr<std::uint8_t[]> row(new std::uint8_t[width + STEP_ROOM]);
    const long bottom = top + pcx.height - 1;
    long y = top;
    // Rows only go down: once below the raster nothing more can show.
    while (y <= bottom && y < raster.height) {
        if (y < 0 && codes.drained()) {
            // Above the raster after the end of the file only the place in
            // the runs of 255 matters.
            const long rows = std::min(-y, bottom - y + 1);
            codes.skip_drained(static_cast<unsigned long long>(rows) * width);
            y += rows;
            continue;
        }
        codes.decode(row.get(), width, row.get() + width + STEP_ROOM);
        show_pixels(raster, row.get(), left, y, pcx.width);
        ++y;
    }
    // The last code's run goes on below the picture, from its left edge on each row.
    for (long rest = codes.run_left(); y > bottom && rest > 0 && y < raster.height; ++y) {
        const long n = std::min(rest, pcx.width);
        show_run(raster, codes.run_value(), left, y, n);
        rest -= n;
    }
}
