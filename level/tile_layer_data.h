// tile_layer_data.h -- the cells of a tile layer as Tiled writes them into a
// map file: CSV text, or base64 of 32-bit little-endian gids, plain or
// compressed with zlib or gzip. Shared by the TMX and the JSON formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/tiled_map.h"

// Tiled's names for the encodings and compressions, as both formats spell them.
constexpr std::string_view CSV_ENCODING = "csv";
constexpr std::string_view BASE64_ENCODING = "base64";
constexpr std::string_view ZLIB_COMPRESSION = "zlib";
constexpr std::string_view GZIP_COMPRESSION = "gzip";
constexpr std::string_view ZSTD_COMPRESSION = "zstd";

// Bytes of one gid in base64 data.
constexpr std::size_t GID_BYTES = 4;

// The most cells a layer may have: far more than any map a level comes
// from, and a bound on what compressed data may inflate to.
constexpr long MAX_LAYER_CELLS = 1L << 20;

// Why a layer of width x height cells cannot be read ("-1 x 8 cells, ..."),
// or nothing when it can.
std::optional<std::string> layer_size_error(int width, int height);

// Exactly count cells from text. encoding is "csv" or "base64" (an empty one
// is refused: the caller reads the other forms itself); compression is empty,
// "zlib" or "gzip" with base64. Refused (BadData), with why ("zstd-compressed
// data; save the map with CSV or zlib layer data"): an unknown or zstd
// compression, text that is no base64 or no CSV of whole numbers below 2^32,
// compressed data that does not inflate, and any other number of cells.
Result<std::vector<Gid>> decode_layer_cells(std::string_view text, std::string_view encoding,
                                            std::string_view compression, std::size_t count);

// The bytes of base64 text (RFC 4648, '=' padding optional), white space
// anywhere ignored; nothing for any other character or a cut-off quantum.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// Cells as Tiled writes CSV: one map row per line, every value followed by a
// comma but the last; a line break before the first row and after the last.
std::string csv_cells_text(const std::vector<Gid>& cells, int width);
