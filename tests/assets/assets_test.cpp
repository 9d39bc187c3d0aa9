// STD.FNT and TILS.PCX as the build leaves them beside the programs, checked
// with third-party readers (Pillow, ImageMagick), and make_assets' refusals.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Both a sheet cell and a glyph are 8 pixels square. The letters fill sheet cells from 110 on in
// this order: 30 characters, so cells 110..139.
constexpr int CELL = 8;
constexpr std::string_view LETTER_TILES = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,?!";

// Exit status of a shell command.
int run(const std::string& command)
{
    // std::system returns a wait status. It is turned into the exit code, or -1 when the command
    // did not exit normally, for example when a signal killed it.
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh folder of its own for each test, removed afterwards.
class AssetsDir : public ::testing::Test {
protected:
    // scratch is declared before dir, so it is built first; dir's initialiser reads
    // scratch.path(), which would not exist if the two were swapped.
    const ScratchFolder scratch{"assets"};
    const fs::path dir = scratch.path();
};

const fs::path& BIN_DIR = built_assets_folder();

std::uint8_t glyph_row(const std::vector<std::uint8_t>& font, int code, int row)
{
    // The font is read as two header bytes followed by 16 row bytes per code. Code 65, row 3 is
    // byte 2 + 1040 + 3 = 1045. at() throws if the file is shorter.
    return font.at(2 + 16 * code + row);
}

// The picture as Pillow decodes it.
struct Decoded {
    int width = 0;
    int height = 0;
    std::string mode, format;
    std::size_t palette_length = 0;
    std::vector<std::uint8_t> palette;  // 768 bytes
    std::vector<std::uint8_t> pixels;   // palette indices, row by row
    std::vector<std::uint8_t> rgb;
};

// Runs a Python script that writes four files into dir. The palette is padded with zeros and cut
// to 768 bytes, while palette_length keeps Pillow's own length. A failing script is only reported
// by EXPECT_EQ, and the files are still read afterwards.
Decoded decode_with_pillow(const fs::path& picture, const fs::path& dir)
{
    write_text(dir / "decode.py",
               "import sys\n"
               "from PIL import Image\n"
               "im = Image.open(sys.argv[1]); im.load()\n"
               "pal = im.getpalette() or []\n"
               "open(sys.argv[2] + '/info.txt', 'w').write('%d %d %s %s %d' % (im.width, im.height, im.mode, "
               "im.format, len(pal)))\n"
               "open(sys.argv[2] + '/palette.bin', 'wb').write(bytes((pal + [0] * 768)[:768]))\n"
               "open(sys.argv[2] + '/pixels.bin', 'wb').write(im.tobytes())\n"
               "open(sys.argv[2] + '/rgb.bin', 'wb').write(im.convert('RGB').tobytes())\n");
    Decoded d;
    EXPECT_EQ(run("/usr/bin/python3 '" + (dir / "decode.py").string() + "' '" + picture.string() + "' '" +
                  dir.string() + "'"),
              0);
    std::istringstream info(read_text(dir / "info.txt"));
    info >> d.width >> d.height >> d.mode >> d.format >> d.palette_length;
    d.palette = read_bytes(dir / "palette.bin");
    d.pixels = read_bytes(dir / "pixels.bin");
    d.rgb = read_bytes(dir / "rgb.bin");
    return d;
}

// The 64 palette indices of sheet cell t (t mod 10, t div 10).
std::vector<std::uint8_t> tile_pixels(const Decoded& d, int t)
{
    // Cell t sits in column t % 10 and row t / 10 of a sheet ten cells wide. Worked example: t =
    // 23 covers x 24..31 and y 16..23. The pixels are gathered row by row, so pixel (x, y) is at
    // index 8y + x.
    std::vector<std::uint8_t> out;
    for (int y = 0; y < CELL; ++y) {
        for (int x = 0; x < CELL; ++x) {
            out.push_back(d.pixels.at((t / 10 * CELL + y) * d.width + t % 10 * CELL + x));
        }
    }
    return out;
}

// A glyph as a tile: ink 0 on paper 15, as the editor letters the sheet.
std::vector<std::uint8_t> letter_pixels(const std::vector<std::uint8_t>& font, char ch)
{
    std::vector<std::uint8_t> out;
    for (int y = 0; y < CELL; ++y) {
        for (int x = 0; x < CELL; ++x) {
            // The mask 0x80 >> x picks column x counted from the left; a set bit is ink 0 and a
            // clear bit is paper 15.
            out.push_back((glyph_row(font, static_cast<unsigned char>(ch), y) & (0x80 >> x)) ? 0 : 15);
        }
    }
    return out;
}

TEST(AssetsFont, IsAn8x8FontWithEveryPrintableGlyphAndNoOthers)
{
    const std::vector<std::uint8_t> font = read_bytes(BIN_DIR / "STD.FNT");
    // 4098 bytes is 2 header bytes plus 256 codes of 16 bytes each.
    ASSERT_EQ(font.size(), 4098u);
    EXPECT_EQ(font[0], 8);
    EXPECT_EQ(font[1], 8);
    for (int code = 0; code < 256; ++code) {
        bool drawn = false;
        for (int row = 0; row < 16; ++row) {
            // Rows 8..15 of every glyph must be blank.
            if (row >= 8) {
                EXPECT_EQ(glyph_row(font, code, row), 0) << "glyph " << code << " row " << row;
            }
            drawn = drawn || glyph_row(font, code, row) != 0;
        }
        // Codes 33..126 must each have a set bit. Space, the control codes and everything above
        // 126 must be blank.
        EXPECT_EQ(drawn, code >= 33 && code <= 126) << "glyph " << code;
    }
}

TEST(AssetsFont, PrintableGlyphsAreAllDifferent)
{
    const std::vector<std::uint8_t> font = read_bytes(BIN_DIR / "STD.FNT");
    ASSERT_EQ(font.size(), 4098u);
    std::set<std::vector<std::uint8_t>> seen;
    for (int code = 32; code <= 126; ++code) {
        // Only the eight rows that can hold ink are compared; a repeat makes emplace fail.
        auto first = font.begin() + 2 + 16 * code;
        EXPECT_TRUE(seen.emplace(first, first + 8).second) << "glyph " << code << " repeats an earlier one";
    }
}

// They become tiles: a clear frame keeps neighbouring letter tiles apart.
TEST(AssetsFont, LetterTileCharactersKeepAClearFrame)
{
    const std::vector<std::uint8_t> font = read_bytes(BIN_DIR / "STD.FNT");
    ASSERT_EQ(font.size(), 4098u);
    for (char ch : LETTER_TILES) {
        const int code = static_cast<unsigned char>(ch);
        // Rows 0 and 7 must be blank, and the mask 0x81 requires the outer columns to be clear
        // too. This leaves a one-pixel border, so adjacent letter tiles never touch.
        EXPECT_EQ(glyph_row(font, code, 0), 0) << ch;
        EXPECT_EQ(glyph_row(font, code, 7), 0) << ch;
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(glyph_row(font, code, row) & 0x81, 0) << ch << " row " << row;
    }
}

using AssetsTileSheet = AssetsDir;

TEST_F(AssetsTileSheet, IsAnEvenWidthRunLengthPictureWithItsPaletteLast)
{
    const std::vector<std::uint8_t> file = read_bytes(BIN_DIR / "TILS.PCX");
    // 128 header bytes, the marker byte and 768 palette bytes; the size must be larger than these,
    // leaving room for at least one byte of image data.
    ASSERT_GT(file.size(), 128u + 769u);
    // Xmax and Ymax are stored little-endian and are inclusive, so 1 is added.
    const int width = file[8] + 256 * file[9] + 1;
    const int height = file[10] + 256 * file[11] + 1;
    EXPECT_EQ(file[0], 10);                               // manufacturer
    EXPECT_EQ(file[1], 5);                                // version
    EXPECT_EQ(file[2], 1);                                // run-length
    EXPECT_EQ(file[3], 8);                                // bits per pixel
    EXPECT_EQ(file[4] | file[5] | file[6] | file[7], 0);  // Xmin, Ymin
    EXPECT_EQ(file[65], 1);                               // planes
    EXPECT_EQ(file[66] + 256 * file[67], width);          // no padding byte per line
    EXPECT_EQ(width % 2, 0);
    EXPECT_GE(width, 80);
    EXPECT_GE(height, 120);
    // Byte 12 must come just before the final 768 bytes, which hold the palette.
    EXPECT_EQ(file[file.size() - 769], 12);

    const Decoded d = decode_with_pillow(BIN_DIR / "TILS.PCX", dir);
    EXPECT_EQ(d.format, "PCX");
    EXPECT_EQ(d.mode, "P");
    EXPECT_EQ(d.width, width);
    EXPECT_EQ(d.height, height);
    EXPECT_EQ(d.palette_length, 768u);
    EXPECT_TRUE(std::equal(d.palette.begin(), d.palette.end(), file.end() - 768));
    EXPECT_EQ(d.pixels.size(), static_cast<std::size_t>(width) * height);
}

TEST_F(AssetsTileSheet, ImageMagickSeesThePicturePillowSees)
{
    const fs::path sheet = BIN_DIR / "TILS.PCX";
    const Decoded d = decode_with_pillow(sheet, dir);
    // identify prints width, height, type and depth. Then convert writes raw 8-bit RGB, which is
    // compared byte for byte with Pillow's RGB conversion.
    ASSERT_EQ(run("/usr/bin/identify -format '%w %h %[type] %z' '" + sheet.string() + "' > '" +
                  (dir / "id.txt").string() + "'"),
              0);
    EXPECT_EQ(read_text(dir / "id.txt"), std::to_string(d.width) + " " + std::to_string(d.height) + " Palette 8");
    ASSERT_EQ(run("/usr/bin/convert '" + sheet.string() + "' -depth 8 'rgb:" + (dir / "im.rgb").string() + "'"), 0);
    EXPECT_TRUE(read_bytes(dir / "im.rgb") == d.rgb);
}

TEST_F(AssetsTileSheet, EveryPickerTileIsDrawnAndLettersMatchTheFont)
{
    const Decoded d = decode_with_pillow(BIN_DIR / "TILS.PCX", dir);
    const std::vector<std::uint8_t> font = read_bytes(BIN_DIR / "STD.FNT");
    ASSERT_GE(d.width, 80);
    ASSERT_GE(d.height, 120);
    ASSERT_EQ(font.size(), 4098u);
    // Cell 0 is the empty cell; each of the picker cells 1..109 must differ from it.
    const std::vector<std::uint8_t> empty = tile_pixels(d, 0);
    for (int t = 1; t < 110; ++t)
        EXPECT_NE(tile_pixels(d, t), empty) << "tile " << t << " is left as the empty cell";
    for (std::size_t i = 0; i < LETTER_TILES.size(); ++i) {
        EXPECT_EQ(tile_pixels(d, 110 + static_cast<int>(i)), letter_pixels(font, LETTER_TILES[i])) << LETTER_TILES[i];
    }
}

// Each component is scaled to 0..1 and linearised: divided by 12.92 at or below 0.03928, raised to
// the power 2.4 above it. The results are weighted red, green, blue, so white gives 1 and black
// gives 0.
double luminance(const std::vector<std::uint8_t>& pal, int index)
{
    double sum = 0;
    constexpr std::array<double, 3> weight{0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        double v = pal.at(index * 3 + c) / 255.0;
        v = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        sum += weight[c] * v;
    }
    return sum;
}

double contrast(const std::vector<std::uint8_t>& pal, int a, int b)
{
    double la = luminance(pal, a), lb = luminance(pal, b);
    // The ratio divides the brighter value by the darker one, with 0.05 added to each: black
    // against white gives 1.05 / 0.05 = 21, and identical colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The distance is the straight-line distance in 0..255 RGB: black to (10, 20, 30) is sqrt(1400),
// about 37.4.
double distance(const std::vector<std::uint8_t>& pal, int a, int b)
{
    double sum = 0;
    for (int c = 0; c < 3; ++c)
        sum += std::pow(pal.at(a * 3 + c) - pal.at(b * 3 + c), 2);
    return std::sqrt(sum);
}

TEST_F(AssetsTileSheet, ScreenColoursAreReadableAndDistinct)
{
    const Decoded d = decode_with_pillow(BIN_DIR / "TILS.PCX", dir);
    ASSERT_EQ(d.palette.size(), 768u);
    // sky is the top-left pixel of cell 0.
    const int sky = d.pixels.at(0);  // the empty cell, most of the stage view
    struct Pair {
        const char* what;
        int a, b;
    };
    // Text must read: 4.5 is the usual least contrast for body text.
    const Pair readable[] = {
        {"panel lines on the glyph background", 12, 0},
        {"position and width lines", 11, 0},
        {"file-name prompt", 13, 0},
        {"title and author prompts", 15, 0},
        {"letters on letter tiles", 0, 15},
    };
    for (const Pair& p : readable)
        EXPECT_GE(contrast(d.palette, p.a, p.b), 4.5) << p.what;
    // Marks must stand out from what they lie on.
    const Pair distinct[] = {
        {"panel from the screen background", 16, 0},
        {"thumb on the track", 3, 11},
        {"end-of-stage marker on the sky", 4, sky},
        {"stage cursor on the sky", 13, sky},
        {"track below the view", 11, 0},
        {"fill of a picture cut short", 255, 0},
    };
    for (const Pair& p : distinct)
        EXPECT_GE(distance(d.palette, p.a, p.b), 24.0) << p.what;
    // Palette entry 16 must stay below luminance 0.1.
    EXPECT_LT(luminance(d.palette, 16), 0.1) << "the panel stays dark behind its text";
}

using AssetsBuilder = AssetsDir;

// make_assets on dir/font.txt and dir/tiles.txt, writing into dir.
int run_builder(const fs::path& dir, const std::string& redirect)
{
    // Runs the builder named by MAKE_ASSETS with the font, tiles and output folder as arguments;
    // redirect is appended to the shell command as it stands.
    return run(std::string(MAKE_ASSETS) + " '" + (dir / "font.txt").string() + "' '" + (dir / "tiles.txt").string() +
               "' '" + dir.string() + "'" + redirect);
}

// A glyph is written as "char" and its code, then eight rows in which '#' sets a bit and '.'
// leaves it clear. The palette lines give index, symbol, red, green and blue.
constexpr std::string_view GOOD_FONT =
    "char 65\n..####..\n.##..##.\n.##..##.\n.######.\n.##..##.\n.##..##.\n........\n........\n";
constexpr std::string_view GOOD_PALETTE = "palette\n0 k 0 0 0\n15 w 255 255 255\n1 a 10 20 30\n2 b 40 50 60\nend\n";

// A group picture is cut into its tiles in reading order; '-' keeps a cell
// out, and every tile not drawn is the empty cell or a letter.
TEST_F(AssetsBuilder, CutsGroupPicturesIntoTheirTiles)
{
    write_text(dir / "font.txt", GOOD_FONT);
    // The grid "5 -" over "- 19" lays 2 x 2 cells on the 16 x 16 drawing. The top-left eight rows
    // and columns become tile 5 and the bottom-right ones tile 19, while the two '-' cells are
    // dropped.
    write_text(dir / "tiles.txt",
               std::string(GOOD_PALETTE) +
                   "tile 0\nkkkkkkkk\nkkkkkkkk\nkkkkkkkk\nkkkkkkkk\nkkkkkkkk\nkkkkkkkk\nkkkkkkkk\nkkkkkkkk\n"
                   "group\n5 -\n- 19\ndraw\n"
                   "aaaaaaaabbbbbbbb\naaaaaaaabbbbbbbb\naaaaaaaabbbbbbbb\naaaaaaaabbbbbbbb\n"
                   "aaaaaaaabbbbbbbb\naaaaaaaabbbbbbbb\naaaaaaaabbbbbbbb\nabaaaaaabbbbbbbb\n"
                   "wwwwwwwwbbbbbbbb\nwwwwwwwwbbbbbbbb\nwwwwwwwwbbbbbbbb\nwwwwwwwwbbbbbbbb\n"
                   "wwwwwwwwbbbbbbbb\nwwwwwwwwbbbbbbbb\nwwwwwwwwbbbbbbbb\nwwwwwwwwbbbbbbba\n");
    ASSERT_EQ(run_builder(dir, ""), 0);
    const Decoded d = decode_with_pillow(dir / "TILS.PCX", dir);
    ASSERT_EQ(d.width, 80);
    ASSERT_EQ(d.height, 120);
    // Tile 5 is all 'a' except row 7, column 1, which is 'b': index 57. Tile 19 is all 'b' except
    // its last pixel, which is 'a'.
    std::vector<std::uint8_t> tile5(64, 1), tile19(64, 2), empty(64, 0);
    tile5[56 + 1] = 2;
    tile19[63] = 1;
    EXPECT_EQ(tile_pixels(d, 5), tile5);
    EXPECT_EQ(tile_pixels(d, 19), tile19);
    // Tiles 6 and 15 lie right of and below tile 5 on the sheet, and 109 is the last picker cell;
    // all three must keep the empty cell's colour 0.
    for (int t : {6, 15, 109})
        EXPECT_EQ(tile_pixels(d, t), empty) << "tile " << t;
    EXPECT_EQ(tile_pixels(d, 110), letter_pixels(read_bytes(dir / "STD.FNT"), 'A'));
    // The font defines only 'A', so 'B' is blank and its tile is all paper.
    EXPECT_EQ(tile_pixels(d, 111), std::vector<std::uint8_t>(64, 15)) << "B is blank in this font";
    EXPECT_EQ(d.palette[15 * 3], 255);
    EXPECT_EQ(d.palette[2 * 3 + 1], 50);
}

TEST_F(AssetsBuilder, RefusesFaultyDrawingsAndWritesNothing)
{
    std::string rows;
    for (int i = 0; i < 8; ++i)
        rows += "kkkkkkkk\n";
    const std::string good_tiles = std::string(GOOD_PALETTE) + "tile 0\n" + rows;
    struct Case {
        const char* what;
        std::string font, tiles;
        const char* where;  // the file and line the message names
    };
    const Case cases[] = {
        {"glyph row too short", "char 65\n" + std::string("#######\n") + rows.substr(9 * 1), good_tiles, "font.txt:2:"},
        {"glyph with a stray cell", "char 65\n........\n..x.....\n" + rows.substr(0, 9 * 6), good_tiles, "font.txt:3:"},
        {"glyph drawn twice", std::string(GOOD_FONT) + std::string(GOOD_FONT), good_tiles, "font.txt:10:"},
        {"glyph code out of range", "char 256\n", good_tiles, "font.txt:1:"},
        {"glyph cut short", "char 65\n........\n", good_tiles, "font.txt:2:"},
        {"palette without end", std::string(GOOD_FONT), "palette\n0 k 0 0 0\n", "tiles.txt:2:"},
        {"palette symbol twice", std::string(GOOD_FONT), "palette\n0 k 0 0 0\n1 k 9 9 9\nend\n", "tiles.txt:3:"},
        {"colour above 255", std::string(GOOD_FONT), "palette\n0 k 0 0 256\nend\n", "tiles.txt:2:"},
        {"unknown symbol in a tile", std::string(GOOD_FONT),
         std::string(GOOD_PALETTE) + "tile 0\n" + rows.substr(0, 9 * 7) + "kkkZkkkk\n", "tiles.txt:15:"},
        {"tile drawn twice", std::string(GOOD_FONT), good_tiles + "group\n1 0\ndraw\n", "tiles.txt:17:"},
        {"tile drawn twice in one group", std::string(GOOD_FONT), good_tiles + "group\n1\n1\ndraw\n", "tiles.txt:18:"},
        {"tile number out of range", std::string(GOOD_FONT), good_tiles + "tile 150\n", "tiles.txt:16:"},
        {"group rows of different lengths", std::string(GOOD_FONT), good_tiles + "group\n1 2\n3\ndraw\n",
         "tiles.txt:18:"},
        {"no empty cell drawn", std::string(GOOD_FONT), std::string(GOOD_PALETTE) + "tile 1\n" + rows, "tiles.txt:15:"},
    };
    // Each case rewrites both inputs and expects three things: exit code 1, the file and line in
    // the error output, and neither output file in dir.
    for (const Case& c : cases) {
        write_text(dir / "font.txt", c.font);
        write_text(dir / "tiles.txt", c.tiles);
        EXPECT_EQ(run_builder(dir, " 2> '" + (dir / "err.txt").string() + "'"), 1) << c.what;
        EXPECT_NE(read_text(dir / "err.txt").find(c.where), std::string::npos)
            << c.what << ": " << read_text(dir / "err.txt");
        EXPECT_FALSE(fs::exists(dir / "STD.FNT")) << c.what;
        EXPECT_FALSE(fs::exists(dir / "TILS.PCX")) << c.what;
    }
}

}  // namespace
