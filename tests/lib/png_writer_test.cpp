// The PNG writer, read back with Pillow: mode, size, every index, the whole
// palette, and the file's own header (8-bit indices, one PLTE of 256 entries).
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "lib/png_writer.h"
#include "tests/support/test_support.h"

namespace {

// read.py PNG writes PNG.pix (the indices) and PNG.pal (the palette), and
// prints the mode, width, height and palette length.
constexpr const char* READ_SCRIPT = R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
palette = im.getpalette() or []
open(sys.argv[1] + '.pix', 'wb').write(im.tobytes())
open(sys.argv[1] + '.pal', 'wb').write(bytes(palette))
print(im.mode, im.width, im.height, len(palette))
)PY";

struct PillowRead {
    std::string summary;
    Bytes pixels;
    Bytes palette;
};

class PngWriter : public ::testing::Test {
protected:
    // Writes the script beside the PNG and runs python3 on it, sending the printed summary to png
    // + ".txt". It then returns that text and the .pix and .pal files the script wrote. A non-zero
    // exit is reported with the command but the reads still run.
    PillowRead read_with_pillow(const std::string& png) const
    {
        const std::string script = folder.file("read.py");
        EXPECT_TRUE(write_text(script, READ_SCRIPT));
        const std::string command = "/usr/bin/python3 " + script + " " + png + " > " + png + ".txt";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return {read_text(png + ".txt"), read_bytes(png + ".pix"), read_bytes(png + ".pal")};
    }

    const ScratchFolder folder{"png"};
};

// Every index 0..255 appears; entry i of the palette is unlike every other.
struct Picture {
    Bytes pixels;
    PngPalette palette;
    // Pixel i holds (i*7 + i/width) mod 256, so each row is shifted by its row number; at width
    // 320, pixel 320 is 2241 mod 256 = 193. Palette byte i is (i/3 + (i%3)*85) mod 256, so byte 4
    // is 1 + 85 = 86.
    Picture(int width, int height) : pixels(static_cast<std::size_t>(width) * height)
    {
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 7 + i / width);
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = static_cast<std::uint8_t>(i / 3 + (i % 3) * 85);
    }
};

TEST_F(PngWriter, PillowReadsBackEveryIndexAndTheWholePalette)
{
    struct Case {
        int width, height, scale;
    };
    // The cases cover plain 320x200, doubled 320x200, an odd 3x5 blown up to 24x40, and a single
    // pixel.
    for (const Case c : {Case{320, 200, 1}, Case{320, 200, 2}, Case{3, 5, 8}, Case{1, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.scale));
        const Picture picture(c.width, c.height);
        const std::string png = folder.file("picture.png");
        const Result<void> written =
            write_indexed_png(png, {picture.pixels.data(), c.width, c.height, picture.palette}, c.scale);
        ASSERT_TRUE(written.ok()) << written.why();
        const PillowRead read = read_with_pillow(png);
        // Pillow reports mode P for a paletted image, and a palette length of 768 bytes (256 RGB
        // entries) whatever the picture size.
        EXPECT_EQ(read.summary,
                  "P " + std::to_string(c.width * c.scale) + " " + std::to_string(c.height * c.scale) + " 768\n");
        ASSERT_EQ(read.pixels.size(), picture.pixels.size() * c.scale * c.scale);
        // Each output pixel must equal the source pixel at (x/scale, y/scale), so every source
        // pixel becomes a scale-by-scale block; at scale 2, output (5, 3) comes from source (2,
        // 1).
        for (int y = 0; y < c.height * c.scale; ++y)
            for (int x = 0; x < c.width * c.scale; ++x)
                ASSERT_EQ(read.pixels[static_cast<std::size_t>(y) * c.width * c.scale + x],
                          picture.pixels[static_cast<std::size_t>(y / c.scale) * c.width + x / c.scale])
                    << x << ", " << y;
        EXPECT_EQ(read.palette, Bytes(picture.palette.begin(), picture.palette.end()));

        // IHDR: 8 bits per index, colour type 3 (palette); then a PLTE of 768 bytes.
        const Bytes file = read_bytes(png);
        // The 8-byte signature and the IHDR length, type, width and height put bit depth at byte
        // 24 and colour type at byte 25. IHDR ends at byte 33 and the next chunk's length and type
        // reach byte 41.
        ASSERT_GT(file.size(), 41u);
        EXPECT_EQ(file[24], 8);
        EXPECT_EQ(file[25], 3);
        const std::string text(file.begin(), file.end());
        const std::size_t plte = text.find("PLTE");
        ASSERT_NE(plte, std::string::npos);
        // A chunk's 4-byte big-endian length sits just before its type; only the low two bytes are
        // combined here, since 768 is 0x0300.
        EXPECT_EQ((file[plte - 2] << 8) | file[plte - 1], 768);
    }
}

