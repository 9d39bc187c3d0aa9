// PCX readers on files made by hand: run-length codes, archives, palettes,
// refused forms and files that end early.
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "pcx_support.h"

namespace {

using Palette = std::array<std::uint8_t, PALETTE_SIZE>;

// Frees reader results with std::free, so a BlockPtr releases a block the same way read_block
// does.
struct BlockDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using BlockPtr = std::unique_ptr<std::uint8_t, BlockDeleter>;

// Fixture that logs VGA port writes for the whole test, so a test can check whether a palette went
// to the DAC. Recording is switched off again in TearDown.
class PcxTest : public GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        vga_record_ports(true);
    }
    void TearDown() override { vga_record_ports(false); }

    std::string write_pcx(const std::string& name, const Bytes& bytes) const
    {
        const std::string path = dir_.file(name);
        write_bytes(path, bytes);
        return path;
    }
    // The picture and apply values are narrowed to 16 bits. Picture -1 reads a plain file, while
    // 0, 1 and so on pick an archive entry. A non-zero apply, such as 1 or -2, also sends the
    // palette to the DAC.
    BlockPtr load_block(const std::string& path, int picture, Palette& palette, int apply = 0) const
    {
        return BlockPtr(load_pcx_to_block(path.c_str(), static_cast<std::int16_t>(picture), palette.data(),
                                          static_cast<std::int16_t>(apply)));
    }

    const ScratchFolder dir_{"gfx"};
};

// Pixels of the w x h area at (x, y), row by row.
Bytes screen_area(int x, int y, int w, int h)
{
    // Reads the pixels one at a time through get_pixel, row by row, for comparison with a
    // row-major expected list.
    Bytes area;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            area.push_back(get_pixel(static_cast<std::int16_t>(x + c), static_cast<std::int16_t>(y + r)));
    return area;
}

// data is the encoded image data that follows the header. pixels is what both readers must decode
// it to, row after row.
struct RleCase {
    const char* name;
    int width, height;
    Bytes data;
    Bytes pixels;
};

class RunLength : public PcxTest, public ::testing::WithParamInterface<RleCase> {};

TEST_P(RunLength, BothReadersDecodeTheCodes)
{
    const RleCase& c = GetParam();
    // The palette is included so the file is complete. Any pixel read past the data then comes
    // from the palette marker and the palette bytes that follow it.
    const Bytes file = make_pcx({.xmax = c.width - 1, .ymax = c.height - 1}, c.data, test_palette_rgb());
    const std::string path = write_pcx("rle.pcx", file);

    Palette palette{};
    const BlockPtr block = load_block(path, -1, palette);
    ASSERT_TRUE(block);
    EXPECT_EQ(block_pixels(block.get()), c.pixels);

    ASSERT_EQ(load_pcx_to_screen(10, 20, path.c_str(), -1), 0);
    EXPECT_EQ(screen_area(10, 20, c.width, c.height), c.pixels);
}

// A byte from 0xC0 to 0xFF is a count in its low six bits, followed by the value to repeat. Any
// lower byte is a single pixel. In "Mixed", C2 1 gives 1,1; 7 gives 7; C3 2 gives 2,2,2; C1 C0
// gives C0; and C2 FF gives FF,FF. That is 9 pixels, and the tenth comes from the next byte in the
// file, the marker 12.
INSTANTIATE_TEST_SUITE_P(
    Codes, RunLength,
    ::testing::Values(
        RleCase{"Run", 3, 1, {0xC3, 0x05}, {5, 5, 5}},
        RleCase{"EmptyRunEatsItsValue", 3, 1, {0xC0, 0x05, 1, 2, 3}, {1, 2, 3}},
        RleCase{"HighestSinglePixel", 1, 1, {0xBF}, {191}}, RleCase{"RunOfOneForHighValues", 1, 1, {0xC1, 0xC8}, {200}},
        RleCase{"RunAcrossLines", 4, 2, {0xC8, 0x07}, Bytes(8, 7)},
        RleCase{"RunStartingALine", 4, 2, {1, 2, 3, 4, 0xC2, 9, 7, 0xC1, 7}, {1, 2, 3, 4, 9, 9, 7, 7}},
        RleCase{"LongestRun", 9, 7, {0xFF, 0x21}, Bytes(63, 0x21)},
        RleCase{
            "Mixed", 5, 2, {0xC2, 1, 7, 0xC3, 2, 0xC1, 0xC0, 0xC2, 0xFF}, {1, 1, 7, 2, 2, 2, 0xC0, 0xFF, 0xFF, 12}}),
    [](const ::testing::TestParamInfo<RleCase>& info) { return info.param.name; });

