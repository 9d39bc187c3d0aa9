// Frame buffer: set-up, the clip rectangle, single pixels, clearing and flip.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx_test_support.h"
#include "platform/far_memory.h"

namespace {

// One put_pixel probe: the clip rectangle in force, the point tried, and whether that pixel must
// end up set.
struct PixelCase {
    ClipRect clip;
    int x, y;
    bool drawn;
};

class PutPixelClip : public GfxTest, public ::testing::WithParamInterface<PixelCase> {};

// GfxTest clears the buffer to 0, so with colour 9 the set of nonzero pixels holds exactly what
// put_pixel wrote: one point or none.
TEST_P(PutPixelClip, WritesOnlyInsideTheClipRectangle)
{
    const PixelCase& c = GetParam();
    set_clip(c.clip.x1, c.clip.y1, c.clip.x2, c.clip.y2);
    put_pixel(9, static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y));
    const std::set<Point> expected = c.drawn ? std::set<Point>{{c.x, c.y}} : std::set<Point>{};
    EXPECT_EQ(drawn_pixels(), expected);
}

// The whole 320 x 200 screen with inclusive corners, 319 and 199 being the last column and row.
constexpr ClipRect FULL = {0, 0, 319, 199};
constexpr ClipRect BOX = {10, 20, 30, 40};
// x1 is above x2, so no column lies in both bounds; even the edge columns 200 and 100 must be
// refused.
constexpr ClipRect CROSSED = {200, 0, 100, 199};

// Each bound is tried on both sides, along with the 16-bit extremes -32768 and 32767, which must
// not wrap into the screen.
INSTANTIATE_TEST_SUITE_P(
    Edges, PutPixelClip,
    ::testing::Values(PixelCase{FULL, 0, 0, true}, PixelCase{FULL, 319, 199, true}, PixelCase{FULL, 320, 0, false},
                      PixelCase{FULL, -1, 5, false}, PixelCase{FULL, 5, 200, false}, PixelCase{FULL, 5, -1, false},
                      PixelCase{FULL, -32768, 0, false}, PixelCase{FULL, 0, 32767, false}, PixelCase{BOX, 10, 20, true},
                      PixelCase{BOX, 30, 40, true}, PixelCase{BOX, 9, 25, false}, PixelCase{BOX, 31, 25, false},
                      PixelCase{BOX, 20, 19, false}, PixelCase{BOX, 20, 41, false}, PixelCase{CROSSED, 150, 5, false},
                      PixelCase{CROSSED, 200, 5, false}, PixelCase{CROSSED, 100, 5, false}));

// The buffer is row-major and 320 wide, so (319, 199) is offset 199 * 320 + 319 = 63999, the last
// byte; (320, 0) unclipped would be offset 320, the start of row 1.
TEST_F(GfxTest, LastPixelIsTheLastByteAndNothingWraps)
{
    put_pixel(4, 319, 199);
    EXPECT_EQ(frame_buffer[63999], 4);
    put_pixel(5, 320, 0);  // would be (0, 1) if the offset were not clipped first
    EXPECT_EQ(frame_buffer[320], 0);
}

// The rectangle handed to set_clip and the one clip_rect must hold afterwards.
struct ClipCase {
    ClipRect given, stored;
};

class SetClip : public GfxTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(SetClip, ClampsEachEdgeOnOneSideOnly)
{
    const ClipCase& c = GetParam();
    set_clip(c.given.x1, c.given.y1, c.given.x2, c.given.y2);
    EXPECT_EQ(clip_rect.x1, c.stored.x1);
    EXPECT_EQ(clip_rect.y1, c.stored.y1);
    EXPECT_EQ(clip_rect.x2, c.stored.x2);
    EXPECT_EQ(clip_rect.y2, c.stored.y2);
}

