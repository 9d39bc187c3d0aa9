// string_var_file.h -- the TI-85/TI-86 string variable file: one variable of
// type string whose characters are the bytes of any file.
// varpack.cpp fills a StringVarFile and writes what encode_string_var_file()
// returns; the tests and the benchmark call the same functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t SIGNATURE_SIZE = 11;
inline constexpr std::size_t COMMENT_SIZE = 42;
// The checksum covers every byte from here up to the checksum itself.
inline constexpr std::size_t CHECKSUM_START = 55;
inline constexpr std::uint8_t STRING_TYPE_ID = 0x0C;
// A file holding a string of n bytes named with k characters is this + k + n long.
inline constexpr std::size_t FILE_OVERHEAD = 67;
// The longest variable name the calculators can hold.
inline constexpr std::size_t MAX_NAME_LENGTH = 8;
// Every length in the file is a 16-bit count.
inline constexpr std::size_t MAX_LENGTH_WORD = 65535;
// The description is built from words into an area of this many characters.
inline constexpr std::size_t MAX_DESCRIPTION = 255;
// TI-86 link software also writes the name padded with spaces to this many
// bytes, behind a header length of PADDED_NAME_FIELD + 4; readers take both.
inline constexpr std::size_t PADDED_NAME_FIELD = 8;

// The two signatures, TI-85 first; signature_of() picks by type number.
inline constexpr std::array<std::array<std::uint8_t, SIGNATURE_SIZE>, 2> SIGNATURE_TABLE = {{
    {0x2A, 0x2A, 0x54, 0x49, 0x38, 0x35, 0x2A, 0x2A, 0x1A, 0x0C, 0x00},
    {0x2A, 0x2A, 0x54, 0x49, 0x38, 0x36, 0x2A, 0x2A, 0x1A, 0x0A, 0x00},
}};

struct StringVarFile {
    int type = 85;                                     // 85 or 86
    std::array<std::uint8_t, COMMENT_SIZE> comment{};  // 0x00 behind its text
    std::string name;                                  // variable name, written unpadded
    std::vector<std::uint8_t> data;                    // the string's bytes
};

// Type 86 gives the TI-86 signature; every other number the TI-85 one.
const std::array<std::uint8_t, SIGNATURE_SIZE>& signature_of(int type);

// ".86s" for type 86, ".85s" otherwise.
std::string_view extension_of(int type);

// The description made of words: each followed by one space, cut at
// MAX_DESCRIPTION characters ("Skyvane level file " from three words).
std::string description_of(std::span<const std::string_view> words);

// The variable named after a file: its file name (behind the last '/') up to
// the first point; "levels/CASTLE.BIN" gives "CASTLE".
std::string variable_name_of(std::string_view path);

// Why the calculators cannot hold a variable of this name, or nothing when
// they can: 1 to MAX_NAME_LENGTH characters, each printable ASCII other than
// the space (link software ends a name at a 0x00 and shows control bytes as
// something else).
std::optional<std::string> variable_name_fault(std::string_view name);

// The description's first COMMENT_SIZE bytes, 0x00 behind a shorter one.
std::array<std::uint8_t, COMMENT_SIZE> make_comment(std::string_view description);

// The most string bytes that fit beside a name of name_length characters:
// every length word (n + name_length + 10 above all) must stay within 16 bits.
std::size_t max_string_bytes(std::size_t name_length);

// The 16-bit wrap-around sum of the bytes, each taken as 0..255.
std::uint16_t string_var_checksum(std::span<const std::uint8_t> bytes);

// The whole file, checksum included: FILE_OVERHEAD + name + data bytes.
// The caller keeps data within max_string_bytes(name.size()) and the name
// within 255 characters; longer ones would not fit their length fields.
std::vector<std::uint8_t> encode_string_var_file(const StringVarFile& file);

// Reading one back. A file that is not sound still gives every field that
// could be read, beside one fault per thing wrong with it.
struct StringVarFault {
    std::size_t offset;  // the field's first byte; for a file cut short, its size
    std::string what;    // the field ("checksum"), or "cut short"
    std::string found;
    std::string expected;
};

struct StringVarReading {
    StringVarFile file;
    std::vector<StringVarFault> faults;  // by offset; empty for a sound file
};

// Whether the bytes begin as every TI-85/TI-86 variable file does ("**TI8"),
// which no project file can: it tells the two kinds apart by content.
bool starts_like_string_var_file(std::span<const std::uint8_t> bytes);

// Checks what link software relies on: the signature, the three length words
// against each other and the file's size, the header length, the type, the
// name rules and the checksum; the comment may hold anything. Names padded
// to PADDED_NAME_FIELD (TI-86) are read too. Pure: bytes in, a value out.
StringVarReading decode_string_var_file(std::span<const std::uint8_t> bytes);
