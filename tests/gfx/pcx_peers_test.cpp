// PCX files written by other programs (Pillow, ImageMagick, netpbm) read back
// with the block reader, checked against Pillow's own decoding.
#include <array>
#include <cstdlib>
#include <string>

#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "pcx_support.h"

namespace {

// gen KIND W H SEED BASE writes BASE.pcx (pillow, mono, rgb), BASE.png (for
// ImageMagick) or BASE.ppm (for netpbm) from a random 256-colour picture whose
// rows mix runs and noise. decode BASE writes what Pillow reads from BASE.pcx:
// BASE.pix (one index per pixel) and BASE.pal (768 palette bytes).
constexpr const char* PEER_SCRIPT = R"PY(
import random, sys
from PIL import Image

def picture(w, h, seed, colours):
    rnd = random.Random(seed)
    im = Image.new('P', (w, h))
    im.putpalette([rnd.randrange(256) for _ in range(768)])
    for y in range(h):
        flat = rnd.randrange(colours)
        for x in range(w):
            im.putpixel((x, y), flat if y % 3 == 0 or x % 7 < 3 else rnd.randrange(colours))
    return im

cmd = sys.argv[1]
if cmd == 'gen':
    kind, w, h, seed, base = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
    if kind == 'pillow':
        picture(w, h, seed, 256).save(base + '.pcx')
    elif kind == 'png':
        picture(w, h, seed, 256).save(base + '.png')
    elif kind == 'ppm':
        picture(w, h, seed, int(sys.argv[7])).convert('RGB').save(base + '.ppm')
    elif kind == 'mono':
        picture(w, h, seed, 256).convert('1').save(base + '.pcx')
    elif kind == 'rgb':
        picture(w, h, seed, 256).convert('RGB').save(base + '.pcx')
elif cmd == 'decode':
    base = sys.argv[2]
    im = Image.open(base + '.pcx')
    assert im.mode == 'P', im.mode
    open(base + '.pix', 'wb').write(im.tobytes())
    pal = bytes(im.getpalette())
    open(base + '.pal', 'wb').write((pal + bytes(768))[:768])
)PY";

// Fixture for checking the block reader against files made by other programs. SetUp writes the
// Python helper into the scratch folder, and each test then calls peer_picture to build a PCX file
// with one of the outside tools.
class PcxPeers : public GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        script_ = dir_.file("peer.py");
        // The script is written out as exactly its characters, with no terminating NUL. The length
        // comes from char_traits, which counts up to the NUL.
        write_bytes(script_, Bytes(PEER_SCRIPT, PEER_SCRIPT + std::char_traits<char>::length(PEER_SCRIPT)));
    }

    // std::system returns 0 when the shell command exits with status 0. Any other result records a
    // fatal failure, and the failure message shows the full command line.
    void run(const std::string& command) const { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
    // Builds a command line that runs the helper script with the system Python 3, followed by the
    // given arguments.
    std::string python(const std::string& args) const { return "/usr/bin/python3 " + script_ + " " + args; }

    // Makes BASE.pcx with kind and Pillow's reading of it; returns BASE.
    std::string peer_picture(const std::string& kind, int w, int h, int seed)
    {
        // The file base is the kind plus the size, for example "magick_40x25". The seed is not
        // part of the name, so two calls with the same kind and size would write to the same
        // files.
        const std::string base = dir_.file(kind + "_" + std::to_string(w) + "x" + std::to_string(h));
        // The size, seed and spaces become one argument string, for example " 4 3 127 " for a 4 x
        // 3 picture with seed 127. The spaces on both sides let it sit between "gen KIND" and
        // BASE.
        const std::string size = " " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(seed) + " ";
        if (kind == "magick") {
            run(python("gen png" + size + base));
            // Pillow writes only a PNG here. ImageMagick then turns it into a palette PCX, so the
            // file under test comes from ImageMagick's own writer.
            run("/usr/bin/convert " + base + ".png -type palette PCX:" + base + ".pcx");
        } else if (kind == "netpbm") {
            // The extra argument 200 limits the picture to 200 colours before it is saved as RGB
            // PPM. ppmtopcx is then run with -8bit, so it writes one 8-bit plane.
            run(python("gen ppm" + size + base + " 200"));
            run("/usr/bin/ppmtopcx -8bit " + base + ".ppm > " + base + ".pcx");
        } else {
            run(python("gen " + kind + size + base));
        }
        // Every kind, whatever tool wrote the PCX, is checked against Pillow's reading of it. The
        // decode step asserts that Pillow sees a palette image, so a tool that wrote any other
        // form makes this run fail.
        run(python("decode " + base));
        return base;
    }

    const ScratchFolder dir_{"gfx"};
    std::string script_;
};

