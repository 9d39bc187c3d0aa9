// Font and text: glyph bits, transparent and opaque backgrounds, widths other
// than 8, clipping and the 255-character cut.
#include <array>
#include <string>

#include "gfx/font.h"
#include "gfx/shapes.h"
#include "gfx_test_support.h"

namespace {

using Font = std::array<std::uint8_t, FONT_SIZE>;

// Every glyph row holds the glyph's own code, so a drawn cell can be read back
// as the character it shows.
Font code_font(int width, int height)
{
    Font font{};
    font[0] = static_cast<std::uint8_t>(width);
    font[1] = static_cast<std::uint8_t>(height);
    for (int c = 0; c < 256; ++c)
        std::fill_n(font.begin() + 2 + 16 * c, 16, static_cast<std::uint8_t>(c));
    return font;
}

// The 8 pixels of a cell row read as bits, a pixel of colour fg being a 1.
int row_bits(int x, int y, std::uint8_t fg)
{
    int bits = 0;
    for (int k = 0; k < 8; ++k)
        bits = bits << 1 | (get_pixel(static_cast<std::int16_t>(x + k), static_cast<std::int16_t>(y)) == fg ? 1 : 0);
    return bits;
}

class FontTest : public GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        font_ = code_font(8, 8);
        set_font(font_.data());
    }
    Font font_;
};

TEST_F(FontTest, DrawTextFormatsAndPlacesGlyphsOnTheGrid)
{
    fill_rect(5, 0, 140, 319, 160);
    draw_text(11, 0, "WIDTH: %d", 0, 148, 42);
    const std::string text = "WIDTH: 42";
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (int r = 0; r < 8; ++r)
            ASSERT_EQ(row_bits(static_cast<int>(i) * 8, 148 + r, 11), static_cast<std::uint8_t>(text[i]))
                << "glyph " << i << " row " << r;
    }
    // Clear bits painted 0, nothing beyond the nine cells or outside rows 148..155.
    EXPECT_EQ(get_pixel(0, 148), 0);  // 'W' is 0x57: bit 7 clear
    EXPECT_EQ(get_pixel(72, 148), 5);
    EXPECT_EQ(get_pixel(0, 147), 5);
    EXPECT_EQ(get_pixel(0, 156), 5);
}

struct GlyphCase {
    int width, height;
    std::uint8_t ch;
    std::uint8_t bg;
    std::vector<std::uint8_t> rows;    // the glyph's 16 row bytes (missing ones 0)
    std::vector<std::string> picture;  // '#' fg, '.' bg, ' ' untouched; a 12 x 18 window at the glyph
};

