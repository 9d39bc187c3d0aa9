// Palette: DAC traffic, rotation, fades counted in retraces, darkening, the
// retrace wait and palette files.
#include <array>
#include <cstring>

#include "gfx/palette.h"
#include "gfx_test_support.h"

namespace {

using Palette = std::array<std::uint8_t, PALETTE_SIZE>;

// Port recording is on for each test and is turned off in TearDown, so tests of other suites start
// without it.
class PaletteTest : public GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        vga_record_ports(true);
    }
    void TearDown() override { vga_record_ports(false); }
};

// The writes to one port, in the order they were logged.
std::vector<VgaPortEvent> writes_to(std::uint16_t port)
{
    std::vector<VgaPortEvent> events;
    for (const VgaPortEvent& e : vga_port_log())
        if (e.port == port && e.is_write)
            events.push_back(e);
    return events;
}

// DAC entries named by the write index, in the order they were sent.
std::vector<int> sent_entries()
{
    std::vector<int> entries;
    // Each value written to the write-index port names the DAC entry whose three bytes follow.
    for (const VgaPortEvent& e : writes_to(VGA_DAC_WRITE_INDEX))
        entries.push_back(e.value);
    return entries;
}

// Retraces waited for: reads of the status port where the bit went from clear to set.
int retraces_seen()
{
    int count = 0;
    // Starting as set means a retrace already under way at the first read is not counted; only a
    // clear-to-set edge is, so the reads set, clear, set give 1.
    bool was_set = true;
    for (const VgaPortEvent& e : vga_port_log()) {
        if (e.port != VGA_INPUT_STATUS || e.is_write)
            continue;
        const bool set = (e.value & VGA_RETRACE_BIT) != 0;
        count += (set && !was_set) ? 1 : 0;
        was_set = set;
    }
    return count;
}

// Both ends are inclusive: range(0, 4) is 0, 1, 2, 3, 4.
std::vector<int> range(int first, int last)
{
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

TEST_F(PaletteTest, SetRangeWritesTheIndexBeforeEveryEntry)
{
    Palette p{};
    for (int i = 0; i < PALETTE_SIZE; ++i)
        p[i] = static_cast<std::uint8_t>((i * 5) % 64);
    // Entry k takes bytes p[3k..3k+2], so entry 3 sends p[9..11] and entry 4 sends p[12..14], each
    // after its own index write.
    set_palette_range(p.data(), 3, 4);
    const std::vector<VgaPortEvent>& log = vga_port_log();
    const std::vector<std::pair<int, int>> expected{{0x3C8, 3}, {0x3C9, p[9]},  {0x3C9, p[10]}, {0x3C9, p[11]},
                                                    {0x3C8, 4}, {0x3C9, p[12]}, {0x3C9, p[13]}, {0x3C9, p[14]}};
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_TRUE(log[i].is_write);
        EXPECT_EQ((std::pair<int, int>{log[i].port, log[i].value}), expected[i]) << i;
    }

    vga_clear_port_log();
    set_palette_range(p.data(), 0, 255);
    // 256 entries, each with one index write and three data writes, make 1024 writes.
    EXPECT_EQ(vga_port_log().size(), 1024u);
    EXPECT_EQ(std::memcmp(vga_dac(), p.data(), PALETTE_SIZE), 0);
}

TEST_F(PaletteTest, GetRangeReadsBackWhatWasSent)
{
    Palette p{};
    for (int i = 0; i < PALETTE_SIZE; ++i)
        p[i] = static_cast<std::uint8_t>((i * 7) % 64);
    set_palette_range(p.data(), 0, 255);
    vga_clear_port_log();
    Palette back{};
    // Entries 10..12 fill bytes 30..38 of back; the rest stays 0, and each entry costs one
    // read-index write.
    get_palette_range(back.data(), 10, 12);
    EXPECT_EQ(writes_to(VGA_DAC_READ_INDEX).size(), 3u);
    for (int i = 0; i < PALETTE_SIZE; ++i)
        EXPECT_EQ(back[i], (i >= 30 && i < 39) ? p[i] : 0) << i;
}

