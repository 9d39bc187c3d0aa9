// Shapes and blocks: Bresenham lines, outlines, fills, blocks, sprites and the
// small integer helpers.
#include <array>
#include <numeric>

#include "gfx/shapes.h"
#include "gfx_test_support.h"

namespace {

struct LineCase {
    int x1, y1, x2, y2;
    std::set<Point> pixels;
};

class DrawLine : public GfxTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DrawLine, PlotsTheWorkedPixelsInBothDirections)
{
    const LineCase& c = GetParam();
    const auto s = [](int v) { return static_cast<std::int16_t>(v); };
    // Colour 6 is drawn. The buffer is cleared between the two directions so that each set of
    // pixels is compared on its own.
    draw_line(6, s(c.x1), s(c.y1), s(c.x2), s(c.y2));
    EXPECT_EQ(drawn_pixels(), c.pixels) << "forward";
    clear_buffer(0);
    draw_line(6, s(c.x2), s(c.y2), s(c.x1), s(c.y1));
    EXPECT_EQ(drawn_pixels(), c.pixels) << "reversed";
}

INSTANTIATE_TEST_SUITE_P(
    Bresenham, DrawLine,
    ::testing::Values(LineCase{0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
                      LineCase{0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
                      LineCase{0, 0, 6, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
                      LineCase{0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
                      LineCase{0, 2, 4, 0, {{0, 2}, {1, 1}, {2, 1}, {3, 0}, {4, 0}}},
                      LineCase{2, 0, 0, 4, {{2, 0}, {1, 1}, {1, 2}, {0, 3}, {0, 4}}}, LineCase{7, 9, 7, 9, {{7, 9}}},
                      LineCase{5, 3, 5, 6, {{5, 3}, {5, 4}, {5, 5}, {5, 6}}},
                      LineCase{317, 199, 319, 199, {{317, 199}, {318, 199}, {319, 199}}},
                      // Partly off the screen: only the inside part shows.
                      LineCase{-2, -1, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
                      LineCase{318, 197, 322, 199, {{318, 197}, {319, 198}}}));

TEST_F(GfxTest, LineIsClippedPixelByPixel)
{
    // The clip box is inclusive. Of the line's pixels (0,0), (1,1), (2,1), (3,2) and (4,2), only
    // (2,1) has x of at least 2 and y of at most 1.
    set_clip(2, 0, 319, 1);
    draw_line(6, 0, 0, 4, 2);
    EXPECT_EQ(drawn_pixels(), (std::set<Point>{{2, 1}}));
}

TEST_F(GfxTest, LongLinesHaveOnePixelPerDrivingStep)
{
    draw_line(6, 0, 0, 319, 199);
    const std::set<Point> pixels = drawn_pixels();
    // dx = 319 is longer than dy = 199, so the line takes 319 + 1 = 320 steps.
    EXPECT_EQ(pixels.size(), 320u);
    EXPECT_TRUE(pixels.count({0, 0}) && pixels.count({319, 199}));
}

struct RectCase {
    int x1, y1, x2, y2;
    std::size_t count;  // pixels of the outline inside the screen
    std::vector<Point> inside, outside;
};

class DrawRect : public GfxTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(DrawRect, DrawsTheClippedOutline)
{
    const RectCase& c = GetParam();
    const auto s = [](int v) { return static_cast<std::int16_t>(v); };
    draw_rect(3, s(c.x1), s(c.y1), s(c.x2), s(c.y2));
    const std::set<Point> pixels = drawn_pixels();
    EXPECT_EQ(pixels.size(), c.count);
    for (const Point& p : c.inside)
        EXPECT_TRUE(pixels.count(p)) << p.first << "," << p.second;
    for (const Point& p : c.outside)
        EXPECT_FALSE(pixels.count(p)) << p.first << "," << p.second;
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, DrawRect,
    ::testing::Values(RectCase{10, 10, 10, 20, 11, {{10, 10}, {10, 20}}, {{11, 10}}},
                      RectCase{10, 10, 20, 10, 11, {{10, 10}, {20, 10}}, {{10, 11}}},
                      RectCase{10, 10, 20, 15, 30, {{10, 10}, {20, 15}, {15, 10}, {20, 12}}, {{15, 12}}},
                      // Crossed x: the horizontal edges are missing.
                      RectCase{20, 10, 10, 15, 12, {{20, 10}, {10, 15}}, {{15, 10}}},
                      RectCase{-5, -5, 5, 5, 11, {{5, 0}, {0, 5}, {5, 5}}, {{0, 0}}},
                      RectCase{0, 0, 319, 199, 1036, {{0, 0}, {319, 199}}, {{1, 1}}}));

TEST_F(GfxTest, FillRectFillsExactlyItsRows)
{
    // Both corners are inclusive, so a rectangle with equal corners fills one pixel and 10..12 by
    // 20..21 fills 6.
    fill_rect(5, 5, 5, 5, 5);
    EXPECT_EQ(drawn_pixels(), (std::set<Point>{{5, 5}}));

    clear_buffer(0);
    fill_rect(2, 10, 20, 12, 21);
    EXPECT_EQ(drawn_pixels(), (std::set<Point>{{10, 20}, {11, 20}, {12, 20}, {10, 21}, {11, 21}, {12, 21}}));

    set_clip(0, 0, -1, -1);  // not clipped
    fill_rect(1, 0, 0, 319, 199);
    EXPECT_EQ(drawn_pixels().size(), static_cast<std::size_t>(SCREEN_SIZE));
}

TEST_F(GfxTest, FillRectPastTheBufferStopsAtItsEnd)
{
    // Rows 198 to 260 stop at the end of the buffer, so only rows 198 and 199 are filled: 2 * 320
    // = 640 pixels.
    fill_rect(8, 0, 198, 319, 260);
    EXPECT_EQ(drawn_pixels().size(), 640u);
    // A rectangle that starts above the top still fills its part on row 0.
    fill_rect(8, 0, -3, 10, 0);
    EXPECT_EQ(get_pixel(10, 0), 8);
}

// An 8 x 8 pattern with zeros in it, at (x, y).
void paint_pattern(int x, int y)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            frame_buffer[(y + r) * 320 + x + c] = static_cast<std::uint8_t>((r * 8 + c) % 5);
}

TEST_F(GfxTest, GrabThenPutReproducesTheAreaZerosIncluded)
{
    paint_pattern(0, 0);
    // The block is a 4-byte header holding width - 1 and height - 1 as little-endian words,
    // followed by 64 pixels: 68 bytes.
    std::array<std::uint8_t, 68> block{};
    grab_block(0, 0, 7, 7, block.data());
    EXPECT_EQ(block[0] | block[1] << 8, 7);
    EXPECT_EQ(block[2] | block[3] << 8, 7);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block[4 + i], (i % 5));

    // The target is filled with 9 first, so that put_block can be seen copying the block's zeros
    // too.
    fill_rect(9, 100, 50, 107, 57);
    put_block(100, 50, block.data());
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            ASSERT_EQ(get_pixel(static_cast<std::int16_t>(100 + c), static_cast<std::int16_t>(50 + r)),
                      get_pixel(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r)));
    // The pixels just right of and just below the put area stay 0, so put_block writes exactly 8 x
    // 8.
    EXPECT_EQ(get_pixel(108, 50), 0);
    EXPECT_EQ(get_pixel(100, 58), 0);
}

TEST_F(GfxTest, GrabOfOneRowAndOneColumn)
{
    for (int x = 0; x < 320; ++x)
        frame_buffer[3 * 320 + x] = static_cast<std::uint8_t>(x);
    std::array<std::uint8_t, 4 + 5> row{};
    grab_block(10, 3, 14, 3, row.data());
    // A 5 x 1 grab has the header 4, 0, 0, 0 (width - 1 = 4, height - 1 = 0), followed by x = 10
    // to 14 of row 3.
    EXPECT_EQ((Bytes{row.begin(), row.end()}), (Bytes{4, 0, 0, 0, 10, 11, 12, 13, 14}));
}

TEST_F(GfxTest, RegrabTakesTheSizeBeforeWritingTheSameBlock)
{
    paint_pattern(40, 30);
    std::array<std::uint8_t, 4 + 12> block{};
    block[0] = 3;  // 4 x 3
    block[2] = 2;
    // The same buffer is passed in both pointer positions. The size from the header must be taken
    // before pixels are written, or the header would be overwritten by pixels.
    regrab_block(40, 30, block.data(), block.data());
    EXPECT_EQ(block[0], 3);
    EXPECT_EQ(block[2], 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(block[4 + r * 4 + c], (r * 8 + c) % 5);
}

TEST_F(GfxTest, PutBlockBelowTheBufferKeepsToIt)
{
    std::array<std::uint8_t, 68> block{7, 0, 7, 0};
    std::fill(block.begin() + 4, block.end(), 4);
    // An 8 x 8 block at y = 196 has only rows 196 to 199 in the buffer: 4 * 8 = 32 pixels.
    put_block(312, 196, block.data());
    EXPECT_EQ(drawn_pixels().size(), 32u);
    EXPECT_EQ(get_pixel(319, 199), 4);
}

// 8 x 8 block: 0 on the diagonal, row number + 1 elsewhere.
std::array<std::uint8_t, 68> diagonal_block()
{
    std::array<std::uint8_t, 68> block{7, 0, 7, 0};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            block[4 + r * 8 + c] = r == c ? 0 : static_cast<std::uint8_t>(r + 1);
    return block;
}

TEST_F(GfxTest, SpritesSkipColourZero)
{
    const auto block = diagonal_block();
    // Drawing onto a background of 9 shows which pixels were skipped: the diagonal keeps 9.
    fill_rect(9, 0, 0, 31, 7);
    draw_sprite_clipped(0, 0, block.data());
    draw_sprite_unclipped(16, 0, block.data());
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const int expected = r == c ? 9 : r + 1;
            EXPECT_EQ(get_pixel(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r)), expected);
            EXPECT_EQ(get_pixel(static_cast<std::int16_t>(16 + c), static_cast<std::int16_t>(r)), expected);
        }
    }

    std::array<std::uint8_t, 68> empty{7, 0, 7, 0};
    clear_buffer(3);
    // The block is all zeros, so neither sprite routine changes anything. Every pixel still holds
    // 3.
    draw_sprite_clipped(100, 100, empty.data());
    draw_sprite_unclipped(100, 100, empty.data());
    EXPECT_EQ(drawn_pixels().size(), static_cast<std::size_t>(SCREEN_SIZE));
    EXPECT_EQ(get_pixel(100, 100), 3);
}