TEST_F(PcxTest, FullScreenPictureFillsTheBufferAndTheWholePalette)
{
    // Every value is below 192, so each byte is a single pixel. For example, x = 5 and y = 1 give
    // 8.
    Bytes data;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            data.push_back(static_cast<std::uint8_t>((x + 3 * y) % 192));
    Bytes rgb = test_palette_rgb();
    // The first palette entry 255, 4, 3 is expected in the DAC as 63, 1, 0, each component shifted
    // right by 2.
    rgb[0] = 255;
    rgb[1] = 4;
    rgb[2] = 3;
    const std::string path = write_pcx("screen.pcx", make_pcx({.xmax = 319, .ymax = 199}, data, rgb));
    ASSERT_EQ(load_pcx_to_screen(0, 0, path.c_str(), -1), 0);
    EXPECT_EQ(Bytes(frame_buffer, frame_buffer + SCREEN_SIZE), data);
    EXPECT_EQ(vga_dac()[0], 63);
    EXPECT_EQ(vga_dac()[1], 1);
    EXPECT_EQ(vga_dac()[2], 0);
    for (int i = 0; i < PALETTE_SIZE; ++i)
        ASSERT_EQ(vga_dac()[i], rgb[i] >> 2) << i;
    // The palette goes out, all 256 entries, before any pixel is drawn.
    EXPECT_EQ(count_port_events(VGA_DAC_WRITE_INDEX, true), 256);

    Palette palette{};
    const BlockPtr block = load_block(path, -1, palette);
    ASSERT_TRUE(block);
    // The block header holds width - 1 and height - 1 as little-endian 16-bit words: 319 and 199
    // for 320 x 200.
    EXPECT_EQ(block.get()[0] | block.get()[1] << 8, 319);
    EXPECT_EQ(block.get()[2] | block.get()[3] << 8, 199);
    EXPECT_EQ(block_pixels(block.get()), data);
}

TEST_F(PcxTest, BlockPaletteGoesToTheDacOnlyWhenAsked)
{
    const Bytes rgb = test_palette_rgb(3);
    const std::string path = write_pcx("p.pcx", make_pcx({.xmax = 1, .ymax = 0}, {1, 2}, rgb));
    Palette palette{};
    // With apply 0, only the caller's array receives the shifted palette, and the port log shows
    // no DAC writes.
    const BlockPtr quiet = load_block(path, -1, palette, 0);
    ASSERT_TRUE(quiet);
    for (int i = 0; i < PALETTE_SIZE; ++i)
        ASSERT_EQ(palette[i], rgb[i] >> 2);
    EXPECT_TRUE(vga_port_log().empty());

    // With a non-zero apply, the DAC ends up holding the same bytes the reader put in the caller's
    // palette.
    const BlockPtr loud = load_block(path, -1, palette, -2);
    ASSERT_TRUE(loud);
    EXPECT_EQ(std::memcmp(vga_dac(), palette.data(), PALETTE_SIZE), 0);
}

// The width comes from xmax alone. With xmin 10 and xmax 19, the block is 20 pixels wide (header
// byte 19), not 10, and all 40 data bytes become pixels.
TEST_F(PcxTest, XminIsTakenAsZero)
{
    Bytes data(20 * 2);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i + 1);
    const std::string path =
        write_pcx("xmin.pcx", make_pcx({.xmax = 19, .ymax = 1, .xmin = 10, .ymin = 1}, data, test_palette_rgb()));
    Palette palette{};
    const BlockPtr block = load_block(path, -1, palette);
    ASSERT_TRUE(block);
    EXPECT_EQ(block.get()[0], 19);
    EXPECT_EQ(block_pixels(block.get()), data);
}

