// Fuzz target: the PCX readers on arbitrary files, single pictures and archives,
// at positions inside and outside the screen. Both readers are held to a plain
// decoding of the same bytes, one code and one pixel at a time, written here
// apart from the readers' own span-at-a-time decoder.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "fuzz/fuzz_graphics.h"
#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "platform/host_headless.h"
#include "platform/vga.h"
#include "tests/support/test_support.h"

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "pcx: %s\n", what);
    std::abort();
}

// The reference walks every pixel up to the screen's last row; beyond this
// many it stays out and only the clip is checked.
constexpr long long MOST_REFERENCE_STEPS = 1 << 20;
constexpr long MOST_BLOCK_PIXELS = 65531;

// A single-picture file as the format's rules read it.
class Reference {
public:
    explicit Reference(std::span<const std::uint8_t> file) : file_(file)
    {
        taken_ = at(2) == 1 && at(3) == 8 && at(65) == 1;
        width_ = (at(8) | at(9) << 8) + 1L;
        height_ = (at(10) | at(11) << 8) + 1L;
        const long palette_start = std::max(0L, static_cast<long>(file.size()) - PALETTE_SIZE);
        for (int i = 0; i < PALETTE_SIZE; ++i)
            palette_[i] = static_cast<std::uint8_t>(at(palette_start + i) >> 2);
    }

    bool taken() const { return taken_; }
    const std::uint8_t* palette() const { return palette_.data(); }

    // The frame buffer after the picture is drawn at (x, y) over `screen`
    // under the current clip; false when that walk would take too long.
    bool draw(long x, long y, std::uint8_t* screen) const
    {
        const long right = x + width_ - 1;
        const long bottom = y + height_ - 1;
        if (y < SCREEN_HEIGHT && (std::min(bottom, SCREEN_HEIGHT - 1L) - y + 1) * width_ > MOST_REFERENCE_STEPS)
            return false;
        long cx = x;
        long cy = y;
        bool end = false;
        long next = 128;
        while (!end && cy < SCREEN_HEIGHT) {
            int count = 1;
            std::uint8_t value = at(next++);
            if (value >= 0xC0) {
                count = value - 0xC0;
                value = at(next++);
            }
            for (int i = 0; i < count; ++i) {
                if (cx >= clip_rect.x1 && cx <= clip_rect.x2 && cy >= clip_rect.y1 && cy <= clip_rect.y2)
                    screen[cy * SCREEN_WIDTH + cx] = value;
                if (++cx > right) {
                    cx = x;
                    if (++cy > bottom)
                        end = true;
                }
            }
        }
        return true;
    }

    // The Block's pixels; empty for a picture too large for one.
    Bytes block() const
    {
        Bytes pixels;
        if (width_ * height_ > MOST_BLOCK_PIXELS)
            return pixels;
        for (long next = 128; static_cast<long>(pixels.size()) < width_ * height_;) {
            int count = 1;
            std::uint8_t value = at(next++);
            if (value >= 0xC0) {
                count = value - 0xC0;
                value = at(next++);
            }
            for (int i = 0; i < count && static_cast<long>(pixels.size()) < width_ * height_; ++i)
                pixels.push_back(value);
        }
        return pixels;
    }

private:
    // Past the end of the file every byte reads as 255.
    std::uint8_t at(long offset) const
    {
        return offset < static_cast<long>(file_.size()) ? file_[static_cast<std::size_t>(offset)] : 0xFF;
    }

    std::span<const std::uint8_t> file_;
    bool taken_ = false;
    long width_ = 0;
    long height_ = 0;
    std::array<std::uint8_t, PALETTE_SIZE> palette_{};
};