TEST_F(PaletteTest, EmptyRangesTouchNoPort)
{
    Palette p{};
    // A first entry above the last is an empty range, for writing and for reading alike.
    set_palette_range(p.data(), 5, 4);
    get_palette_range(p.data(), 5, 4);
    EXPECT_TRUE(vga_port_log().empty());
}

struct RotateCase {
    int first, last, step;
    // Entry k starts as k + 1 on all three channels, so each entry's label shows where its colour
    // went.
    std::vector<int> expected;  // labels of entries 0..6 afterwards; entry k started as k + 1
    std::vector<int> sent;
};

class RotatePalette : public PaletteTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(RotatePalette, MovesColoursDownAndSendsTheRange)
{
    const RotateCase& c = GetParam();
    Palette p{};
    for (int k = 0; k < 256; ++k)
        std::fill_n(p.begin() + k * 3, 3, static_cast<std::uint8_t>((k + 1) % 64));
    // Entries that are not sent must keep the colours the DAC held before the call.
    const Palette dac_before = [] {
        Palette d;
        std::memcpy(d.data(), vga_dac(), PALETTE_SIZE);
        return d;
    }();
    rotate_palette(p.data(), static_cast<std::int16_t>(c.first), static_cast<std::int16_t>(c.last),
                   static_cast<std::int16_t>(c.step));
    for (int k = 0; k < 7; ++k) {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(p[k * 3 + j], c.expected[k]) << "entry " << k;
    }
    EXPECT_EQ(sent_entries(), c.sent);
    for (int k = 0; k < 256; ++k) {
        const bool sent = std::find(c.sent.begin(), c.sent.end(), k) != c.sent.end();
        const std::uint8_t* want = sent ? p.data() + k * 3 : dac_before.data() + k * 3;
        EXPECT_EQ(std::memcmp(vga_dac() + k * 3, want, 3), 0) << "DAC entry " << k;
    }
}

// First case: entries 1..3 hold 2, 3, 4; each takes the next one's colour and entry 3 takes the
// saved 2, giving 3, 4, 2.
INSTANTIATE_TEST_SUITE_P(Cases, RotatePalette,
                         ::testing::Values(RotateCase{1, 3, 1, {1, 3, 4, 2, 5, 6, 7}, {1, 2, 3}},
                                           RotateCase{0, 4, 2, {2, 2, 4, 4, 1, 6, 7}, range(0, 4)},
                                           // The saved colour lands beyond the range, unsent.
                                           RotateCase{0, 5, 2, {2, 2, 4, 4, 6, 6, 1}, range(0, 5)},
                                           RotateCase{3, 3, 1, {1, 2, 3, 4, 5, 6, 7}, {3}},
                                           RotateCase{0, 6, 1, {2, 3, 4, 5, 6, 7, 1}, range(0, 6)},
                                           // A step below 1 would never end: nothing moves.
                                           RotateCase{0, 6, 0, {1, 2, 3, 4, 5, 6, 7}, range(0, 6)}));

struct FadeCase {
    int amount;
    // The six DAC intensities of entries 0 and 1 after the fade, and the count of retraces, one
    // per step.
    std::array<int, 6> end;  // entries 0 and 1 after the fade
    int steps;
};