// Only a low edge below 0 is raised and only a high edge past 319 or 199 is lowered; a low edge of
// 400 or a high edge of -5 is stored as given, and so is a crossed rectangle.
INSTANTIATE_TEST_SUITE_P(Clamps, SetClip,
                         ::testing::Values(ClipCase{{-5, -5, 400, 300}, {0, 0, 319, 199}},
                                           ClipCase{{10, 20, 30, 40}, {10, 20, 30, 40}},
                                           ClipCase{{200, 0, 100, 199}, {200, 0, 100, 199}},
                                           ClipCase{{400, 300, -5, -5}, {400, 300, -5, -5}},
                                           ClipCase{{-32768, -1, 319, 199}, {0, 0, 319, 199}},
                                           ClipCase{{0, 0, 320, 200}, {0, 0, 319, 199}}));

// Every pixel becomes 7, which is nonzero, so drawn_pixels counts all SCREEN_SIZE of them.
TEST_F(GfxTest, ClearAndGetPixel)
{
    set_clip(100, 100, 50, 50);  // clearing ignores the clip rectangle
    clear_buffer(7);
    EXPECT_EQ(get_pixel(0, 0), 7);
    EXPECT_EQ(get_pixel(319, 199), 7);
    EXPECT_EQ(drawn_pixels().size(), static_cast<std::size_t>(SCREEN_SIZE));
    // Row-major offset y * 320 + x, here (17, 5).
    frame_buffer[5 * 320 + 17] = 3;
    EXPECT_EQ(get_pixel(17, 5), 3);
}

// The first flip presents the all-black buffer from SetUp; the second uses a pattern that shifts
// on each row, so a misplaced or partial copy would differ in both the display memory and the
// presented frame.
TEST_F(GfxTest, FlipCopiesTheWholeBufferAndPresentsIt)
{
    const int presents = headless_present_count();
    flip();
    ASSERT_EQ(headless_present_count(), presents + 1);
    for (const std::uint8_t p : headless_frames().back().pixels)
        ASSERT_EQ(p, 0);

    for (int i = 0; i < SCREEN_SIZE; ++i)
        frame_buffer[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    flip();
    EXPECT_EQ(std::memcmp(vga_display_memory(), frame_buffer, SCREEN_SIZE), 0);
    EXPECT_EQ(std::memcmp(headless_frames().back().pixels.data(), frame_buffer, SCREEN_SIZE), 0);
}

TEST_F(GfxTest, VgaPresentAndTextMode)
{
    // SetUp leaves mode 0x13; text_mode must move both the headless host and the VGA state to
    // 0x03.
    EXPECT_EQ(vga_present(), 1);
    EXPECT_EQ(headless_mode(), 0x13);
    text_mode();
    EXPECT_EQ(headless_mode(), 0x03);
    EXPECT_EQ(vga_mode(), 0x03);
}

// In a child process of its own, so that the frame buffer is taken only once.
TEST(InitGraphicsDeathTest, StartsCleanInMode13)
{
    // The threadsafe style runs the child from a fresh start of the binary; the child reports on
    // stderr, and the regex requires "[clean]" at the end of that output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            headless_reset();
            const bool ready = init_graphics() == GraphicsStart::Ready;
            const bool clean = ready && headless_mode() == 0x13 &&
                               reinterpret_cast<std::uintptr_t>(frame_buffer) % 16 == 0 && clip_rect.x1 == 0 &&
                               clip_rect.y1 == 0 && clip_rect.x2 == 319 && clip_rect.y2 == 199 &&
                               drawn_pixels().empty();
            frame_buffer[SCREEN_SIZE - 1] = 1;  // the whole picture is ours to write
            std::fputs(clean ? "[clean]" : "[not clean]", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "\\[clean\\]$");
}

// Without memory the library takes nothing and leaves the display as it was;
// the program prints the line and ends with status 1.
TEST(InitGraphics, WithoutMemoryItSaysSoBeforeAnyModeSwitch)
{
    // far_memory_fail_next(1) makes the next far allocation fail; the test then checks that the
    // pointer is untouched and the mode is still 0x03, not 0x13.
    headless_reset();
    const std::uint8_t* const before = frame_buffer;
    far_memory_fail_next(1);
    EXPECT_EQ(init_graphics(), GraphicsStart::NoMemory);
    EXPECT_EQ(frame_buffer, before);
    EXPECT_EQ(headless_mode(), 0x03);
    EXPECT_STREQ(NO_FRAME_BUFFER_MEMORY_LINE, "Not enough memory for doublebuffer\n");
}

}  // namespace
