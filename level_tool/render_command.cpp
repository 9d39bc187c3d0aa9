#include "level_tool/render_command.h"

#include <png.h>

#include <algorithm>

namespace {

constexpr int STAGE_HEIGHT = GRID_ROWS * TILE_PIXELS;
constexpr std::uint8_t BACKGROUND = 0;   // the editor's screen background

void draw_stage(IndexedPicture& picture, const StageRecord& stage, const TileArt& art, int top) {
    for (int column = 0; column < stage.width; ++column) {
        for (int row = 0; row < GRID_ROWS; ++row) {
            const auto& cell = art.cells[stage.tiles[static_cast<std::size_t>(column * GRID_ROWS + row)]];
            for (int y = 0; y < TILE_PIXELS; ++y) {
                std::uint8_t* line = picture.pixels.data() +
                                     static_cast<std::size_t>(top + row * TILE_PIXELS + y) * picture.width +
                                     column * TILE_PIXELS;
                std::copy_n(cell.begin() + y * TILE_PIXELS, TILE_PIXELS, line);
            }
        }
    }
}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// libpng reports through longjmp; the message is kept for the caller.
void keep_error(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

}  // namespace

IndexedPicture render_level(const ProjectFile& level, const TileArt& art, std::optional<int> stage) {
    IndexedPicture picture;
    const int first = stage.value_or(0);
    const int count = stage ? 1 : level.stage_count;
    int widest = 0;
    for (int s = first; s < first + count; ++s) widest = std::max<int>(widest, level.stages[s].width);
    picture.width = widest * TILE_PIXELS;
    picture.height = count * STAGE_HEIGHT;
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, BACKGROUND);
    for (int s = first; s < first + count; ++s) draw_stage(picture, level.stages[s], art, (s - first) * STAGE_HEIGHT);
    return picture;
}

FileResult write_indexed_png(const std::string& path, const IndexedPicture& picture, const TileArt& art, int scale) {
    Bytes encoded;
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, keep_error, ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {false, "out of memory for the PNG"};
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width) * scale);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {false, "cannot encode the PNG: " + error};
    }
    png_set_write_fn(png, &encoded, append_bytes, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width) * scale,
                 static_cast<png_uint_32>(picture.height) * scale, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = {art.rgb[3 * i], art.rgb[3 * i + 1], art.rgb[3 * i + 2]};
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* source = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) std::fill_n(row.begin() + x * scale, scale, source[x]);
        for (int repeat = 0; repeat < scale; ++repeat) png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return write_file_safely(path, encoded);
}
