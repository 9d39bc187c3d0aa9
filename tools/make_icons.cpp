// make_icons -- the editor's desktop icon, cut from its own tile sheet.
//
//   make_icons TILS.PCX TILE NAME OUT_DIR SIZE...
//
// Takes the square of 2 x 2 tiles whose top-left tile is TILE (numbered as
// the editor numbers them: column TILE mod 10, row TILE div 10) and writes it,
// enlarged without smoothing, as OUT_DIR/SIZExSIZE/apps/NAME.png for each
// SIZE, a whole multiple of its 16 pixels. The colours are the ones the editor shows:
// the sheet's palette through the VGA's 6-bit DAC. Exits 1 with one line
// saying why on any failure.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "lib/png_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int TILE_SIZE = 8;
constexpr int SHEET_COLUMNS = 10;
constexpr int ICON_TILES = 2;                        // tiles across and down
constexpr int ICON_PIXELS = ICON_TILES * TILE_SIZE;  // 16: every size is a whole multiple
constexpr int MAX_SCALE = MAX_PNG_SCALE;
constexpr int BLOCK_HEADER = 4;  // width - 1, height - 1 as 16-bit words

[[noreturn]] void fail(const std::string& line)
{
    std::fprintf(stderr, "make_icons: %s\n", line.c_str());
    std::exit(1);
}

int block_word(const std::uint8_t* block, int at) { return block[at] | (block[at + 1] << 8); }

// The 16 x 16 palette indices of the icon, and the sheet's palette as the
// DAC shows it.
std::vector<std::uint8_t> cut_icon(const std::string& sheet, int tile, PngPalette& colours)
{
    std::uint8_t palette[PALETTE_SIZE];
    std::uint8_t* block = load_pcx_to_block(sheet.c_str(), -1, palette, 0);
    if (block == nullptr)
        fail(sheet + ": not a 256-colour PCX picture that can be read");
    const int width = block_word(block, 0) + 1;
    const int height = block_word(block, 2) + 1;
    const int left = TILE_SIZE * (tile % SHEET_COLUMNS);
    const int top = TILE_SIZE * (tile / SHEET_COLUMNS);
    if (left + ICON_PIXELS > width || top + ICON_PIXELS > height) {
        std::free(block);
        fail(sheet + ": tile " + std::to_string(tile) + " has no 2 x 2 tiles below and to the right of it");
    }
    std::vector<std::uint8_t> pixels;
    for (int y = top; y < top + ICON_PIXELS; ++y)
        for (int x = left; x < left + ICON_PIXELS; ++x)
            pixels.push_back(block[BLOCK_HEADER + y * width + x]);
    std::free(block);
    colours = widen_dac_palette(palette);
    return pixels;
}

// An 8-bit indexed PNG of the icon, each pixel size / 16 times across and down.
void write_png(const fs::path& path, const std::vector<std::uint8_t>& icon, const PngPalette& colours, int size)
{
    const Result<void> written =
        write_indexed_png(path.string(), {icon.data(), ICON_PIXELS, ICON_PIXELS, colours}, size / ICON_PIXELS);
    if (!written)
        fail("can't write " + path.string() + ": " + written.why());
}

long number(const char* text, const char* what)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 0xFFFF)
        fail(std::string("not a ") + what + ": " + text);
    return value;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fputs("usage: make_icons TILS.PCX TILE NAME OUT_DIR SIZE...\n", stderr);
        return 2;
    }
    const std::string sheet = argv[1];
    const long tile = number(argv[2], "tile number");
    if (tile > 255)
        fail(std::string("not a tile number: ") + argv[2]);
    const std::string name = argv[3];
    const fs::path out_dir = argv[4];
    std::vector<int> sizes;
    for (int i = 5; i < argc; ++i) {
        const long size = number(argv[i], "size");
        if (size == 0 || size % ICON_PIXELS != 0 || size / ICON_PIXELS > MAX_SCALE)
            fail(std::string("not a size that is a whole multiple of 16 pixels, up to 64 of them: ") + argv[i]);
        sizes.push_back(static_cast<int>(size));
    }

    PngPalette colours;
    const std::vector<std::uint8_t> icon = cut_icon(sheet, static_cast<int>(tile), colours);
    for (const int size : sizes) {
        const fs::path folder = out_dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code error;
        fs::create_directories(folder, error);
        if (error)
            fail("can't make " + folder.string() + ": " + error.message());
        write_png(folder / (name + ".png"), icon, colours, size);
    }
    return 0;
}
