// tile_art.cpp -- the sheet drawn onto a raster of its own, lettered and cut.
#include "level/tile_art.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "level/data_files.h"
#include "level/pcx_decoder.h"
#include "level/safe_file.h"

namespace {

// The screen the editor draws its sheet on: the picture at its top left,
// on colour 0. Only the sheet's part of it is kept.
constexpr std::uint8_t SCREEN_BACKGROUND = 0;
constexpr int GLYPH_ROWS = 16;    // row bytes a glyph stores
constexpr int GLYPH_COLUMNS = 8;  // bits a row byte holds
constexpr int FONT_HEADER = 2;    // glyph width, glyph height
constexpr unsigned LEFTMOST_BIT = 0x80;

using SheetPixels = std::array<std::uint8_t, SHEET_WIDTH * SHEET_HEIGHT>;

void put_sheet_pixel(SheetPixels& sheet, int x, int y, std::uint8_t colour)
{
    if (x >= 0 && x < SHEET_WIDTH && y >= 0 && y < SHEET_HEIGHT)
        sheet[static_cast<std::size_t>(y * SHEET_WIDTH + x)] = colour;
}

// The text from (x, y) glyph by glyph, each glyph_width across: its set bits
// in ink, every other pixel of its glyph_width x glyph_height cell in paper
// (rows past the 16 stored and columns past the 8 have no bits).
void draw_letters(SheetPixels& sheet, const FontImage& font, const LetterRow& row)
{
    const int width = font[0];
    const int height = font[1];
    for (std::size_t i = 0; i < row.text.size(); ++i) {
        const std::uint8_t* glyph = font.data() + FONT_HEADER + GLYPH_ROWS * static_cast<std::uint8_t>(row.text[i]);
        const int left = row.x + static_cast<int>(i) * width;
        for (int r = 0; r < height; ++r) {
            const unsigned bits = r < GLYPH_ROWS ? glyph[r] : 0;
            for (int k = 0; k < width; ++k) {
                const bool ink = k < GLYPH_COLUMNS && (bits & (LEFTMOST_BIT >> k)) != 0;
                put_sheet_pixel(sheet, left + k, row.y + r, ink ? LETTER_TILE_INK : LETTER_TILE_PAPER);
            }
        }
    }
}

std::string in_quotes(const std::string& text) { return "'" + text + "'"; }

}  // namespace

bool read_font_file(const char* path, FontImage& font)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    const std::size_t got = std::fread(font.data(), 1, font.size(), file);
    std::fclose(file);
    return got == font.size();
}

bool cut_sheet_tiles(const char* path, const FontImage& font, SheetTiles& out)
{
    PcxPicture pcx;
    if (!open_pcx_picture(path, -1, pcx))
        return false;
    read_pcx_palette(pcx, out.dac_palette.data());
    auto sheet = std::make_unique<SheetPixels>();
    sheet->fill(SCREEN_BACKGROUND);
    draw_pcx_picture(pcx, 0, 0, {sheet->data(), SHEET_WIDTH, SHEET_HEIGHT, 0, 0, SHEET_WIDTH - 1, SHEET_HEIGHT - 1});
    for (const LetterRow& row : LETTER_ROWS)
        draw_letters(*sheet, font, row);
    for (int t = 0; t < TILE_COUNT; ++t) {
        const int left = TILE_PIXELS * (t % SHEET_COLUMNS);
        const int top = TILE_PIXELS * (t / SHEET_COLUMNS);
        for (int y = 0; y < TILE_PIXELS; ++y)
            for (int x = 0; x < TILE_PIXELS; ++x)
                out.tiles[t][static_cast<std::size_t>(y * TILE_PIXELS + x)] =
                    (*sheet)[static_cast<std::size_t>((top + y) * SHEET_WIDTH + left + x)];
    }
    return true;
}

TileArt tile_art_of(const SheetTiles& sheet)
{
    TileArt art;
    for (int code = 0; code < CELL_CODES; ++code)
        art.cells[code] = code < TILE_COUNT ? sheet.tiles[code] : UNKNOWN_TILE;
    art.palette = widen_dac_palette(sheet.dac_palette.data());
    return art;
}

LoadedTileArt load_tile_art(const std::optional<std::string>& sheet_path)
{
    const DataFileSearch font_search = find_data_file(FONT_FILE);
    if (!font_search.found())
        return {false, {}, describe_search(font_search)};
    std::string sheet = sheet_path.value_or("");
    if (!sheet_path) {
        const DataFileSearch search = find_data_file(TILE_SHEET_FILE);
        if (!search.found())
            return {false, {}, describe_search(search)};
        sheet = search.path.string();
    }

    // What went wrong is asked of the file only when the reader refused it.
    const std::string font_path = font_search.path.string();
    auto font = std::make_unique<FontImage>();
    if (!read_font_file(font_path.c_str(), *font)) {
        std::vector<std::uint8_t> bytes;
        const Result<void> read = read_whole_file(font_path, bytes);
        if (!read)
            return {false, {}, "cannot read the font " + in_quotes(font_path) + ": " + read.why()};
        return {false,
                {},
                "the font " + in_quotes(font_path) + " has " + std::to_string(bytes.size()) + " bytes, a font " +
                    std::to_string(FONT_BYTES)};
    }
    auto tiles = std::make_unique<SheetTiles>();
    if (!cut_sheet_tiles(sheet.c_str(), *font, *tiles)) {
        std::vector<std::uint8_t> bytes;
        const Result<void> read = read_whole_file(sheet, bytes);
        if (!read)
            return {false, {}, "cannot read the tile sheet " + in_quotes(sheet) + ": " + read.why()};
        return {false, {}, "the tile sheet " + in_quotes(sheet) + " is not a 256-colour PCX picture"};
    }
    return {true, tile_art_of(*tiles), ""};
}