class FadePalette : public PaletteTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadePalette, OneStepPerRetraceStoppingShortOfTheGoal)
{
    const FadeCase& c = GetParam();
    Palette p{};
    const std::array<std::uint8_t, 6> start{63, 1, 0, 62, 2, 30};
    std::copy(start.begin(), start.end(), p.begin());
    // Entry 2 lies outside the range 0..1; since every index written must be at most 1, it is
    // never sent.
    p[6] = 40;  // entry 2 lies outside the range
    const Palette original = p;
    fade_palette(p.data(), 0, 1, static_cast<std::int16_t>(c.amount));
    EXPECT_EQ(p, original) << "the caller's palette is only read";
    EXPECT_EQ(retraces_seen(), c.steps);
    // Each step sends both entries of the range, so the entry count is twice the step count.
    EXPECT_EQ(sent_entries().size(), static_cast<std::size_t>(c.steps) * 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(vga_dac()[i], c.end[i]) << "intensity " << i;
    for (const VgaPortEvent& e : writes_to(VGA_DAC_WRITE_INDEX))
        EXPECT_LE(e.value, 1);
}

// The step counts follow ceil(63 / |amount|): 1 gives 63, 2 gives 32, 7 gives 9, and 63 or more
// gives 1.
INSTANTIATE_TEST_SUITE_P(Cases, FadePalette,
                         ::testing::Values(FadeCase{-1, {1, 1, 0, 1, 1, 1}, 63}, FadeCase{1, {62, 0, 0, 61, 1, 29}, 63},
                                           FadeCase{2, {62, 0, 0, 60, 0, 28}, 32}, FadeCase{-2, {1, 1, 0, 2, 2, 2}, 32},
                                           FadeCase{-7, {7, 1, 0, 6, 2, 2}, 9}, FadeCase{63, {0, 0, 0, 0, 0, 0}, 1},
                                           FadeCase{-63, {63, 1, 0, 62, 2, 30}, 1},
                                           FadeCase{100, {0, 0, 0, 0, 0, 0}, 1},
                                           FadeCase{-100, {63, 1, 0, 62, 2, 30}, 1},
                                           // |-32768| does not fit 16 bits; it is still one step that moves nothing.
                                           FadeCase{-32768, {63, 1, 0, 62, 2, 30}, 1}));

TEST_F(PaletteTest, FadeByZeroDoesNothingAndAnEmptyRangeStillWaits)
{
    Palette p{};
    p.fill(30);
    // An amount of 0 touches no port at all, not even the retrace status port.
    fade_palette(p.data(), 0, 255, 0);
    EXPECT_TRUE(vga_port_log().empty());

    // A range of 5..4 is empty, yet -7 still takes its 9 steps of waiting while sending nothing.
    fade_palette(p.data(), 5, 4, -7);
    EXPECT_EQ(retraces_seen(), 9);
    EXPECT_TRUE(sent_entries().empty());
}

TEST_F(PaletteTest, DarkenLowersOnceWithoutWaitingAndLeavesThePaletteAlone)
{
    Palette p{};
    const std::array<std::uint8_t, 9> start{63, 11, 10, 0, 5, 60, 250, 1, 9};
    std::copy(start.begin(), start.end(), p.begin());
    const Palette original = p;
    // Each byte drops by the amount with a floor at 0 (11 - 10 = 1, 5 - 10 = 0), and 250 falls to
    // 240 because no ceiling applies; at -10 the byte 250 wraps to 260 - 256 = 4.
    const std::array<std::pair<int, std::array<int, 9>>, 3> cases{{
        {10, {53, 1, 0, 0, 0, 50, 240, 0, 0}},
        {0, {63, 11, 10, 0, 5, 60, 250, 1, 9}},
        // Negative amounts brighten with 8-bit wrap and no ceiling at 63.
        {-10, {73, 21, 20, 10, 15, 70, 4, 11, 19}},
    }};
    for (const auto& [amount, expected] : cases) {
        vga_clear_port_log();
        darken_palette(p.data(), 0, 2, static_cast<std::int16_t>(amount));
        const std::vector<VgaPortEvent> data = writes_to(VGA_DAC_DATA);
        // Entries 0..2 make nine data writes, with no status reads and the caller's palette
        // unchanged.
        ASSERT_EQ(data.size(), 9u);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(data[i].value, expected[i]) << "amount " << amount << " byte " << i;
        EXPECT_EQ(retraces_seen(), 0);
    }
    EXPECT_EQ(p, original);
}

struct RetraceCase {
    std::uint64_t start_us;  // clock before the call
    int count;
    int frame;  // the frame whose retrace ends the wait
};

TEST_F(PaletteTest, WaitRetraceEndsAtTheStartOfTheCountthNewRetrace)
{
    // At 70 frames a second a frame lasts 14285 µs, and retrace n begins at n * FRAME_US.
    constexpr std::uint64_t FRAME_US = 1'000'000 / 70;
    const std::array<RetraceCase, 4> cases{{
        {0, 1, 1},     // inside a retrace: that one does not count
        {2000, 1, 1},  // between retraces
        {0, 3, 3},
        {13000, 2, 2},
    }};
    for (const RetraceCase& c : cases) {
        headless_reset();
        vga_record_ports(true);
        // The first clock read, with step start_us, puts the clock at start_us; after that each
        // read moves it 50 µs, so subtracting 50 gives the time the wait ended.
        headless_set_clock_step(c.start_us);
        host_clock_us();
        headless_set_clock_step(50);
        wait_retrace(static_cast<std::int16_t>(c.count));
        const std::uint64_t now = host_clock_us() - 50;
        EXPECT_GE(now, c.frame * FRAME_US) << "from " << c.start_us;
        EXPECT_LT(now, c.frame * FRAME_US + 50) << "from " << c.start_us;
        EXPECT_EQ(retraces_seen(), c.count);
    }
}

TEST_F(PaletteTest, WaitRetraceOfNothingReadsNoPort)
{
    // Zero and negative counts, -32768 included, return without reading the status port.
    wait_retrace(0);
    wait_retrace(-3);
    wait_retrace(-32768);
    EXPECT_TRUE(vga_port_log().empty());
}

TEST_F(PaletteTest, PaletteFiles)
{
    const ScratchFolder dir("gfx");
    const Palette dac_before = [] {
        Palette d;
        std::memcpy(d.data(), vga_dac(), PALETTE_SIZE);
        return d;
    }();

    // A missing file sends nothing to the DAC.
    load_palette_file(dir.file("missing.pal").c_str());
    EXPECT_TRUE(vga_port_log().empty());

    // Five bytes more than 256 entries; only the first PALETTE_SIZE reach the DAC.
    Bytes whole(PALETTE_SIZE + 5);
    for (std::size_t i = 0; i < whole.size(); ++i)
        whole[i] = static_cast<std::uint8_t>((i * 11) % 64);
    write_bytes(dir.file("whole.pal"), whole);
    load_palette_file(dir.file("whole.pal").c_str());
    EXPECT_EQ(sent_entries(), range(0, 255));
    EXPECT_EQ(std::memcmp(vga_dac(), whole.data(), PALETTE_SIZE), 0);

    // A short file sets only the entries it holds completely.
    headless_reset();
    vga_record_ports(true);
    // headless_reset leaves the DAC fresh, so mode 0x13 is set again before the next file.
    bios_video(0x0013);
    // Eleven bytes hold three whole entries (9 bytes); the last two bytes start an entry that is
    // never sent.
    write_bytes(dir.file("short.pal"), Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    load_palette_file(dir.file("short.pal").c_str());
    EXPECT_EQ(sent_entries(), range(0, 2));
    EXPECT_EQ((Bytes{vga_dac(), vga_dac() + 9}), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(std::memcmp(vga_dac() + 9, dac_before.data() + 9, PALETTE_SIZE - 9), 0);

    vga_clear_port_log();
    // An empty file holds no whole entry, so no port is touched.
    write_bytes(dir.file("empty.pal"), Bytes{});
    load_palette_file(dir.file("empty.pal").c_str());
    EXPECT_TRUE(vga_port_log().empty());
}

}  // namespace