class DrawGlyph : public GfxTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(DrawGlyph, PaintsSetBitsInFgAndClearBitsInBgUnlessTransparent)
{
    const GlyphCase& c = GetParam();
    Font font{};
    font[0] = static_cast<std::uint8_t>(c.width);
    font[1] = static_cast<std::uint8_t>(c.height);
    std::copy(c.rows.begin(), c.rows.end(), font.begin() + 2 + 16 * c.ch);
    set_font(font.data());
    fill_rect(9, 0, 0, 40, 40);
    draw_glyph(c.ch, 10, 10, 1, c.bg);
    for (int y = 0; y < 18; ++y) {
        const std::string& line = static_cast<std::size_t>(y) < c.picture.size() ? c.picture[y] : "";
        for (int x = 0; x < 12; ++x) {
            const char want = static_cast<std::size_t>(x) < line.size() ? line[x] : ' ';
            const int expected = want == '#' ? 1 : want == '.' ? c.bg : 9;
            ASSERT_EQ(get_pixel(static_cast<std::int16_t>(10 + x), static_cast<std::int16_t>(10 + y)), expected)
                << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Glyphs, DrawGlyph,
                         ::testing::Values(
                             // All-clear glyph: nothing when transparent, a solid box otherwise.
                             GlyphCase{8, 8, 'A', 255, {}, {}}, GlyphCase{3, 2, 'A', 4, {}, {"...", "..."}},
                             GlyphCase{4, 3, 'B', 255, {0xA0, 0x50, 0xF0}, {"# #", " # #", "####"}},
                             GlyphCase{4, 3, 'B', 0, {0xA0, 0x50, 0xF0}, {"#.#.", ".#.#", "####"}},
                             // Width 10: columns 8 and 9 have no bit and are background.
                             GlyphCase{10, 2, 200, 3, {0xFF, 0x81}, {"########..", "#......#.."}},
                             GlyphCase{10, 1, 200, 255, {0xFF}, {"########"}},
                             // Glyph 0 is an ordinary glyph for draw_glyph.
                             GlyphCase{2, 1, 0, 255, {0xC0}, {"##"}},
                             // Height 18: rows past the sixteen stored are background.
                             GlyphCase{1,
                                       18,
                                       255,
                                       2,
                                       {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80},
                                       {"#", ".", ".", ".", ".", ".", ".", ".", ".", ".", ".", ".", ".", ".", ".", "#",
                                        ".", "."}},
                             GlyphCase{0, 8, 'A', 2, {0xFF}, {}}, GlyphCase{8, 0, 'A', 2, {0xFF}, {}}));

TEST_F(FontTest, BackgroundMinusOneIsTransparentLike255)
{
    fill_rect(9, 0, 0, 319, 20);
    draw_text(1, static_cast<std::uint8_t>(-1), "%c", 0, 0, 0x0F);
    draw_text(1, 255, "%c", 8, 0, 0x0F);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(get_pixel(static_cast<std::int16_t>(x), 0), (x % 8) < 4 ? 9 : 1) << x;
}

TEST_F(FontTest, WideFontsAdvanceByTheirWidth)
{
    font_ = code_font(10, 1);
    set_font(font_.data());
    draw_text(1, 255, "%s", 3, 0, "\xFF\xFF\xFF");
    std::set<Point> expected;
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < 8; ++k)
            expected.insert({3 + g * 10 + k, 0});
    EXPECT_EQ(drawn_pixels(), expected);
}

TEST_F(FontTest, WidthZeroStacksEverythingOnOnePlace)
{
    font_ = code_font(0, 8);
    set_font(font_.data());
    draw_text(1, 2, "ABC", 10, 10);
    EXPECT_TRUE(drawn_pixels().empty());
    std::int16_t w = -1, h = -1;
    font_metrics(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 8);
}

TEST_F(FontTest, TextIsClippedPixelByPixelAndNeverWraps)
{
    // 0xFF glyphs: a solid 8 x 8 cell per character.
    draw_text(1, 255, "%s", 316, 196, "\xFF\xFF");
    EXPECT_EQ(drawn_pixels(), area_points(316, 196, 319, 199));

    clear_buffer(0);
    set_clip(10, 10, 100, 100);
    draw_text(1, 255, "%s", 6, 7, "\xFF");
    EXPECT_EQ(drawn_pixels(), area_points(10, 10, 13, 14));

    clear_buffer(0);
    set_clip(0, 0, 319, 199);
    draw_text(1, 255, "%s", -32768 + 4, 0, "\xFF\xFF");  // far left stays far left
    EXPECT_TRUE(drawn_pixels().empty());
}

TEST_F(FontTest, HighCodesAndControlCharactersAreGlyphsToo)
{
    draw_text(1, 0, "%s", 0, 0, "\x80\xFE\n\t");
    const std::array<int, 4> codes{0x80, 0xFE, '\n', '\t'};
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(row_bits(static_cast<int>(i) * 8, 7, 1), codes[i]);
}

TEST_F(FontTest, EmptyTextDrawsNothing)
{
    draw_text(1, 2, "%s", 0, 0, "");
    draw_text(1, 2, "%.0s", 0, 0, "hidden");
    EXPECT_TRUE(drawn_pixels().empty());
}

TEST_F(FontTest, LongTextIsCutAt255Characters)
{
    font_ = code_font(1, 1);
    set_font(font_.data());
    const std::string long_text(300, '\x80');  // one pixel per character
    draw_text(1, 255, "%s", 0, 0, long_text.c_str());
    EXPECT_EQ(drawn_pixels(), area_points(0, 0, 254, 0));
}

TEST_F(FontTest, MetricsOfTheCurrentFont)
{
    std::int16_t w = 0, h = 0;
    font_metrics(&w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    font_ = code_font(255, 16);
    font_metrics(&w, &h);
    EXPECT_EQ(w, 255);  // unsigned bytes, 0..255
    EXPECT_EQ(h, 16);
}

TEST(FontWithoutSelection, DrawsNothingAndMeasuresZero)
{
    headless_reset();
    if (frame_buffer == nullptr)
        init_graphics();
    clear_buffer(0);
    set_font(nullptr);
    draw_text(1, 2, "ABC", 0, 0);
    draw_glyph('A', 0, 0, 1, 2);
    std::int16_t w = -1, h = -1;
    font_metrics(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(drawn_pixels().empty());
}

}  // namespace