TEST_F(PcxTest, OddWidthWithPaddingReadsSkewed)
{
    // Three pixels a line, stored as four: each pad byte starts the next line.
    const Bytes data{10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0};
    const std::string path =
        write_pcx("odd.pcx", make_pcx({.xmax = 2, .ymax = 2, .bytes_per_line = 4}, data, test_palette_rgb()));
    Palette palette{};
    const BlockPtr block = load_block(path, -1, palette);
    ASSERT_TRUE(block);
    // bytes_per_line 4 does not make the reader skip the pad byte. The 3 x 3 block takes the first
    // 9 bytes of the stream as they are.
    EXPECT_EQ(block_pixels(block.get()), (Bytes{10, 11, 12, 0, 13, 14, 15, 0, 16}));
}

TEST_F(PcxTest, RunPastTheLastPixelGoesOnBelowOnScreenAndIsDroppedInABlock)
{
    // 0xC7 is a run of 7 pixels of value 5 in a picture of only 2 x 2 pixels.
    const std::string path = write_pcx("over.pcx", make_pcx({.xmax = 1, .ymax = 1}, {0xC7, 5}, test_palette_rgb()));
    ASSERT_EQ(load_pcx_to_screen(10, 10, path.c_str(), -1), 0);
    // The screen reader keeps going past the picture's last row: 4 pixels fill the picture, and 3
    // more land on rows 11 to 13 at the same x positions.
    EXPECT_EQ(drawn_pixels(), (std::set<Point>{{10, 10}, {11, 10}, {10, 11}, {11, 11}, {10, 12}, {11, 12}, {10, 13}}));

    Palette palette{};
    const BlockPtr block = load_block(path, -1, palette);
    ASSERT_TRUE(block);
    // The block reader keeps only width * height pixels and drops the other 3 from the run.
    EXPECT_EQ(block_pixels(block.get()), Bytes(4, 5));
}