// Holds what read_block got back. made is false when the reader returned null; in that case pixels
// stays empty and palette keeps its zeros.
struct BlockResult {
    Bytes pixels;
    Bytes palette;
    bool made = false;
};

BlockResult read_block(const std::string& path)
{
    BlockResult r;
    // The palette is zeroed before the call, so any entry the reader does not write compares as 0.
    r.palette.assign(PALETTE_SIZE, 0);
    // Picture -1 reads the file as a single picture rather than an archive entry. Apply 0 fills
    // only the caller's palette and leaves the DAC alone.
    std::uint8_t* block = load_pcx_to_block(path.c_str(), -1, r.palette.data(), 0);
    if (block != nullptr) {
        r.made = true;
        // The pixels are copied out before the block is released. The block is freed with
        // std::free, as the reader's result is freed everywhere in these tests.
        r.pixels = block_pixels(block);
        std::free(block);
    }
    return r;
}

// Converts 8-bit PCX palette components to the 6-bit values the reader stores by dropping the low
// two bits. For example, 255 becomes 63 and 4 becomes 1.
Bytes shifted(const Bytes& rgb)
{
    Bytes out(rgb);
    for (std::uint8_t& b : out)
        b = static_cast<std::uint8_t>(b >> 2);
    return out;
}

struct PeerCase {
    const char* kind;
    int width, height;
};

