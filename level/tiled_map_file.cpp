// tiled_map_file.cpp -- map and tileset files read whole, then parsed.
#include "level/tiled_map_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <vector>

#include "level/safe_file.h"
#include "level/tmj_format.h"
#include "level/tmx_format.h"

namespace {

std::string lower_extension(const std::string& path)
{
    // Keeps the dot and lower-cases byte by byte, so "Level.TMX" gives ".tmx"; the unsigned char
    // cast keeps tolower defined for bytes above 0x7F.
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes)
{
    // A view into the bytes, valid only while the vector lives, as it does across each parse call
    // below.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::optional<MapFormat> map_format_of(const std::string& path)
{
    const std::string extension = lower_extension(path);
    if (extension == ".tmx")
        return MapFormat::tmx;
    if (extension == ".tmj" || extension == ".json")
        return MapFormat::json;
    return std::nullopt;
}

Result<TiledMap> read_map_file(const std::string& path)
{
    // The name is checked first, so a file of no map format is never read.
    const std::optional<MapFormat> format = map_format_of(path);
    if (!format)
        return Error{ErrorCode::BadName, "not a map file's name: .tmx, .tmj or .json"};
    std::vector<std::uint8_t> bytes;
    const Result<void> read = read_whole_file(path, bytes);
    if (!read)
        return with_prefix("cannot read: ", read.error());
    return *format == MapFormat::tmx ? read_tmx(as_text(bytes)) : read_tmj(as_text(bytes));
}

Result<MapTileset> read_tileset_file(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    const Result<void> read = read_whole_file(path, bytes);
    if (!read)
        return with_prefix("cannot read: ", read.error());
    const std::string_view text = as_text(bytes);
    // The listed bytes are skipped in any mix, so spaces, line breaks and a UTF-8 byte-order mark
    // before '<' still select TSX; an empty or blank file goes to read_tsj.
    const std::size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first != std::string_view::npos && text[first] == '<')
        return read_tsx(text);
    return read_tsj(text);
}

TilesetLoader tileset_files_of(const std::string& map_path)
{
    const std::filesystem::path folder = std::filesystem::path(map_path).parent_path();
    // The folder is captured by value, so the loader does not depend on map_path. Under
    // std::filesystem's operator/, an absolute source replaces the folder.
    return [folder](const std::string& source) { return read_tileset_file((folder / source).string()); };
}