TEST_F(PcxTest, NoCodeIsReadAfterTheLastPixel)
{
    // The picture ends with a lone pixel: the run behind it is never read,
    // so nothing goes on below the picture.
    const std::string path =
        write_pcx("end.pcx", make_pcx({.xmax = 3, .ymax = 1}, {1, 2, 3, 4, 5, 6, 7, 8, 0xC3, 9}, test_palette_rgb()));
    // The 8 single bytes fill the 4 x 2 picture exactly, so C3 9 is never decoded.
    ASSERT_EQ(load_pcx_to_screen(10, 10, path.c_str(), -1), 0);
    EXPECT_EQ(drawn_pixels(), area_points(10, 10, 13, 11));
    EXPECT_EQ(screen_area(10, 10, 4, 2), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Image data far longer than the readers take in at once: long stretches of
// empty runs, then runs of two. With one lone pixel in front the codes start
// at odd offsets, so wherever the data is cut into pieces some run has its
// value in the next piece.
TEST_F(PcxTest, LongDataIsReadAcrossEveryPiece)
{
    // Each pass writes 60000 empty runs, 120000 bytes that make no pixel, followed by runs of 2
    // until the screen is full.
    for (const bool shifted : {false, true}) {
        SCOPED_TRACE(shifted ? "codes at odd offsets" : "codes at even offsets");
        Bytes data;
        Bytes pixels;
        if (shifted) {
            data.push_back(5);
            pixels.push_back(5);
        }
        for (int i = 0; i < 60000; ++i)
            data.insert(data.end(), {0xC0, static_cast<std::uint8_t>(i)});
        // Starting from the lone pixel in the shifted pass, 32000 runs of 2 give 64001 pixels, and
        // the resize drops the last one. Without the lone pixel they give exactly 64000.
        for (int i = 0; pixels.size() < SCREEN_SIZE; ++i) {
            // Values range over all 256 bytes, including 0xC0 and up. This is allowed because each
            // value sits in the value slot of a run.
            const auto value = static_cast<std::uint8_t>(i * 7 + i / 256);
            data.insert(data.end(), {0xC2, value});
            pixels.insert(pixels.end(), {value, value});
        }
        pixels.resize(SCREEN_SIZE);
        const std::string path = write_pcx("long.pcx", make_pcx({.xmax = 319, .ymax = 199}, data, test_palette_rgb()));

        Palette palette{};
        const BlockPtr block = load_block(path, -1, palette);
        ASSERT_TRUE(block);
        EXPECT_EQ(block_pixels(block.get()), pixels);
        ASSERT_EQ(load_pcx_to_screen(0, 0, path.c_str(), -1), 0);
        EXPECT_EQ(Bytes(frame_buffer, frame_buffer + SCREEN_SIZE), pixels);
    }
}

// A 4 x 4 picture with pixels 1 to 16 is placed at several positions, with the buffer cleared
// before each one.
TEST_F(PcxTest, PicturesAreClippedAtEveryEdge)
{
    Bytes data(16);
    for (int i = 0; i < 16; ++i)
        data[i] = static_cast<std::uint8_t>(i + 1);
    const std::string path = write_pcx("clip.pcx", make_pcx({.xmax = 3, .ymax = 3}, data, test_palette_rgb()));

    struct Place {
        int x, y;
        std::set<Point> visible;
    };
    const std::array<Place, 4> places{{
        {-2, -2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {318, 198, {{318, 198}, {319, 198}, {318, 199}, {319, 199}}},
        {-4, 0, {}},
        {100, -32768, {}},
    }};
    for (const Place& p : places) {
        clear_buffer(0);
        ASSERT_EQ(load_pcx_to_screen(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), path.c_str(), -1),
                  0);
        EXPECT_EQ(drawn_pixels(), p.visible) << p.x << "," << p.y;
        // Each visible pixel must come from its own place in the picture. For example, screen (0,
        // 0) with the origin at (-2, -2) is data[2 * 4 + 2] = 11.
        for (const Point& q : p.visible)
            EXPECT_EQ(get_pixel(static_cast<std::int16_t>(q.first), static_cast<std::int16_t>(q.second)),
                      data[(q.second - p.y) * 4 + (q.first - p.x)]);
    }

    clear_buffer(0);
    // With the clip box set to 11..12 on both axes, a picture at (10, 10) shows only its middle 2
    // x 2 pixels.
    set_clip(11, 11, 12, 12);
    ASSERT_EQ(load_pcx_to_screen(10, 10, path.c_str(), -1), 0);
    EXPECT_EQ(drawn_pixels(), (std::set<Point>{{11, 11}, {12, 11}, {11, 12}, {12, 12}}));
}

TEST_F(PcxTest, ReadsPastTheEndCountAs255)
{
    // Header and one pixel, no palette: the rest comes as runs of 63 pixels of
    // 255; the screen reader finishes the last run on the rows below.
    const std::string path = write_pcx("short.pcx", make_pcx({.xmax = 3, .ymax = 2}, {1}, {}));
    Palette palette{};
    const BlockPtr block = load_block(path, -1, palette);
    ASSERT_TRUE(block);
    // A 4 x 3 block has 12 pixels: the stored 1 followed by eleven 255s from the first run of 63.
    Bytes expected(12, 255);
    expected[0] = 1;
    EXPECT_EQ(block_pixels(block.get()), expected);
    EXPECT_EQ(palette[767], 63);  // past the end as well

    ASSERT_EQ(load_pcx_to_screen(0, 0, path.c_str(), -1), 0);
    // The screen reader finishes the whole run of 63, so 64 pixels fill 16 rows of the 4-pixel
    // width.
    EXPECT_EQ(drawn_pixels(), area_points(0, 0, 3, 15));  // 1 + 63 pixels
    EXPECT_EQ(get_pixel(0, 0), 1);
    EXPECT_EQ(get_pixel(3, 15), 255);

    // Started above the screen, the same run reaches rows 0..10.
    clear_buffer(0);
    // The same 64 pixels start at (-2, -5) and cover rows -5 to 10 at x -2 to 1. Only x 0 to 1 on
    // rows 0 to 10 are on the screen.
    ASSERT_EQ(load_pcx_to_screen(-2, -5, path.c_str(), -1), 0);
    EXPECT_EQ(drawn_pixels(), area_points(0, 0, 1, 10));
}

TEST_F(PcxTest, TinyFilesAreRefusedWithoutReadingOutside)
{
    // The three files are: empty, the first 4 header bytes, and 127 bytes, one short of the
    // 128-byte header.
    const std::array<Bytes, 3> files{{{}, {10, 5, 1, 8}, Bytes(127, 0)}};
    for (const Bytes& bytes : files) {
        const std::string path = write_pcx("tiny.pcx", bytes);
        Palette palette{};
        EXPECT_EQ(load_pcx_to_screen(0, 0, path.c_str(), -1), -1) << bytes.size();
        EXPECT_FALSE(load_block(path, -1, palette)) << bytes.size();
    }
    // A refused file must reach neither the pixels nor the DAC.
    EXPECT_TRUE(vga_port_log().empty());
}

struct FormCase {
    int bits_per_pixel, planes, encoding;
};

class RefusedForm : public PcxTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(RefusedForm, NothingDrawnAndNoPaletteTouched)
{
    const FormCase& c = GetParam();
    const PcxFields f{
        .xmax = 3, .ymax = 1, .bits_per_pixel = c.bits_per_pixel, .planes = c.planes, .encoding = c.encoding};
    const std::string path = write_pcx("form.pcx", make_pcx(f, {0xC8, 3}, test_palette_rgb()));
    EXPECT_EQ(load_pcx_to_screen(0, 0, path.c_str(), -1), -1);
    // The palette is prefilled with 0xAA so that any write to it shows. Apply 1 would also send
    // the palette to the DAC if the file were accepted.
    Palette palette;
    palette.fill(0xAA);
    EXPECT_FALSE(load_block(path, -1, palette, 1));
    EXPECT_TRUE(std::all_of(palette.begin(), palette.end(), [](std::uint8_t b) { return b == 0xAA; }));
    EXPECT_TRUE(drawn_pixels().empty());
    EXPECT_TRUE(vga_port_log().empty());
}

// Each case differs from 8 bits per pixel, 1 plane and encoding 1 in at least one field. Every one
// of them must be refused.
INSTANTIATE_TEST_SUITE_P(Forms, RefusedForm,
                         ::testing::Values(FormCase{1, 1, 1}, FormCase{4, 1, 1}, FormCase{1, 4, 1}, FormCase{8, 3, 1},
                                           FormCase{8, 0, 1}, FormCase{8, 1, 0}, FormCase{8, 1, 2},
                                           FormCase{24, 1, 1}));

// A missing file is refused whether it is asked for as a plain file (-1) or as archive entry 0.
TEST_F(PcxTest, MissingFileFails)
{
    Palette palette{};
    EXPECT_EQ(load_pcx_to_screen(0, 0, dir_.file("none.pcx").c_str(), -1), -1);
    EXPECT_EQ(load_pcx_to_screen(0, 0, dir_.file("none.pcx").c_str(), 0), -1);
    EXPECT_FALSE(load_block(dir_.file("none.pcx"), -1, palette));
    EXPECT_TRUE(vga_port_log().empty());
}

TEST_F(PcxTest, BlocksStopAt65531Pixels)
{
    struct SizeCase {
        int width, height;
        bool made;
    };
    // 19 x 3449 = 65531 pixels, which with the 4-byte header makes 65535 bytes, is accepted. 4 x
    // 16383 = 65532, 256 x 256 = 65536 and 65535 x 2 are refused.
    const std::array<SizeCase, 4> cases{{{19, 3449, true}, {4, 16383, false}, {256, 256, false}, {65535, 2, false}}};
    for (const SizeCase& c : cases) {
        // The log is cleared for every case, because only refused cases check it and an earlier
        // accepted case with apply 1 has written to the DAC.
        vga_clear_port_log();
        const std::string path =
            write_pcx("big.pcx", make_pcx({.xmax = c.width - 1, .ymax = c.height - 1}, {0xC1, 9}, test_palette_rgb()));
        Palette palette;
        palette.fill(0xAA);
        const BlockPtr block = load_block(path, -1, palette, 1);
        EXPECT_EQ(static_cast<bool>(block), c.made) << c.width << "x" << c.height;
        if (block) {
            // The first pixel comes from the single code C1 9. The rest of the large block is read
            // from past the end of the data.
            EXPECT_EQ(block.get()[4], 9);
        } else {
            EXPECT_EQ(palette[0], 0xAA);
            EXPECT_TRUE(vga_port_log().empty());
        }
    }
}

// Entry k: a 2 x 1 picture of colour k + 1 whose palette starts with k * 4.
Bytes archive_entry(int k)
{
    Bytes rgb = test_palette_rgb(k);
    rgb[0] = static_cast<std::uint8_t>(k * 4 + 4);
    return make_pcx({.xmax = 1, .ymax = 0}, {static_cast<std::uint8_t>(k + 1), static_cast<std::uint8_t>(k + 1)}, rgb);
}

Bytes archive(const std::vector<Bytes>& entries)
{
    Bytes file;
    for (const Bytes& e : entries) {
        // Each entry is preceded by its length as a little-endian 16-bit word. One entry here is
        // 128 + 2 + 1 + 768 = 899 bytes, which becomes 0x83 0x03.
        file.push_back(static_cast<std::uint8_t>(e.size() & 0xFF));
        file.push_back(static_cast<std::uint8_t>(e.size() >> 8));
        file.insert(file.end(), e.begin(), e.end());
    }
    return file;
}

TEST_F(PcxTest, ArchiveEntriesByNumber)
{
    const std::string path = write_pcx("pics.arc", archive({archive_entry(0), archive_entry(1), archive_entry(2)}));
    for (int k = 0; k < 3; ++k) {
        Palette palette{};
        const BlockPtr block = load_block(path, k, palette);
        ASSERT_TRUE(block) << k;
        EXPECT_EQ(block_pixels(block.get()), Bytes(2, static_cast<std::uint8_t>(k + 1)));
        EXPECT_EQ(palette[0], k + 1);
        EXPECT_EQ(palette[1], test_palette_rgb(k)[1] >> 2);

        clear_buffer(0);
        ASSERT_EQ(load_pcx_to_screen(5, 5, path.c_str(), static_cast<std::int16_t>(k)), 0);
        // The third pixel is read as well, to show that the 2-pixel-wide entry writes nothing at x
        // = 7.
        EXPECT_EQ(screen_area(5, 5, 3, 1),
                  (Bytes{static_cast<std::uint8_t>(k + 1), static_cast<std::uint8_t>(k + 1), 0}));
        EXPECT_EQ(vga_dac()[0], k + 1);
    }

    vga_clear_port_log();
    clear_buffer(0);
    Palette palette;
    palette.fill(0xAA);
    // There are only entries 0 to 2, so number 3 is refused by both readers. The palette, the
    // pixels and the ports all stay untouched.
    EXPECT_EQ(load_pcx_to_screen(5, 5, path.c_str(), 3), -1);
    EXPECT_FALSE(load_block(path, 3, palette, 1));
    EXPECT_EQ(palette[0], 0xAA);
    EXPECT_TRUE(vga_port_log().empty());
    EXPECT_TRUE(drawn_pixels().empty());
}

TEST_F(PcxTest, ArchiveEndsAtALengthOfFFFFOrAHalfLength)
{
    Bytes file = archive({archive_entry(0)});
    const std::size_t second = file.size();
    // A length of FFFF ends the archive. Entry 1 is refused, and so is entry 2, even though a
    // valid entry follows the marker.
    file.insert(file.end(), {0xFF, 0xFF});
    const Bytes tail = archive({archive_entry(2)});
    file.insert(file.end(), tail.begin(), tail.end());
    const std::string path = write_pcx("ffff.arc", file);
    Palette palette{};
    EXPECT_TRUE(load_block(path, 0, palette));
    EXPECT_FALSE(load_block(path, 1, palette));
    EXPECT_FALSE(load_block(path, 2, palette));

    // Keeping one byte past entry 0 leaves a length with only its low byte. Entry 0 still reads,
    // but entry 1 does not.
    file.resize(second + 1);  // a length cut after its first byte
    write_bytes(path, file);
    EXPECT_TRUE(load_block(path, 0, palette));
    EXPECT_EQ(load_pcx_to_screen(0, 0, path.c_str(), 1), -1);
}

TEST_F(PcxTest, ArchiveEntryShorterThanAPaletteStaysInsideTheFile)
{
    // Header and two pixels, no palette: the palette is taken from the
    // entry's own start and the bytes behind it.
    const Bytes entry = make_pcx({.xmax = 1, .ymax = 0}, {3, 4}, {});
    // The first entry is 130 bytes, fewer than the 768 bytes of a palette, and a full entry
    // follows it.
    const std::string path = write_pcx("short.arc", archive({entry, archive_entry(1)}));
    Palette palette{};
    const BlockPtr block = load_block(path, 0, palette, 1);
    ASSERT_TRUE(block);
    EXPECT_EQ(block_pixels(block.get()), (Bytes{3, 4}));
    EXPECT_EQ(palette[0], 10 >> 2);  // the header's first byte
    EXPECT_EQ(load_pcx_to_screen(0, 0, path.c_str(), 0), 0);
    EXPECT_EQ(screen_area(0, 0, 2, 1), (Bytes{3, 4}));
}

}  // namespace
