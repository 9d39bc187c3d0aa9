// tile_layer_data.cpp -- CSV and base64 layer data; zlib inflates.
#include "level/tile_layer_data.h"

#include <array>
#include <charconv>
#include <limits>
#include <zlib.h>

namespace {

constexpr int ZLIB_WINDOW_BITS = 15;  // zlib's own framing
constexpr int GZIP_WINDOW_BITS = 31;  // 15 + 16: gzip's framing
// Table values are 0..63, so 0xFF can never be a real digit.
constexpr std::uint8_t NOT_BASE64 = 0xFF;

// Built at compile time: 'A' maps to 0, 'a' to 26, '/' to 63. Every other byte, including '=' and
// whitespace, maps to NOT_BASE64, so the decoder handles those two itself.
constexpr std::array<std::uint8_t, 256> base64_values()
{
    std::array<std::uint8_t, 256> values{};
    values.fill(NOT_BASE64);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        values[static_cast<std::uint8_t>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return values;
}
constexpr std::array<std::uint8_t, 256> BASE64_VALUES = base64_values();

// Only these four are skipped, so a form feed or vertical tab in the data is refused.
bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Found 3, expected 4 gives "3 cells of data, expected 4".
std::string cell_count_error(std::size_t found, std::size_t expected)
{
    return std::to_string(found) + " cells of data, expected " + std::to_string(expected);
}

Error refused(std::string why) { return Error{ErrorCode::BadData, std::move(why)}; }

// Inflates exactly `size` bytes, and not one byte more.
std::optional<std::vector<std::uint8_t>> inflate_exactly(const std::vector<std::uint8_t>& packed, int window_bits,
                                                         std::size_t size, std::string& error)
{
    // The spare byte lets excess data show as produced > size. For 4 cells, size is 16 and the
    // buffer is 17.
    std::vector<std::uint8_t> out(size + 1);  // one spare byte: room to notice more data
    z_stream stream{};
    if (inflateInit2(&stream, window_bits) != Z_OK) {
        error = "cannot start inflating the data";
        return std::nullopt;
    }
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // A single call with all input and the whole output buffer. Z_STREAM_END means the stream
    // ended within size + 1 bytes.
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t produced = out.size() - stream.avail_out;
    // The stream is freed before any check, so no return path leaks it.
    inflateEnd(&stream);
    // When the stream has not ended, filling past size means surplus cells. Otherwise the data is
    // damaged or truncated.
    if (status != Z_STREAM_END) {
        error = produced > size ? "compressed data holds more than " + std::to_string(size / GID_BYTES) + " cells"
                                : "compressed data is damaged or cut short";
        return std::nullopt;
    }
    // The stream ended early. 12 of 16 bytes reports "3 cells of data, expected 4", while 13 bytes
    // is replaced by the whole-cells message.
    if (produced != size) {
        error = cell_count_error(produced / GID_BYTES, size / GID_BYTES);
        if (produced % GID_BYTES != 0)
            error = "compressed data is not whole cells of 4 bytes";
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

// Values are separated by commas, with spaces, tabs and line ends allowed around them, and exactly
// count values must come out.
Result<std::vector<Gid>> csv_cells(std::string_view text, std::size_t count)
{
    std::vector<Gid> cells;
    cells.reserve(count);
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && is_space(text[at]))
            ++at;
        // Text that is empty or all whitespace gives no cells. The count check then refuses it
        // unless count is 0.
        if (at == text.size() && cells.empty())
            break;  // no cells at all
        const std::size_t start = at;
        while (at < text.size() && text[at] != ',')
            ++at;
        std::size_t end = at;
        // Only trailing whitespace is trimmed from the value, because leading whitespace was
        // already skipped at the top of the loop.
        while (end > start && is_space(text[end - 1]))
            --end;
        const std::string_view word = text.substr(start, end - start);
        Gid value = 0;
        const auto [stop, result] = std::from_chars(word.data(), word.data() + word.size(), value);
        // Refuses an empty value (as in "1,,2"), a value with trailing characters ("12x"), and one
        // out of Gid's range. Only the first 20 characters are quoted in the message.
        if (word.empty() || result != std::errc() || stop != word.data() + word.size())
            return refused("CSV value '" + std::string(word.substr(0, 20)) + "' is not a tile number");
        // Checked before the push, so data longer than count is refused at the first value too
        // many, not after reading all of it.
        if (cells.size() == count)
            return refused("more than " + std::to_string(count) + " cells of data");
        cells.push_back(value);
        if (at == text.size())
            break;
        ++at;  // the comma
        // Tiled ends a row with a comma; only the last value goes without.
    }
    if (cells.size() != count)
        return refused(cell_count_error(cells.size(), count));
    return cells;
}

}  // namespace

std::optional<std::string> layer_size_error(int width, int height)
{
    // The product is taken in long, and negative sizes are refused, so 100 x 50 is compared as
    // 5000 against MAX_LAYER_CELLS.
    if (width >= 0 && height >= 0 && static_cast<long>(width) * height <= MAX_LAYER_CELLS)
        return std::nullopt;
    return std::to_string(width) + " x " + std::to_string(height) + " cells, more than a map may have here";
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t quantum = 0;
    int sextets = 0;
    int padding = 0;
    for (const char c : text) {
        if (is_space(c))
            continue;
        // Padding is only counted here. Any base64 digit that comes after it is refused below.
        if (c == '=') {
            ++padding;
            continue;
        }
        const std::uint8_t value = BASE64_VALUES[static_cast<std::uint8_t>(c)];
        if (value == NOT_BASE64 || padding > 0)
            return std::nullopt;  // padding only at the end
        // Four 6-bit values fill 24 bits, which are sent out high byte first: "AAAB" gives quantum
        // 1 and the bytes 0, 0, 1.
        quantum = (quantum << 6) | value;
        if (++sextets == 4) {
            bytes.push_back(static_cast<std::uint8_t>(quantum >> 16));
            bytes.push_back(static_cast<std::uint8_t>(quantum >> 8));
            bytes.push_back(static_cast<std::uint8_t>(quantum));
            quantum = 0;
            sextets = 0;
        }
    }
    // The last quantum: 2 characters carry one byte, 3 carry two; 1 is none.
    if (sextets == 1 || padding > 2 || (padding > 0 && sextets + padding != 4))
        return std::nullopt;
    // Two leftover digits hold 12 bits, and the top 8 are the byte. Three hold 18, which give two
    // bytes at shifts 10 and 2. Unpadded "AB" is accepted, "AB==" too, but "AB=" is refused
    // because 2 + 1 is not 4.
    if (sextets == 2)
        bytes.push_back(static_cast<std::uint8_t>(quantum >> 4));
    if (sextets == 3) {
        bytes.push_back(static_cast<std::uint8_t>(quantum >> 10));
        bytes.push_back(static_cast<std::uint8_t>(quantum >> 2));
    }
    return bytes;
}

Result<std::vector<Gid>> decode_layer_cells(std::string_view text, std::string_view encoding,
                                            std::string_view compression, std::size_t count)
{
    // CSV goes straight to the cell parser, and any compression attribute with it is refused.
    if (encoding == CSV_ENCODING) {
        if (!compression.empty())
            return refused("CSV data cannot be compressed ('" + std::string(compression) + "')");
        return csv_cells(text, count);
    }
    if (encoding != BASE64_ENCODING)
        return refused("layer data encoding '" + std::string(encoding) + "' unknown");
    if (compression == ZSTD_COMPRESSION)
        return refused("zstd-compressed data; save the map with CSV or zlib layer data");
    if (!compression.empty() && compression != ZLIB_COMPRESSION && compression != GZIP_COMPRESSION)
        return refused("compression '" + std::string(compression) +
                       "' unknown; save the map with CSV or zlib layer data");
    // Keeps count * GID_BYTES + 1, the inflate buffer with its spare byte, within zlib's uInt.
    if (count > std::numeric_limits<uInt>::max() / GID_BYTES - 1)
        return refused("too many cells");

    std::optional<std::vector<std::uint8_t>> bytes = decode_base64(text);
    if (!bytes)
        return refused("layer data is not base64");
    // Compressed data must inflate to exactly count cells. Uncompressed data is checked against
    // the same byte count below.
    if (!compression.empty()) {
        std::string error;
        bytes = inflate_exactly(*bytes, compression == GZIP_COMPRESSION ? GZIP_WINDOW_BITS : ZLIB_WINDOW_BITS,
                                count * GID_BYTES, error);
        if (!bytes)
            return refused(std::string(compression) + " data: " + error);
    }
    if (bytes->size() % GID_BYTES != 0)
        return refused("base64 data is not whole cells of 4 bytes");
    if (bytes->size() != count * GID_BYTES)
        return refused(cell_count_error(bytes->size() / GID_BYTES, count));

    std::vector<Gid> cells(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* b = bytes->data() + i * GID_BYTES;
        // Each cell is four bytes, least significant first: bytes 1, 0, 0, 0 give 1, and bytes 0,
        // 1, 0, 0 give 256.
        cells[i] = Gid{b[0]} | Gid{b[1]} << 8 | Gid{b[2]} << 16 | Gid{b[3]} << 24;
    }
    return cells;
}

std::string csv_cells_text(const std::vector<Gid>& cells, int width)
{
    // The text opens with a line end, and each value except the last is followed by a comma. With
    // width 2, cells 1, 2, 3, 4 become "\n1,2,\n3,4\n", and a width of 0 puts every value on one
    // line.
    std::string text = "\n";
    text.reserve(cells.size() * 4 + 16);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        text += std::to_string(cells[i]);
        if (i + 1 < cells.size())
            text += ',';
        if (width > 0 && (i + 1) % static_cast<std::size_t>(width) == 0)
            text += '\n';
    }
    // Makes sure the text ends with a line end even when the last row is partial or width is 0.
    // With no cells the text is just "\n".
    if (text.back() != '\n')
        text += '\n';
    return text;
}
