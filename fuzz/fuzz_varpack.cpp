// Fuzz target: VARPACK's conversion on arbitrary data, names, descriptions
// and type numbers. An input whose lengths do not fit the file's 16-bit
// fields must be refused; every other one must give a file whose every field,
// length and checksum is right for its content, checked here byte by byte,
// and that the reader takes back whole. The reader also reads the input
// itself as a file: within its bytes, and a file it finds sound is one the
// writer writes again byte for byte (names padded to eight aside).
//
// Input: byte 0 flags (bit 0: type 86, else bit 3: type 85, else the byte is
// the type number; bit 2: the string length comes from bytes 2-3, plus 65,536
// with bit 1, and its bytes repeat the rest of the input), byte 1 name length,
// bytes 2-3 the string length, byte 4 description length, then the name, the
// description and the string's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "varpack/string_var_file.h"

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "string variable file: %s\n", what);
    std::abort();
}

std::size_t word_at(const std::vector<std::uint8_t>& bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

void expect_word(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value, const char* what)
{
    if (word_at(bytes, at) != value)
        fail(what);
}

// Reads the raw input as a file; a sound one must be what the writer makes of
// what was read.
void read_raw_input(const std::uint8_t* data, std::size_t size)
{
    const StringVarReading reading = decode_string_var_file(std::span(data, size));
    if (!reading.faults.empty())
        return;
    // A sound file has at least 67 bytes; its header length tells a padded name.
    const std::size_t header_length = data[55] | (data[56] << 8);
    const bool padded = header_length != reading.file.name.size() + 4;
    if (padded)
        return;
    const std::vector<std::uint8_t> again = encode_string_var_file(reading.file);
    if (!std::equal(again.begin(), again.end(), data, data + size))
        fail("a sound file read back and written again differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    read_raw_input(data, size);
    constexpr std::size_t HEAD = 5;
    if (size < HEAD)
        return 0;
    const int type = (data[0] & 1) ? 86 : (data[0] & 8) ? 85 : data[0];
    std::size_t rest = HEAD;
    const std::size_t name_length = std::min<std::size_t>(data[1], size - rest);
    const std::string name(reinterpret_cast<const char*>(data + rest), name_length);
    rest += name_length;
    const std::size_t description_length = std::min<std::size_t>(data[4], size - rest);
    const std::string_view description(reinterpret_cast<const char*>(data + rest), description_length);
    rest += description_length;

    StringVarFile file;
    file.type = type;
    file.name = name;
    file.comment = make_comment(description);
    if (data[0] & 4) {
        const std::size_t n = (data[2] | (data[3] << 8)) + ((data[0] & 2) ? 65536u : 0u);
        file.data.resize(n);
        for (std::size_t i = 0; i < n && rest < size; ++i)
            file.data[i] = data[rest + i % (size - rest)];
    } else {
        file.data.assign(data + rest, data + size);
    }
    const std::size_t n = file.data.size();
    const std::size_t k = name_length;

    // The refusal: every length word must hold its value.
    const bool fits = n + k + 10 <= 0xFFFF;
    if ((n <= max_string_bytes(k)) != fits)
        fail("the size limit refuses a string that fits, or lets one through that does not");
    if (!fits)
        return 0;

    const std::vector<std::uint8_t> out = encode_string_var_file(file);
    if (out.size() != 67 + k + n)
        fail("file size");
    const char* text = type == 86 ? "**TI86**" : "**TI85**";
    const std::uint8_t tail = type == 86 ? 0x0A : 0x0C;
    if (!std::equal(text, text + 8, out.begin(), [](char a, std::uint8_t b) { return a == static_cast<char>(b); }) ||
        out[8] != 0x1A || out[9] != tail || out[10] != 0x00)
        fail("signature");
    if (extension_of(type) != (type == 86 ? ".86s" : ".85s"))
        fail("extension");
    for (std::size_t i = 0; i < 42; ++i) {
        const std::uint8_t want = i < description.size() ? static_cast<std::uint8_t>(description[i]) : 0;
        if (out[11 + i] != want)
            fail("comment");
    }
    expect_word(out, 53, n + k + 10, "data-section length");
    expect_word(out, 55, k + 4, "variable header length");
    expect_word(out, 57, n + 2, "variable data length");
    if (out[59] != 0x0C || out[60] != k)
        fail("type or name length");
    for (std::size_t i = 0; i < k; ++i)
        if (out[61 + i] != static_cast<std::uint8_t>(name[i]))
            fail("name");
    expect_word(out, 61 + k, n + 2, "repeated variable data length");
    expect_word(out, 63 + k, n, "string length");
    if (!std::equal(file.data.begin(), file.data.end(), out.begin() + 65 + static_cast<std::ptrdiff_t>(k)))
        fail("string data");
    unsigned sum = 0;
    for (std::size_t i = 55; i < 65 + k + n; ++i)
        sum = (sum + out[i]) & 0xFFFF;
    expect_word(out, 65 + k + n, sum, "checksum");

    // Read back: the same file, and no fault but the name's.
    const StringVarReading reading = decode_string_var_file(out);
    for (const StringVarFault& fault : reading.faults)
        if (fault.what != "variable name")
            fail("the reader finds a fault in what the writer wrote");
    if (reading.file.type != (type == 86 ? 86 : 85) || reading.file.name != name ||
        reading.file.comment != file.comment || reading.file.data != file.data)
        fail("the reader gives back another file than the writer wrote");
    return 0;
}
