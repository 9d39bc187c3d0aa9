// palette.cpp -- the DAC colour registers through ports 0x3C7..0x3C9 and the
// retrace bit of port 0x3DA.
#include "gfx/palette.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "gfx/shapes.h"
#include "platform/vga.h"

namespace {

// The highest DAC component value; fade_palette runs its passes until their steps add up to at
// least this much.
constexpr int MAX_INTENSITY = 63;

// Entries outside 0..255 do not exist; a range is cut to the ones that do.
struct EntryRange {
    int first;
    int last;
};

// Clamps first up to 0 and last down to 255, so (-5, 300) becomes 0..255; a first above 255 or a
// last below 0 leaves first > last, and every loop over the range then runs zero times.
EntryRange entry_range(std::int16_t first, std::int16_t last)
{
    return {std::max<int>(first, 0), std::min<int>(last, 255)};
}

// Sets the write index, then sends the entry's red, green and blue bytes from palette[i * 3]
// onward.
void send_entry(const std::uint8_t* palette, int i)
{
    vga_port_out(VGA_DAC_WRITE_INDEX, static_cast<std::uint8_t>(i));
    vga_port_out(VGA_DAC_DATA, palette[i * 3]);
    vga_port_out(VGA_DAC_DATA, palette[i * 3 + 1]);
    vga_port_out(VGA_DAC_DATA, palette[i * 3 + 2]);
}

bool in_retrace() { return (vga_port_in(VGA_INPUT_STATUS) & VGA_RETRACE_BIT) != 0; }

}  // namespace

// Each entry sets its own write index rather than relying on the DAC stepping to the next entry.
void set_palette_range(const std::uint8_t* palette, std::int16_t first, std::int16_t last)
{
    const EntryRange range = entry_range(first, last);
    for (int i = range.first; i <= range.last; ++i)
        send_entry(palette, i);
}

void get_palette_range(std::uint8_t* palette, std::int16_t first, std::int16_t last)
{
    const EntryRange range = entry_range(first, last);
    for (int i = range.first; i <= range.last; ++i) {
        // The read index is set per entry, and three reads return red, green and blue in turn.
        vga_port_out(VGA_DAC_READ_INDEX, static_cast<std::uint8_t>(i));
        palette[i * 3] = vga_port_in(VGA_DAC_DATA);
        palette[i * 3 + 1] = vga_port_in(VGA_DAC_DATA);
        palette[i * 3 + 2] = vga_port_in(VGA_DAC_DATA);
    }
}

// With step 1 every entry moves down one place and the first wraps to the last: range 10..12 puts
// 11 in 10, 12 in 11 and the old 10 in 12.
void rotate_palette(std::uint8_t* palette, std::int16_t first, std::int16_t last, std::int16_t step)
{
    // A step below 1 would never reach last; the saved colour lands only on an
    // entry that exists.
    const EntryRange range = entry_range(first, last);
    // An empty range or a step below 1 sends the range unchanged.
    if (step < 1 || range.first > range.last) {
        set_palette_range(palette, first, last);
        return;
    }
    std::array<std::uint8_t, 3> saved;
    std::copy_n(palette + range.first * 3, 3, saved.begin());
    int i = range.first;
    for (; i < range.last; i += step)
        std::copy_n(palette + (i + 1) * 3, 3, palette + i * 3);
    if (i <= 255)
        std::copy(saved.begin(), saved.end(), palette + i * 3);
    set_palette_range(palette, first, last);
}

// A negative amount starts from the caller's colours and lowers them; a positive one starts from
// the zeroed work copy and raises it toward the caller's colours. Each pass moves every component
// by |amount|, so amount 8 takes 8 passes (done 0, 8 .. 56). A component falls only while it stays
// above 0 and rises only while it stays below its target.
void fade_palette(const std::uint8_t* palette, std::int16_t first, std::int16_t last, std::int16_t amount)
{
    std::array<std::uint8_t, PALETTE_SIZE> work{};
    if (amount < 0)
        copy_bytes(palette, work.data(), PALETTE_SIZE);
    // Zero sends nothing.
    if (amount == 0)
        return;
    // |amount| as a plain int: abs_int(-32768) stays negative and would never finish.
    const int magnitude = amount < 0 ? -static_cast<int>(amount) : amount;
    const EntryRange range = entry_range(first, last);
    for (int done = 0; done < MAX_INTENSITY; done += magnitude) {
        for (int i = range.first * 3; i < (range.last + 1) * 3; ++i) {
            std::uint8_t& c = work[static_cast<std::size_t>(i)];
            if (amount < 0) {
                if (c - magnitude > 0)
                    c = static_cast<std::uint8_t>(c - magnitude);
            } else if (wrap16(c + amount) < palette[i]) {
                c = static_cast<std::uint8_t>(c + amount);
            }
        }
        // Each pass is sent and then held for one retrace, so a fade of n passes lasts at least n
        // frames.
        set_palette_range(work.data(), first, last);
        wait_retrace(1);
    }
}

// One step on a copy: each component in range loses amount and stops at 0, so 10 with amount 4
// gives 6 and with amount 12 gives 0. The caller's palette is left untouched.
void darken_palette(const std::uint8_t* palette, std::int16_t first, std::int16_t last, std::int16_t amount)
{
    std::array<std::uint8_t, PALETTE_SIZE> work;
    copy_bytes(palette, work.data(), PALETTE_SIZE);
    const EntryRange range = entry_range(first, last);
    for (int i = range.first * 3; i < (range.last + 1) * 3; ++i) {
        std::uint8_t& c = work[static_cast<std::size_t>(i)];
        c = wrap16(c - amount) > 0 ? static_cast<std::uint8_t>(c - amount) : 0;
    }
    set_palette_range(work.data(), first, last);
}

// Waits out any retrace already under way and then waits for the next one to begin, so each count
// ends at the start of a fresh retrace; a count of 0 or less returns at once.
void wait_retrace(std::int16_t count)
{
    for (int n = 0; n < count; ++n) {
        while (in_retrace()) {}
        while (!in_retrace()) {}
    }
}

// A file that will not open is ignored and the DAC keeps its colours; only the first 768 bytes are
// read.
void load_palette_file(const char* file_name)
{
    std::FILE* file = std::fopen(file_name, "rb");
    if (file == nullptr)
        return;
    std::array<std::uint8_t, PALETTE_SIZE> palette{};
    std::size_t bytes = 0;
    for (int c; bytes < palette.size() && (c = std::fgetc(file)) != EOF; ++bytes)
        palette[bytes] = static_cast<std::uint8_t>(c);
    std::fclose(file);
    // A short file defines only the entries it holds completely.
    const auto entries = static_cast<std::int16_t>(bytes / 3);
    // 100 bytes give 33 entries, sent as 0..32; an empty file gives last -1, so nothing is sent.
    set_palette_range(palette.data(), 0, static_cast<std::int16_t>(entries - 1));
}