// Test names join the kind and the size, for example "pillow320x200". Each case needs a distinct
// name made only of letters and digits.
std::string peer_case_name(const ::testing::TestParamInfo<PeerCase>& info)
{
    return std::string(info.param.kind) + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

class EvenWidths : public PcxPeers, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(EvenWidths, BlockHoldsWhatPillowDecodes)
{
    const PeerCase& c = GetParam();
    // The seed is derived from the size so that each case gets a different picture. For example,
    // 320 x 200 gives 320 * 31 + 200 = 10120.
    const std::string base = peer_picture(c.kind, c.width, c.height, c.width * 31 + c.height);
    const BlockResult got = read_block(base + ".pcx");
    ASSERT_TRUE(got.made);
    // Width and height are even here, so no writer adds pad bytes. The block must then equal
    // Pillow's index bytes exactly.
    EXPECT_EQ(got.pixels, read_bytes(base + ".pix"));
    EXPECT_EQ(got.palette, shifted(read_bytes(base + ".pal")));
}

INSTANTIATE_TEST_SUITE_P(Writers, EvenWidths,
                         ::testing::Values(PeerCase{"pillow", 2, 1}, PeerCase{"pillow", 4, 3},
                                           PeerCase{"pillow", 64, 17}, PeerCase{"pillow", 320, 200},
                                           PeerCase{"magick", 2, 2}, PeerCase{"magick", 40, 25},
                                           PeerCase{"magick", 320, 200}, PeerCase{"netpbm", 6, 5},
                                           PeerCase{"netpbm", 100, 30}),
                         peer_case_name);

class OddWidths : public PcxPeers, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(OddWidths, EachPadByteStartsTheNextLine)
{
    const PeerCase& c = GetParam();
    // The seed is width * 7 + height; for example, 33 x 9 gives 240.
    const std::string base = peer_picture(c.kind, c.width, c.height, c.width * 7 + c.height);
    const BlockResult got = read_block(base + ".pcx");
    ASSERT_TRUE(got.made);
    // Pillow stores each line with one pad byte of 0 to an even length.
    const Bytes rows = read_bytes(base + ".pix");
    Bytes stream;
    for (int y = 0; y < c.height; ++y) {
        // Copies row y of Pillow's pixels. Pillow's .pix file holds rows of exactly width bytes
        // with no padding.
        stream.insert(stream.end(), rows.begin() + y * c.width, rows.begin() + (y + 1) * c.width);
        stream.push_back(0);
    }
    // The reader takes the decoded stream straight through as width * height pixels. For width 3
    // and height 2, the rows a b c and d e f become a b c 0 d e f 0, which is cut to a b c 0 d e.
    stream.resize(static_cast<std::size_t>(c.width) * c.height);
    EXPECT_EQ(got.pixels, stream);
    EXPECT_EQ(got.palette, shifted(read_bytes(base + ".pal")));
}

INSTANTIATE_TEST_SUITE_P(Writers, OddWidths,
                         ::testing::Values(PeerCase{"pillow", 1, 3}, PeerCase{"pillow", 3, 2},
                                           PeerCase{"pillow", 33, 9}, PeerCase{"pillow", 319, 200}),
                         peer_case_name);

TEST_F(PcxPeers, OtherFormsAreRefused)
{
    struct Refused {
        const char* what;
        std::string command;
    };
    // One base name, "pic", serves both as the PNG source for ImageMagick and as the PPM source
    // for ppmtopcx.
    const std::string png = dir_.file("pic");
    run(python("gen png 16 4 1 " + png));
    // This PPM has only 8 colours, and ppmtopcx is called below without -8bit.
    run(python("gen ppm 16 4 1 " + png + " 8"));
    const std::array<Refused, 5> files{{
        {"1-bit from Pillow", python("gen mono 16 4 1 " + dir_.file("mono"))},
        {"24-bit from Pillow", python("gen rgb 16 4 1 " + dir_.file("rgb"))},
        {"24-bit from ImageMagick", "/usr/bin/convert " + png + ".png -type truecolor PCX:" + dir_.file("tc.pcx")},
        {"1-bit from ImageMagick", "/usr/bin/convert " + png + ".png -monochrome PCX:" + dir_.file("bw.pcx")},
        {"16 colours in planes from netpbm", "/usr/bin/ppmtopcx " + png + ".ppm > " + dir_.file("planes.pcx")},
    }};
    // These names must follow the order of files. For the Pillow cases, the script adds ".pcx" to
    // the base it is given.
    const std::array<const char*, 5> names{"mono.pcx", "rgb.pcx", "tc.pcx", "bw.pcx", "planes.pcx"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        run(files[i].command);
        const Bytes pcx = read_bytes(dir_.file(names[i]));
        // The header is 128 bytes long, so bytes 3 and 65 exist only if the file is at least that
        // size.
        ASSERT_GE(pcx.size(), 128u) << files[i].what;
        // Byte 3 holds the bits per pixel and byte 65 the plane count, as pcx_header lays them
        // out. If a tool ever wrote 8 bits in one plane, the refusal checks below would prove
        // nothing, so that case is reported here.
        EXPECT_FALSE(pcx[3] == 8 && pcx[65] == 1) << files[i].what << " is not an example of another form";
        EXPECT_FALSE(read_block(dir_.file(names[i])).made) << files[i].what;
        // The screen reader must return -1 and draw nothing, just as the block reader must return
        // null.
        EXPECT_EQ(load_pcx_to_screen(0, 0, dir_.file(names[i]).c_str(), -1), -1) << files[i].what;
        EXPECT_TRUE(drawn_pixels().empty()) << files[i].what;
    }
}

}  // namespace