TEST_F(GfxTest, ClippedSpriteAtMinusFourShowsItsLowerRightQuarter)
{
    std::array<std::uint8_t, 68> block{7, 0, 7, 0};
    for (int i = 0; i < 64; ++i)
        block[4 + i] = static_cast<std::uint8_t>(i + 1);
    draw_sprite_clipped(-4, -4, block.data());
    EXPECT_EQ(drawn_pixels(), area_points(0, 0, 3, 3));
    // Drawn at (-4, -4), block pixel (4, 4) lands on (0, 0), and its value is 4 * 8 + 4 + 1 = 37.
    EXPECT_EQ(get_pixel(0, 0), 4 * 8 + 4 + 1);
    EXPECT_EQ(get_pixel(3, 3), 7 * 8 + 7 + 1);
}

TEST_F(GfxTest, UnclippedSpriteRowsFollowOneAnother)
{
    Bytes block(4 + 100 * 3);
    // The block is 100 x 3, and row r holds the value r + 1. Each row must start 320 bytes after
    // the previous one on the screen, with column 100 left untouched.
    block[0] = 99;
    block[2] = 2;
    for (std::size_t i = 4; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>((i - 4) / 100 + 1);
    draw_sprite_unclipped(0, 10, block.data());
    const std::set<Point> pixels = drawn_pixels();
    EXPECT_EQ(pixels.size(), 300u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(get_pixel(0, static_cast<std::int16_t>(10 + r)), r + 1);
        EXPECT_EQ(get_pixel(99, static_cast<std::int16_t>(10 + r)), r + 1);
        EXPECT_EQ(get_pixel(100, static_cast<std::int16_t>(10 + r)), 0);
    }
}

TEST_F(GfxTest, UnclippedSpriteCountsRowsInEightBits)
{
    // Height - 1 = 255 is a row count of 256 (1 + 255 wraps to 0).
    Bytes block(4 + 256, 5);
    block[0] = 0;
    block[1] = 0;
    block[2] = 255;
    block[3] = 0;
    // 256 rows from y = -56 reach y = 199, and only the 200 rows on the screen show.
    draw_sprite_unclipped(7, -56, block.data());  // rows -56..199 of column 7
    EXPECT_EQ(drawn_pixels(), area_points(7, 0, 7, 199));
}

TEST(CopyRoutines, CopyUpwardsByteByByteAndWordByWord)
{
    Bytes data{1, 2, 3, 4, 5, 6, 7, 8};
    copy_bytes(data.data(), data.data() + 4, 0);
    EXPECT_EQ(data, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

    copy_bytes(data.data(), data.data() + 4, 4);
    EXPECT_EQ(data, (Bytes{1, 2, 3, 4, 1, 2, 3, 4}));

    // Overlap is not treated specially: an upward copy one byte up repeats the first.
    Bytes run{9, 2, 3, 4, 5};
    copy_bytes(run.data(), run.data() + 1, 4);
    EXPECT_EQ(run, (Bytes{9, 9, 9, 9, 9}));

    Bytes down{1, 2, 3, 4, 5};
    // A downward copy over overlapping bytes goes front to back, so each byte is read before it is
    // overwritten.
    copy_bytes(down.data() + 1, down.data(), 4);
    EXPECT_EQ(down, (Bytes{2, 3, 4, 5, 5}));

    // Words one word up repeat the first word; one byte up they go a pair at a time.
    Bytes words{1, 2, 3, 4, 5, 6, 7, 8};
    copy_words(words.data(), words.data() + 2, 3);
    EXPECT_EQ(words, (Bytes{1, 2, 1, 2, 1, 2, 1, 2}));
    Bytes odd{1, 2, 3, 4, 5, 6};
    // A count of 2 words at a one-byte offset: word {1,2} goes to bytes 1 and 2, giving
    // 1,1,2,4,5,6. Then word {2,4} goes to bytes 3 and 4, giving 1,1,2,2,4,6.
    copy_words(odd.data(), odd.data() + 1, 2);
    EXPECT_EQ(odd, (Bytes{1, 1, 2, 2, 4, 6}));
    Bytes none{1, 2};
    copy_words(none.data(), none.data() + 1, 0);
    EXPECT_EQ(none, (Bytes{1, 2}));
}

TEST(IntegerHelpers, BytesWordsAndSwaps)
{
    std::uint16_t word = 0;
    // The first byte given is the low byte and the second is the high byte.
    set_word_bytes(&word, 0x34, 0x12);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(low_byte(0xABCD), 0xCD);
    EXPECT_EQ(high_byte(0xABCD), 0xAB);
    std::int16_t a = -7, b = 300;
    swap_int(&a, &b);
    EXPECT_EQ(a, 300);
    EXPECT_EQ(b, -7);
}

TEST(IntegerHelpers, AbsIsSixteenBitTwosComplement)
{
    const std::array<std::pair<int, int>, 6> cases{
        {{0, 0}, {5, 5}, {-5, 5}, {32767, 32767}, {-32767, 32767}, {-32768, -32768}}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(abs_int(static_cast<std::int16_t>(value)), expected) << value;
}

struct OverlapCase {
    int x1, y1, x2, y2, w, h, result;
};

TEST(IntegerHelpers, BoxesOverlapWithinSevenEighths)
{
    const std::array<OverlapCase, 12> cases{{
        {0, 0, 6, 0, 8, 8, 1},
        {0, 0, 7, 0, 8, 8, 0},
        {0, 0, 0, 7, 8, 8, 0},
        {0, 0, -6, -6, 8, 8, 1},
        {6, 0, 0, 0, 8, 8, 1},
        {0, 0, 13, 0, 16, 16, 1},
        {0, 0, 14, 0, 16, 16, 0},
        {0, 0, 6, 6, 7, 7, 1},
        {0, 0, 7, 0, 7, 7, 0},
        {0, 0, 0, 0, 0, 0, 0},  // no size, no overlap
        {100, 100, 100, 107, 8, 8, 0},
        {-32768, 0, 32767, 0, 8, 8, 1},  // the 16-bit difference is 1
    }};
    for (const OverlapCase& c : cases) {
        // One size serves both axes, and both differences must be small enough. With size 8, a
        // difference of 6 overlaps and 7 does not; with size 16, 13 does and 14 does not.
        const std::int16_t size[2] = {static_cast<std::int16_t>(c.w), static_cast<std::int16_t>(c.h)};
        EXPECT_EQ(boxes_overlap(static_cast<std::int16_t>(c.x1), static_cast<std::int16_t>(c.y1),
                                static_cast<std::int16_t>(c.x2), static_cast<std::int16_t>(c.y2), size),
                  c.result)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " size " << c.w;
    }
}

}  // namespace

namespace {

// Far outside the caller's limits the results are not worth much, but every
// call returns and nothing outside the buffer is read or written.
TEST_F(GfxTest, CoordinatesFarOutsideStayInsideTheBuffer)
{
    draw_line(1, 0, 0, 32767, 1);
    // Even with the far end at x = 32767, the pixel at the line's start is drawn.
    EXPECT_EQ(get_pixel(0, 0), 1);
    clear_buffer(0);
    draw_line(1, -32768, -32768, 32767, 32767);
    draw_rect(1, -32768, -32768, 32767, 32767);
    EXPECT_TRUE(drawn_pixels().empty());

    std::array<std::uint8_t, 68> block{7, 0, 7, 0};
    std::fill(block.begin() + 4, block.end(), 6);
    draw_sprite_clipped(32767, 32767, block.data());
    put_block(-32768, -32768, block.data());
    draw_sprite_unclipped(-32768, 32767, block.data());
    fill_rect(1, 32760, 32760, 32767, 32767);
    EXPECT_TRUE(drawn_pixels().empty());

    std::array<std::uint8_t, 68> grabbed{};
    grabbed.fill(0xEE);
    grab_block(-100, 300, -93, 307, grabbed.data());
    // The header is still written (width - 1 = 7). No pixels are copied, so the prefilled 0xEE
    // stays.
    EXPECT_EQ(grabbed[0], 7);
    EXPECT_EQ(grabbed[4], 0xEE);  // nothing there to copy

    // A row past the right edge goes on at the start of the next row, as the
    // buffer lies; past the last row it stops.
    fill_rect(2, 316, 198, 323, 199);
    EXPECT_EQ(get_pixel(3, 199), 2);
    EXPECT_EQ(get_pixel(319, 199), 2);
    // Row 198 gives x = 316 to 319 plus x = 0 to 3 of row 199. Row 199 gives x = 316 to 319, and
    // the rest stops at the end of the buffer: 12 pixels.
    EXPECT_EQ(drawn_pixels().size(), 12u);
}

}  // namespace
