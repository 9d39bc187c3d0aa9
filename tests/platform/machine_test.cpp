// The emulated machine: DAC ports, the retrace bit, the video BIOS, far
// memory, the keyboard and the headless host's record of frames.
#include <array>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/far_memory.h"
#include "platform/host_headless.h"
#include "platform/keyboard.h"
#include "platform/vga.h"

namespace {

// Each test starts from headless_reset(); the tests below rely on it leaving the DAC all zero,
// port recording off, no keys queued and display memory cleared.
class Machine : public ::testing::Test {
protected:
    void SetUp() override { headless_reset(); }
};

TEST_F(Machine, DacWriteIndexAdvancesAfterEveryThirdByteAndWraps)
{
    // Index 5 addresses DAC bytes 15 to 17 (5 × 3), so the seven writes fill entries 5 and 6 and
    // the first byte of entry 7 at byte 21; 0xFF keeps only its low six bits, 0x3F.
    vga_port_out(VGA_DAC_WRITE_INDEX, 5);
    for (std::uint8_t v : {1, 2, 3, 4, 5, 6, 0xFF})
        vga_port_out(VGA_DAC_DATA, v);
    EXPECT_EQ((std::array<int, 7>{vga_dac()[15], vga_dac()[16], vga_dac()[17], vga_dac()[18], vga_dac()[19],
                                  vga_dac()[20], vga_dac()[21]}),
              (std::array<int, 7>{1, 2, 3, 4, 5, 6, 0x3F}));  // six bits kept

    // Index 255 covers bytes 765 to 767; the fourth byte wraps round to entry 0, so 10 lands in
    // byte 0.
    vga_port_out(VGA_DAC_WRITE_INDEX, 255);
    for (std::uint8_t v : {7, 8, 9, 10})
        vga_port_out(VGA_DAC_DATA, v);
    EXPECT_EQ(vga_dac()[765], 7);
    EXPECT_EQ(vga_dac()[0], 10);

    // A new index starts a new entry even after a partial one.
    vga_port_out(VGA_DAC_WRITE_INDEX, 1);
    // Only the first byte of entry 1 (byte 3) is written before the index changes.
    vga_port_out(VGA_DAC_DATA, 30);
    // Setting index 2 restarts at byte 6 rather than carrying on at byte 4 from the partial entry.
    vga_port_out(VGA_DAC_WRITE_INDEX, 2);
    vga_port_out(VGA_DAC_DATA, 40);
    EXPECT_EQ(vga_dac()[3], 30);
    EXPECT_EQ(vga_dac()[6], 40);
}

TEST_F(Machine, DacReadIndexAdvancesLikeTheWriteIndex)
{
    // Entries 9 and 10 occupy bytes 27 to 32; reading back from index 9 must return all six bytes
    // in the order written.
    vga_port_out(VGA_DAC_WRITE_INDEX, 9);
    for (std::uint8_t v : {11, 12, 13, 14, 15, 16})
        vga_port_out(VGA_DAC_DATA, v);
    vga_port_out(VGA_DAC_READ_INDEX, 9);
    std::array<int, 6> back{};
    for (int& b : back)
        b = vga_port_in(VGA_DAC_DATA);
    EXPECT_EQ(back, (std::array<int, 6>{11, 12, 13, 14, 15, 16}));
}

TEST_F(Machine, OtherPortsReadFFAndIgnoreWrites)
{
    // A port other than the DAC and status ones takes the write without touching the DAC, and
    // every such read gives 0xFF.
    vga_port_out(0x3C0, 1);
    EXPECT_EQ(vga_port_in(0x3C0), 0xFF);
    EXPECT_EQ(vga_port_in(0x60), 0xFF);
    const std::array<std::uint8_t, VGA_DAC_SIZE> black{};
    EXPECT_EQ(std::memcmp(vga_dac(), black.data(), VGA_DAC_SIZE), 0);
}

TEST_F(Machine, RetraceBitIsTheFirstMillisecondOfEachFrame)
{
    // Integer division gives 14,285 µs per frame at 70 Hz; retrace holds while now % 14,285 <
    // 1000, so 14,500 (remainder 215) is in retrace and 1000 is not.
    constexpr std::uint64_t FRAME_US = 1'000'000 / 70;
    headless_set_clock_step(250);
    // The loop's now mirrors a clock that moves 250 µs on at each status read, so the first read
    // sees 250.
    for (std::uint64_t now = 250; now < 3 * FRAME_US; now += 250) {
        const bool in_retrace = (vga_port_in(VGA_INPUT_STATUS) & VGA_RETRACE_BIT) != 0;
        ASSERT_EQ(in_retrace, now % FRAME_US < 1000) << now;
    }
}

TEST_F(Machine, PortLogRecordsOnlyWhileAsked)
{
    // Written before recording is turned on, so it must not appear in the log.
    vga_port_out(VGA_DAC_WRITE_INDEX, 1);
    EXPECT_TRUE(vga_port_log().empty());
    vga_record_ports(true);
    vga_port_out(VGA_DAC_WRITE_INDEX, 2);
    const std::uint8_t status = vga_port_in(VGA_INPUT_STATUS);
    // The log holds the write of 2 and then the status read, in call order, each with the byte
    // that went through the port.
    ASSERT_EQ(vga_port_log().size(), 2u);
    EXPECT_TRUE(vga_port_log()[0].is_write);
    EXPECT_EQ(vga_port_log()[0].value, 2);
    EXPECT_FALSE(vga_port_log()[1].is_write);
    EXPECT_EQ(vga_port_log()[1].value, status);
    vga_clear_port_log();
    EXPECT_TRUE(vga_port_log().empty());
}

TEST_F(Machine, VideoBiosFunctions)
{
    // A nonzero pixel shows whether setting the mode clears display memory.
    vga_display_memory()[100] = 9;
    // AH 00h sets the mode given in AL; the call returns AX as passed, and both the VGA and the
    // headless host take the new mode.
    EXPECT_EQ(bios_video(0x0013), 0x0013);
    EXPECT_EQ(vga_mode(), 0x13);
    EXPECT_EQ(headless_mode(), 0x13);
    EXPECT_EQ(vga_display_memory()[100], 0);
    // The default colours: blue, brown, white, then the grey ramp.
    EXPECT_EQ((std::array<int, 3>{vga_dac()[3], vga_dac()[4], vga_dac()[5]}), (std::array<int, 3>{0, 0, 0x2A}));
    EXPECT_EQ((std::array<int, 3>{vga_dac()[18], vga_dac()[19], vga_dac()[20]}), (std::array<int, 3>{0x2A, 0x15, 0}));
    EXPECT_EQ((std::array<int, 3>{vga_dac()[45], vga_dac()[46], vga_dac()[47]}), (std::array<int, 3>{63, 63, 63}));
    // Entry 31's red (byte 93) is full 63, while entry 16 (byte 48) and entry 32 (byte 96) start
    // at 0.
    EXPECT_EQ(vga_dac()[31 * 3], 63);
    EXPECT_EQ(vga_dac()[16 * 3], 0);
    EXPECT_EQ(vga_dac()[32 * 3], 0);

    // AH 1Ah reports itself supported by returning 1Ah in AL.
    EXPECT_EQ(bios_video(0x1A00) & 0xFF, 0x1A);
    // AH 12h here comes back unchanged and leaves mode 13h in place.
    EXPECT_EQ(bios_video(0x1234), 0x1234);
    EXPECT_EQ(vga_mode(), 0x13);
    EXPECT_EQ(bios_video(0x0003), 0x0003);
    EXPECT_EQ(vga_mode(), 0x03);
    EXPECT_EQ(headless_mode(), 0x03);
}

TEST_F(Machine, FarMemoryFailsOnlyTheCallsAskedFor)
{
    // The next two allocations fail whatever their size; the third then succeeds.
    far_memory_fail_next(2);
    EXPECT_EQ(far_alloc(16), nullptr);
    EXPECT_EQ(far_alloc(16), nullptr);
    void* block = far_alloc(64016);
    ASSERT_NE(block, nullptr);
    // The last byte of the 64,016 must be writable; the test releases the block with std::free.
    static_cast<unsigned char*>(block)[64015] = 1;
    std::free(block);
}

TEST_F(Machine, KeyboardGivesExtendedKeysInTwoReads)
{
    // An extended key counts as one queued key but is read as 0 and then its code, so three queued
    // keys take four reads.
    headless_push_text("a");
    headless_push_extended(0x4D);
    headless_push_key(27);
    EXPECT_EQ(headless_keys_left(), 3u);
    EXPECT_EQ(kbd_getch(), 'a');
    EXPECT_EQ(kbd_getch(), 0);
    EXPECT_EQ(kbd_getch(), 0x4D);
    EXPECT_EQ(kbd_getch(), 27);
    // Once the queue is empty every further read gives KBD_CLOSED, not just the first.
    EXPECT_EQ(kbd_getch(), KBD_CLOSED);
    EXPECT_EQ(kbd_getch(), KBD_CLOSED);

    headless_push_extended(0x48);
    headless_push_key('b');
    EXPECT_EQ(kbd_getch(), 0);
    // The reset drops the pending 0x48, so the next read is the following key.
    kbd_reset();  // the half-read key is forgotten
    EXPECT_EQ(kbd_getch(), 'b');
}

TEST_F(Machine, HeadlessHostKeepsThePresentedFrames)
{
    // Mode 13h loads the default colours, which each kept frame copies; dac[45] is entry 15's red,
    // 63.
    bios_video(0x0013);
    vga_display_memory()[0] = 1;
    vga_display_changed();
    vga_display_memory()[0] = 2;
    vga_display_changed();
    // Both presents count, but by default only the latest frame is kept, replaced in place, so it
    // shows 2.
    EXPECT_EQ(headless_present_count(), 2);
    ASSERT_EQ(headless_frames().size(), 1u);
    EXPECT_EQ(headless_frames()[0].pixels[0], 2);
    EXPECT_EQ(headless_frames()[0].dac[45], 63);

    // Once every frame is kept, later presents are appended after the one already held: 2, then 3,
    // then 4.
    headless_keep_all_frames(true);
    vga_display_memory()[0] = 3;
    vga_display_changed();
    vga_display_memory()[0] = 4;
    vga_display_changed();
    ASSERT_EQ(headless_frames().size(), 3u);
    EXPECT_EQ(headless_frames()[1].pixels[0], 3);
    EXPECT_EQ(headless_frames()[2].pixels[0], 4);

    // The reset clears the present count, the kept frames and display memory alike.
    headless_reset();
    EXPECT_EQ(headless_present_count(), 0);
    EXPECT_TRUE(headless_frames().empty());
    EXPECT_EQ(vga_display_memory()[0], 0);
}

}  // namespace
