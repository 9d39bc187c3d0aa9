/*
 * Checks the string variable file format for the TI-85 and TI-86 from both sides: the encoder's
 * exact bytes, length words, checksum, comment and size limits, then the decoder's round trips,
 * faults, name rules and handling of cut-short files. The layout the tests pin down is an 11-byte
 * signature, a 42-byte comment, a data-section length word at 53, then from 55 the variable entry
 * (header length, data length, type, name length, name, data length repeated, string length,
 * string) and a closing checksum word over the entry. string_file builds inputs through
 * make_comment, put_word and reseal damage encoded files while keeping the checksum right, and
 * faults_of turns a reading's faults into text so a whole list compares at once.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "varpack/string_var_file.h"

namespace {

// Little-endian; at() makes an offset past the end throw instead of reading beyond the vector.
std::uint16_t word_at(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

// The members go in the order type, comment, name, data; the comment is the description passed
// through make_comment.
StringVarFile string_file(int type, std::string name, std::vector<std::uint8_t> data, std::string_view description = "")
{
    return {type, make_comment(description), std::move(name), std::move(data)};
}

// The three bytes 01 02 03 named A, without a description, byte for byte.
TEST(StringVarFile, ThreeByteExampleForBothCalculators)
{
    struct Case {
        int type;
        std::uint8_t model_digit;
        std::uint8_t signature_byte;
    };
    // The two calculators differ only in signature bytes 5 and 9.
    for (const Case& c : {Case{85, 0x35, 0x0C}, Case{86, 0x36, 0x0A}}) {
        SCOPED_TRACE(c.type);
        std::vector<std::uint8_t> expected = {
            0x2A, 0x2A, 0x54, 0x49, 0x38, c.model_digit, 0x2A, 0x2A, 0x1A, c.signature_byte, 0x00};
        // An empty description gives 42 zero bytes of comment.
        expected.insert(expected.end(), 42, 0x00);
        // With k = 1 and n = 3: 0E is 3 + 1 + 10, 05 is k + 4, 05 is n + 2, then type, name length
        // and name, the data length again, the string length 3, the string, and checksum 0x66, the
        // byte sum 102 from offset 55.
        expected.insert(expected.end(), {0x0E, 0x00, 0x05, 0x00, 0x05, 0x00, 0x0C, 0x01, 0x41, 0x05, 0x00, 0x03, 0x00,
                                         0x01, 0x02, 0x03, 0x66, 0x00});
        ASSERT_EQ(expected.size(), 71u);
        EXPECT_EQ(encode_string_var_file(string_file(c.type, "A", {1, 2, 3})), expected);
    }
}

// Any type number other than 86 is the TI-85.
TEST(StringVarFile, OnlyEightySixSelectsTheTi86)
{
    for (int type : {0, 85, 87, 860}) {
        EXPECT_EQ(signature_of(type), SIGNATURE_TABLE[0]) << type;
        EXPECT_EQ(extension_of(type), ".85s") << type;
    }
    EXPECT_EQ(signature_of(86), SIGNATURE_TABLE[1]);
    EXPECT_EQ(extension_of(86), ".86s");
}

// The length words follow n and k: empty strings, long names and the largest
// string that still fits.
TEST(StringVarFile, LengthWordsAndSize)
{
    struct Case {
        std::size_t n;
        std::string name;
    };
    // 65,522 with a 3-character name and 65,525 with none are the largest strings, where the
    // data-section word reaches 65,535.
    const Case cases[] = {{0, "CASTLE"}, {0, ""}, {3, "ABCDEFGH"}, {1000, "LEVEL"}, {65522, "BIG"}, {65525, ""}};
    for (const Case& c : cases) {
        const std::size_t k = c.name.size();
        SCOPED_TRACE("n=" + std::to_string(c.n) + " k=" + std::to_string(k));
        const auto bytes = encode_string_var_file(string_file(86, c.name, std::vector<std::uint8_t>(c.n, 0x5A)));
        // The fixed part is 67 bytes: 11 of signature, 42 of comment, five length words and the
        // type and name-length bytes.
        ASSERT_EQ(bytes.size(), 67 + k + c.n);
        // The data-section length counts everything from 55 up to the checksum: 2 + 2 + 1 + 1 + k
        // + 2 + 2 + n.
        EXPECT_EQ(word_at(bytes, 53), c.n + k + 10);
        EXPECT_EQ(word_at(bytes, 55), k + 4);
        EXPECT_EQ(word_at(bytes, 57), c.n + 2);
        EXPECT_EQ(bytes[59], 0x0C);
        EXPECT_EQ(bytes[60], k);
        EXPECT_EQ(std::string(bytes.begin() + 61, bytes.begin() + 61 + static_cast<long>(k)), c.name);
        // The data length is repeated right after the name, so its offset moves with k.
        EXPECT_EQ(word_at(bytes, 61 + k), c.n + 2);
        EXPECT_EQ(word_at(bytes, 63 + k), c.n);
    }
}

TEST(StringVarFile, ChecksumIsTheLowSixteenBitsOfTheSum)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint16_t sum;
    };
    // Worked wraps: 258 × 255 = 65,790, less 65,536 is 254; 65,525 × 255 = 16,708,875, whose low
    // sixteen bits are 62,731, 0xF50B.
    const Case cases[] = {
        {{}, 0},
        {{0xFF}, 0xFF},
        {std::vector<std::uint8_t>(257, 0xFF), 65535},
        {std::vector<std::uint8_t>(258, 0xFF), 254},       // 65790 wraps
        {std::vector<std::uint8_t>(1024, 0x40), 0},        // exactly 65536
        {std::vector<std::uint8_t>(65525, 0xFF), 0xF50B},  // 16,708,875
    };
    for (const Case& c : cases) {
        EXPECT_EQ(string_var_checksum(c.bytes), c.sum) << c.bytes.size() << " bytes";
    }
}

// The stored checksum covers the entry from offset 55 on, not the signature,
// comment or data-section length, and wraps past 65,535.
TEST(StringVarFile, StoredChecksumCoversTheVariableEntryOnly)
{
    // The two files differ in type, signature and comment, all before offset 55, so their
    // checksums must agree.
    const auto plain = encode_string_var_file(string_file(85, "A", std::vector<std::uint8_t>(300, 0xFF)));
    const auto other = encode_string_var_file(string_file(86, "A", std::vector<std::uint8_t>(300, 0xFF), "notes"));
    // Bytes 05 00, 2E 01, 0C, 01, 41, 2E 01, 2C 01 and 300 x FF: 76,722 in all.
    const std::uint16_t expected = 76722 - 65536;
    EXPECT_EQ(word_at(plain, plain.size() - 2), expected);
    EXPECT_EQ(word_at(other, other.size() - 2), expected);
}

TEST(StringVarFile, CommentIsTheDescriptionsFirst42Bytes)
{
    const std::string long_text = "Skyvane level file with a long description of the castle ";
    struct Case {
        std::string description;
        std::string comment;  // the 42 bytes as stored
    };
    // Short descriptions are padded with zero bytes, long ones cut at 42, and bytes outside ASCII
    // are copied as they are.
    const Case cases[] = {
        {"", std::string(42, '\0')},
        {"Skyvane level file ", "Skyvane level file " + std::string(23, '\0')},
        {long_text.substr(0, 42), long_text.substr(0, 42)},
        {long_text, long_text.substr(0, 42)},
        {std::string("\xE9t\xE9 ", 4), std::string("\xE9t\xE9 ", 4) + std::string(38, '\0')},
    };
    for (const Case& c : cases) {
        const auto comment = make_comment(c.description);
        EXPECT_EQ(std::string(comment.begin(), comment.end()), c.comment) << c.description;
        const auto bytes = encode_string_var_file(string_file(85, "A", {}, c.description));
        // The comment occupies bytes 11 to 52.
        EXPECT_EQ(std::string(bytes.begin() + 11, bytes.begin() + 53), c.comment);
    }
}

TEST(StringVarFile, LargestStringKeepsEveryLengthWithinSixteenBits)
{
    struct Case {
        std::size_t name_length;
        std::size_t most;
    };
    // In each case the most is 65,525 − k, so most + k + 10 comes to 65,535.
    for (const Case& c : {Case{0, 65525}, Case{3, 65522}, Case{8, 65517}, Case{255, 65270}}) {
        EXPECT_EQ(max_string_bytes(c.name_length), c.most) << c.name_length;
        EXPECT_LE(c.most + c.name_length + 10, MAX_LENGTH_WORD);
    }
}

}  // namespace

namespace {

// Little-endian, low byte first, bounds-checked like word_at.
void put_word(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value)
{
    bytes.at(offset) = static_cast<std::uint8_t>(value & 0xFF);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

// A sound level file: 86, "CASTLE", the level description, 40 bytes.
std::vector<std::uint8_t> castle_bytes()
{
    // Byte i is i × 7 + 3 taken modulo 256, so byte 39 is 276 − 256 = 20.
    std::vector<std::uint8_t> data(40);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // k = 6 and n = 40 make 67 + 6 + 40 = 113 bytes.
    return encode_string_var_file(string_file(86, "CASTLE", data, "Skyvane level file "));
}

// The checksum put right again after a change inside the entry, so that only
// the change itself is wrong.
void reseal(std::vector<std::uint8_t>& bytes)
{
    // The sum runs from CHECKSUM_START up to the last two bytes at the vector's current size, so
    // bytes inserted or changed inside the entry are covered.
    put_word(bytes, bytes.size() - 2,
             string_var_checksum(std::span(bytes).subspan(CHECKSUM_START, bytes.size() - 2 - CHECKSUM_START)));
}

std::string faults_of(const StringVarReading& reading)
{
    // One line per fault, offset first, so a mismatch prints the whole list.
    std::string text;
    for (const StringVarFault& f : reading.faults)
        text += std::to_string(f.offset) + " " + f.what + ": found " + f.found + ", expected " + f.expected + "\n";
    return text;
}

}  // namespace

// Whatever the encoder writes reads back the same, with no fault.
TEST(StringVarFileReading, EncodedFilesReadBackWhole)
{
    // Both models, a 6000-byte string, an empty string with a description longer than 42 bytes,
    // and the largest string for a three-character name.
    const StringVarFile files[] = {
        string_file(85, "A", {1, 2, 3}),
        string_file(86, "A", {1, 2, 3}),
        string_file(86, "CASTLE", std::vector<std::uint8_t>(6000, 0xFF), "Skyvane level file "),
        string_file(85, "ABCDEFGH", {}, "a description that runs past the forty-two bytes"),
        string_file(86, "BIG", std::vector<std::uint8_t>(max_string_bytes(3), 0x5A)),
    };
    for (const StringVarFile& file : files) {
        SCOPED_TRACE(file.name + " " + std::to_string(file.type));
        const auto bytes = encode_string_var_file(file);
        EXPECT_TRUE(starts_like_string_var_file(bytes));
        const StringVarReading reading = decode_string_var_file(bytes);
        EXPECT_EQ(faults_of(reading), "");
        EXPECT_EQ(reading.file.type, file.type);
        // The comment compared is the 42 stored bytes, since make_comment already cut the
        // description.
        EXPECT_EQ(reading.file.comment, file.comment);
        EXPECT_EQ(reading.file.name, file.name);
        EXPECT_EQ(reading.file.data, file.data);
    }
}

// Link software writes TI-86 names padded with spaces to eight bytes behind a
// header length of 12; such a file is sound, its name the unpadded one.
TEST(StringVarFileReading, PaddedTi86NameIsSound)
{
    std::vector<std::uint8_t> bytes = encode_string_var_file(string_file(86, "ABC", {'x', 'y', 'z'}));
    // Offset 64 is 61 + 3, just past "ABC", so five spaces pad the name to eight bytes while the
    // name-length byte stays 3.
    bytes.insert(bytes.begin() + 64, 5, ' ');
    put_word(bytes, 53, static_cast<std::uint16_t>(word_at(bytes, 53) + 5));
    put_word(bytes, 55, 12);
    reseal(bytes);
    const StringVarReading reading = decode_string_var_file(bytes);
    EXPECT_EQ(faults_of(reading), "");
    EXPECT_EQ(reading.file.name, "ABC");
    EXPECT_EQ(reading.file.data, (std::vector<std::uint8_t>{'x', 'y', 'z'}));

    // The TI-85 has no padded form: there the same bytes are a wrong header length.
    bytes[5] = '5';
    bytes[9] = 0x0C;
    EXPECT_EQ(decode_string_var_file(bytes).faults.at(0).what, "variable header length");
}

// Each kind of damage gives its own fault, at its field, and nothing else.
TEST(StringVarFileReading, DamageTable)
{
    // The signature, data-section length and checksum lie outside the summed bytes, so those
    // damages need no reseal; every change inside 55 to 110 is resealed so that it is the only
    // fault.
    struct Case {
        const char* damage;
        void (*change)(std::vector<std::uint8_t>&);
        std::string faults;
    };
    // CASTLE: k = 6, n = 40, file of 113 bytes; the checksum at 111.
    const Case cases[] = {
        {"signature of another calculator", [](auto& b) { b[5] = '3'; },
         "0 signature: found 2A 2A 54 49 38 33 2A 2A 1A 0A 00, expected 2A 2A 54 49 38 35 2A 2A 1A 0C 00 (TI-85) or "
         "2A 2A 54 49 38 36 2A 2A 1A 0A 00 (TI-86)\n"},
        {"TI-86 text with the TI-85 bytes", [](auto& b) { b[9] = 0x0C; },
         "0 signature: found 2A 2A 54 49 38 36 2A 2A 1A 0C 00, expected 2A 2A 54 49 38 35 2A 2A 1A 0C 00 (TI-85) or "
         "2A 2A 54 49 38 36 2A 2A 1A 0A 00 (TI-86)\n"},
        {"data-section length", [](auto& b) { put_word(b, 53, 99); },
         "53 data-section length: found 99, expected 56 (the bytes from byte 55 up to the checksum)\n"},
        {"header length",
         [](auto& b) {
             put_word(b, 55, 9);
             reseal(b);
         },
         "55 variable header length: found 9, expected 10 (the name length 6 + 4) or 12 (a name padded to 8)\n"},
        {"data length",
         [](auto& b) {
             put_word(b, 57, 41);
             reseal(b);
         },
         "57 variable data length: found 41, expected 42 (the 40 string bytes and their length word)\n"},
        {"repeated data length",
         [](auto& b) {
             // 67 is 61 + 6, the repeated data length after the six-byte name.
             put_word(b, 67, 43);
             reseal(b);
         },
         "67 variable data length (repeated): found 43, expected 42 (the 40 string bytes and their length word)\n"},
        {"string length",
         [](auto& b) {
             put_word(b, 69, 4);
             reseal(b);
         },
         "69 string length: found 4, expected 40 (the string bytes before the checksum)\n"},
        {"type",
         [](auto& b) {
             b[59] = 0x00;
             reseal(b);
         },
         "59 type: found 00, expected 0C (a string)\n"},
        {"checksum", [](auto& b) { put_word(b, 111, 0x1234); },
         "111 checksum: found 0x1234, expected 0x" +
             [] {
                 // The expected text is the checksum the undamaged file holds, as four hex digits.
                 char text[8];
                 const auto b = castle_bytes();
                 std::snprintf(text, sizeof text, "%04X", word_at(b, 111));
                 return std::string(text);
             }() +
             " (the sum of bytes 55 to 110)\n"},
        {"bytes after the checksum",
         [](auto& b) {
             // The checksum is still read at 111 as the length words say, so the extra bytes begin
             // at 113.
             b.push_back(0);
             b.push_back(0);
             b.push_back(0);
         },
         "113 after the checksum: found 3 more bytes, expected the end of the file\n"},
        {"control character in the name",
         [](auto& b) {
             // Byte 62 is the name's second character; the fault is reported at 61, the start of
             // the name, with the byte escaped.
             b[62] = 0x01;
             reseal(b);
         },
         "61 variable name: found 'C\\x01STLE' (6 characters), expected printable ASCII characters other than the "
         "space\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        std::vector<std::uint8_t> bytes = castle_bytes();
        c.change(bytes);
        EXPECT_EQ(faults_of(decode_string_var_file(bytes)), c.faults);
    }
}

// Names the calculators cannot hold, as a whole file would carry them.
TEST(StringVarFileReading, NameRules)
{
    struct Case {
        std::string name;
        const char* expected;  // nullptr: a sound name
    };
    // One to eight printable ASCII characters other than the space are sound, underscore and
    // hyphen included; spaces, NUL and UTF-8 bytes are not.
    const Case cases[] = {
        {"A", nullptr},
        {"CASTLE", nullptr},
        {"ABCDEFGH", nullptr},
        {"lvl_2-b", nullptr},
        {"", "at least 1 character"},
        {"ABCDEFGHI", "at most 8 characters"},
        {std::string(255, 'A'), "at most 8 characters"},
        {"A B", "printable ASCII characters other than the space"},
        {std::string("A\0B", 3), "printable ASCII characters other than the space"},
        {"\xC3\xA9t\xC3\xA9", "printable ASCII characters other than the space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto why = variable_name_fault(c.name);
        // value_or turns a sound name's empty result into "sound" so both outcomes compare as
        // text.
        EXPECT_EQ(why.value_or("sound"), c.expected ? c.expected : "sound");
        // The encoder writes even an unsound name; the decoder still returns it and adds exactly
        // one fault at offset 61.
        const StringVarReading reading =
            decode_string_var_file(encode_string_var_file(string_file(86, c.name, {1, 2})));
        EXPECT_EQ(reading.file.name, c.name);
        if (c.expected) {
            ASSERT_EQ(reading.faults.size(), 1u);
            EXPECT_EQ(reading.faults[0].what, "variable name");
            EXPECT_EQ(reading.faults[0].offset, 61u);
        } else {
            EXPECT_EQ(faults_of(reading), "");
        }
    }
}

// A file cut short anywhere gives one "cut short" fault at its end, naming
// what is missing, and nothing else.
TEST(StringVarFileReading, CutShortAnywhere)
{
    struct Case {
        std::size_t size;
        const char* expected;
    };
    // Each size names the first field it leaves incomplete: 54 holds one byte of the word at 53,
    // and 64 holds three of the six name bytes at 61.
    const Case cases[] = {
        {0, "the signature at byte 0"},
        {5, "the signature at byte 0"},
        {11, "the comment at byte 11"},
        {52, "the comment at byte 11"},
        {54, "the data-section length at byte 53"},
        {56, "the variable header length at byte 55"},
        {59, "the type at byte 59"},
        {60, "the name length at byte 60"},
        {64, "the variable name at byte 61"},
        {68, "the variable data length (repeated) at byte 67"},
        {70, "the string length at byte 69"},
        {71, "42 more bytes: the length words say 40 string bytes, then the checksum, 113 bytes in all"},
        {111, "2 more bytes: the length words say 40 string bytes, then the checksum, 113 bytes in all"},
        {112, "1 more byte: the length words say 40 string bytes, then the checksum, 113 bytes in all"},
    };
    const std::vector<std::uint8_t> whole = castle_bytes();
    ASSERT_EQ(whole.size(), 113u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(c.size));
        const StringVarReading reading = decode_string_var_file(cut);
        ASSERT_EQ(reading.faults.size(), 1u) << faults_of(reading);
        // The fault sits at the end of the cut file, its size.
        EXPECT_EQ(reading.faults[0].offset, c.size);
        EXPECT_EQ(reading.faults[0].what, "cut short");
        EXPECT_EQ(reading.faults[0].expected, c.expected);
    }
}

TEST(StringVarFileReading, DescriptionAndVariableNameAsTheConverterMakesThem)
{
    const std::string_view level_words[] = {"Skyvane", "level", "file"};
    // Each word is followed by one space, the last included; no words give an empty description.
    EXPECT_EQ(description_of(level_words), "Skyvane level file ");
    EXPECT_EQ(description_of({}), "");
    // 100 words of six characters with their spaces, cut at 255 characters.
    const std::vector<std::string_view> many(100, "words");
    std::string expected;
    // Six-character pieces are built until they reach MAX_DESCRIPTION, then cut to it exactly.
    while (expected.size() < MAX_DESCRIPTION)
        expected += "words ";
    expected.resize(MAX_DESCRIPTION);
    EXPECT_EQ(description_of(many), expected);

    // The name is the last path part up to its first dot: the dot in "lv.1" is in the folder,
    // "A.B.C" stops at A, and ".BIN" gives an empty name.
    const std::pair<const char*, const char*> names[] = {
        {"CASTLE.BIN", "CASTLE"}, {"levels/CASTLE.BIN", "CASTLE"}, {"lv.1/DATA", "DATA"}, {"A.B.C", "A"}, {".BIN", ""},
        {"DATA", "DATA"},
    };
    for (const auto& [path, name] : names)
        EXPECT_EQ(variable_name_of(path), name) << path;
}
