// png_writer.cpp -- libpng's simplified writer with a colour map.
#include "lib/png_writer.h"

#include <algorithm>
#include <cstring>
#include <png.h>
#include <vector>

static_assert(MAX_PNG_SIDE <= PNG_USER_WIDTH_MAX && MAX_PNG_SIDE <= PNG_USER_HEIGHT_MAX);

namespace {

// Each row scale times, each pixel scale times across.
std::vector<std::uint8_t> scaled_rows(const IndexedPicture& picture, int scale)
{
    const std::size_t width = static_cast<std::size_t>(picture.width) * scale;
    std::vector<std::uint8_t> rows(width * picture.height * scale);
    std::uint8_t* out = rows.data();
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* in = picture.pixels + static_cast<std::size_t>(y) * picture.width;
        std::uint8_t* const first = out;
        for (int x = 0; x < picture.width; ++x, out += scale)
            std::memset(out, in[x], static_cast<std::size_t>(scale));
        for (int copy = 1; copy < scale; ++copy, out += width)
            std::memcpy(out, first, width);
    }
    return rows;
}

// Why the picture cannot be written at that scale, if it cannot.
Result<void> refusal(const IndexedPicture& picture, int scale)
{
    if (scale < MIN_PNG_SCALE || scale > MAX_PNG_SCALE)
        return Error{ErrorCode::OutOfRange, "the scale " + std::to_string(scale) + " is outside " +
                                                std::to_string(MIN_PNG_SCALE) + ".." + std::to_string(MAX_PNG_SCALE)};
    if (picture.width < 1 || picture.height < 1)
        return Error{ErrorCode::OutOfRange, "the picture is empty"};
    if (static_cast<long>(picture.width) * scale > MAX_PNG_SIDE ||
        static_cast<long>(picture.height) * scale > MAX_PNG_SIDE)
        return Error{ErrorCode::OutOfRange, "a side of more than " + std::to_string(MAX_PNG_SIDE) + " pixels"};
    return {};
}

// libpng's message, its image let go.
Error library_error(png_image& image)
{
    Error error{ErrorCode::Library, image.message};
    png_image_free(&image);
    return error;
}

// libpng's description of the scaled picture: 8-bit indices into all 256 entries.
png_image image_of(const IndexedPicture& picture, int scale)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width * scale);
    image.height = static_cast<png_uint_32>(picture.height * scale);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = PNG_PALETTE_ENTRIES;
    return image;
}

}  // namespace

Result<void> write_indexed_png(const std::string& path, const IndexedPicture& picture, int scale)
{
    if (Result<void> refused = refusal(picture, scale); !refused)
        return refused;
    const std::vector<std::uint8_t> rows = scaled_rows(picture, scale);
    png_image image = image_of(picture, scale);
    // All 256 entries make an 8-bit index; libpng removes a file it could not finish.
    if (png_image_write_to_file(&image, path.c_str(), 0, rows.data(), 0, picture.palette.data()) == 0)
        return library_error(image);
    return {};
}

Result<std::vector<std::uint8_t>> encode_indexed_png(const IndexedPicture& picture, int scale)
{
    if (Result<void> refused = refusal(picture, scale); !refused)
        return refused.error();
    const std::vector<std::uint8_t> rows = scaled_rows(picture, scale);
    png_image image = image_of(picture, scale);
    // Asked once for the size it needs, then written into that much.
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, picture.palette.data()) == 0)
        return library_error(image);
    std::vector<std::uint8_t> png(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, rows.data(), 0, picture.palette.data()) == 0)
        return library_error(image);
    png.resize(size);
    return png;
}