// The screen reader draws through the clip: nothing outside it may change.
void screen_within_clip(std::int16_t x, std::int16_t y, const char* path, std::int16_t picture)
{
    static std::uint8_t before[SCREEN_SIZE];
    std::memcpy(before, frame_buffer, SCREEN_SIZE);
    load_pcx_to_screen(x, y, path, picture);
    for (int py = 0; py < SCREEN_HEIGHT; ++py)
        for (int px = 0; px < SCREEN_WIDTH; ++px) {
            const bool inside = px >= clip_rect.x1 && px <= clip_rect.x2 && py >= clip_rect.y1 && py <= clip_rect.y2;
            if (!inside && frame_buffer[py * SCREEN_WIDTH + px] != before[py * SCREEN_WIDTH + px])
                fail("the screen reader drew outside the clip rectangle");
        }
}

// The screen reader on the single picture: its result, the DAC and, where
// the reference can follow, every pixel of the screen.
void screen_as_reference(const Reference& reference, std::int16_t x, std::int16_t y, const char* path)
{
    static std::uint8_t expected[SCREEN_SIZE];
    static std::uint8_t dac_before[PALETTE_SIZE];
    std::memcpy(expected, frame_buffer, SCREEN_SIZE);
    std::memcpy(dac_before, vga_dac(), PALETTE_SIZE);
    const bool followed = reference.taken() && reference.draw(x, y, expected);
    screen_within_clip(x, y, path, -1);
    if (!reference.taken()) {
        if (std::memcmp(vga_dac(), dac_before, PALETTE_SIZE) != 0)
            fail("a refused picture changed the palette");
        return;
    }
    if (std::memcmp(vga_dac(), reference.palette(), PALETTE_SIZE) != 0)
        fail("the screen reader set another palette than the file's");
    if (followed && std::memcmp(frame_buffer, expected, SCREEN_SIZE) != 0)
        fail("the screen reader drew other pixels than the codes give");
}

void block_as_reference(const Reference& reference, const std::uint8_t* block, const std::uint8_t* palette)
{
    const Bytes pixels = reference.taken() ? reference.block() : Bytes{};
    if (pixels.empty() != (block == nullptr))
        fail("the block reader took a picture it should refuse, or refused one it should take");
    if (block == nullptr)
        return;
    if (!std::equal(pixels.begin(), pixels.end(), block + 4))
        fail("the block reader decoded other pixels than the codes give");
    if (std::memcmp(palette, reference.palette(), PALETTE_SIZE) != 0)
        fail("the block reader gave another palette than the file's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_start_graphics();
    // One scratch file per process, removed when the process ends.
    static const ScratchFolder scratch("fuzz-pcx");
    static const std::string path = scratch.file("input.pcx");
    if (!write_bytes(path, std::span(data, size)))
        return 0;
    const Reference reference(std::span(data, size));

    // The last byte (a palette byte, which no decoding depends on) picks the
    // clip: the whole screen, a wide band, or a small window that cuts
    // through small pictures drawn near the top-left corner.
    const int choice = size > 0 ? data[size - 1] : 0;
    if (choice % 3 == 1)
        set_clip(static_cast<std::int16_t>(choice - 128), 3, 200, static_cast<std::int16_t>(choice));
    else if (choice % 3 == 2)
        set_clip(static_cast<std::int16_t>(choice % 7), static_cast<std::int16_t>(choice % 5),
                 static_cast<std::int16_t>(10 + choice % 13), static_cast<std::int16_t>(4 + choice % 9));
    else
        set_clip(0, 0, 319, 199);

    static const std::int16_t positions[][2] = {{0, 0}, {-7, -300}, {310, 195}, {-32768, 32767}};
    for (const auto& p : positions)
        screen_as_reference(reference, p[0], p[1], path.c_str());
    screen_within_clip(5, 5, path.c_str(), static_cast<std::int16_t>(choice % 3));

    std::uint8_t palette[PALETTE_SIZE];
    for (const std::int16_t picture : {std::int16_t{-1}, std::int16_t{0}, std::int16_t{1}}) {
        std::uint8_t* block = load_pcx_to_block(path.c_str(), picture, palette, picture == 0);
        if (picture == -1)
            block_as_reference(reference, block, palette);
        std::free(block);
    }
    return 0;
}