// In memory, the same bytes as the file; refused alike.
TEST_F(PngWriter, EncodedInMemoryAsInTheFile)
{
    for (const int scale : {1, 3}) {
        const Picture picture(37, 11);
        const IndexedPicture indexed{picture.pixels.data(), 37, 11, picture.palette};
        const Result<void> written = write_indexed_png(folder.file("file.png"), indexed, scale);
        ASSERT_TRUE(written.ok()) << written.why();
        const Result<Bytes> memory = encode_indexed_png(indexed, scale);
        ASSERT_TRUE(memory.ok()) << memory.why();
        // The in-memory encoding must match the written file byte for byte at both scales.
        EXPECT_EQ(*memory, read_bytes(folder.file("file.png"))) << "scale " << scale;
    }
    const Picture picture(4, 4);
    const Result<Bytes> scale_zero = encode_indexed_png({picture.pixels.data(), 4, 4, picture.palette}, 0);
    EXPECT_FALSE(scale_zero.ok());
    EXPECT_EQ(scale_zero.why(), "the scale 0 is outside 1..64");
    // A width of 0 with height 4 counts as empty.
    const Result<Bytes> empty = encode_indexed_png({picture.pixels.data(), 0, 4, picture.palette}, 1);
    EXPECT_FALSE(empty.ok());
    EXPECT_EQ(empty.why(), "the picture is empty");
}

TEST(PngPalette, SixBitLevelsWidenWithTheirTopBitsRepeated)
{
    Bytes dac(768);
    for (std::size_t i = 0; i < dac.size(); ++i)
        dac[i] = static_cast<std::uint8_t>(i % 64);
    dac[5] = 0xC0 | 21;  // bits above the sixth are not part of a level
    const PngPalette palette = widen_dac_palette(dac.data());
    EXPECT_EQ(palette[0], 0);
    EXPECT_EQ(palette[1], 4);
    EXPECT_EQ(palette[16], 65);  // 010000 -> 01000001
    EXPECT_EQ(palette[32], 130);
    EXPECT_EQ(palette[63], 255);
    // With dac[i] = i % 64, entry 1 widens to 1<<2 = 4. Entry 5 keeps only its low six bits, 21,
    // giving 84 | 1 = 85.
    EXPECT_EQ(palette[5], (21 << 2) | (21 >> 4));
}

TEST_F(PngWriter, FailuresSayWhyAndLeaveNoFile)
{
    const Picture picture(4, 4);
    struct Case {
        const char* what;
        std::string path;
        int width, scale;
    };
    // The last case asks for a width of MAX_PNG_SIDE/2 at scale 3, so the scaled side is about 1.5
    // times the limit.
    const Case cases[] = {
        {"a missing folder", folder.file("none/picture.png"), 4, 1},
        {"a folder in the way", folder.path().string(), 4, 1},
        {"scale 0", folder.file("zero.png"), 4, 0},
        {"a scale past the largest", folder.file("large.png"), 4, MAX_PNG_SCALE + 1},
        {"no pixels", folder.file("empty.png"), 0, 1},
        {"a side past libpng's limit", folder.file("wide.png"), static_cast<int>(MAX_PNG_SIDE / 2), 3},
    };
    for (const Case& c : cases) {
        const Result<void> written =
            write_indexed_png(c.path, {picture.pixels.data(), c.width, 4, picture.palette}, c.scale);
        EXPECT_FALSE(written.ok()) << c.what;
        EXPECT_NE(written.why(), "") << c.what;
    }
    // Each refused write must leave nothing behind at its target, so neither the missing folder
    // nor the rejected files appear.
    EXPECT_FALSE(std::filesystem::exists(folder.file("none")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("zero.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("large.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("empty.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("wide.png")));
    // Writing to the folder's own path must fail without removing or replacing that folder.
    EXPECT_TRUE(std::filesystem::is_directory(folder.path()));
}

}  // namespace
