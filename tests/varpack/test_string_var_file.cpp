#include "varpack/string_var_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::uint16_t word_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

StringVarFile string_file(int type, std::string name, std::vector<std::uint8_t> data,
                          std::string_view description = "") {
    return {type, make_comment(description), std::move(name), std::move(data)};
}

// The three bytes 01 02 03 named A, without a description, byte for byte.
TEST(StringVarFile, ThreeByteExampleForBothCalculators) {
    struct Case {
        int type;
        std::uint8_t model_digit;
        std::uint8_t signature_byte;
    };
    for (const Case& c : {Case{85, 0x35, 0x0C}, Case{86, 0x36, 0x0A}}) {
        SCOPED_TRACE(c.type);
        std::vector<std::uint8_t> expected = {0x2A, 0x2A, 0x54, 0x49, 0x38, c.model_digit, 0x2A, 0x2A,
                                              0x1A, c.signature_byte, 0x00};
        expected.insert(expected.end(), 42, 0x00);
        expected.insert(expected.end(), {0x0E, 0x00, 0x05, 0x00, 0x05, 0x00, 0x0C, 0x01, 0x41, 0x05, 0x00,
                                         0x03, 0x00, 0x01, 0x02, 0x03, 0x66, 0x00});
        ASSERT_EQ(expected.size(), 71u);
        EXPECT_EQ(encode_string_var_file(string_file(c.type, "A", {1, 2, 3})), expected);
    }
}

// Any type number other than 86 is the TI-85.
TEST(StringVarFile, OnlyEightySixSelectsTheTi86) {
    for (int type : {0, 85, 87, 860}) {
        EXPECT_EQ(signature_of(type), SIGNATURE_TABLE[0]) << type;
        EXPECT_EQ(extension_of(type), ".85s") << type;
    }
    EXPECT_EQ(signature_of(86), SIGNATURE_TABLE[1]);
    EXPECT_EQ(extension_of(86), ".86s");
}

// The length words follow n and k: empty strings, long names and the largest
// string that still fits.
TEST(StringVarFile, LengthWordsAndSize) {
    struct Case {
        std::size_t n;
        std::string name;
    };
    const Case cases[] = {{0, "CASTLE"}, {0, ""}, {3, "ABCDEFGH"}, {1000, "LEVEL"}, {65522, "BIG"}, {65525, ""}};
    for (const Case& c : cases) {
        const std::size_t k = c.name.size();
        SCOPED_TRACE("n=" + std::to_string(c.n) + " k=" + std::to_string(k));
        const auto bytes = encode_string_var_file(string_file(86, c.name, std::vector<std::uint8_t>(c.n, 0x5A)));
        ASSERT_EQ(bytes.size(), 67 + k + c.n);
        EXPECT_EQ(word_at(bytes, 53), c.n + k + 10);
        EXPECT_EQ(word_at(bytes, 55), k + 4);
        EXPECT_EQ(word_at(bytes, 57), c.n + 2);
        EXPECT_EQ(bytes[59], 0x0C);
        EXPECT_EQ(bytes[60], k);
        EXPECT_EQ(std::string(bytes.begin() + 61, bytes.begin() + 61 + static_cast<long>(k)), c.name);
        EXPECT_EQ(word_at(bytes, 61 + k), c.n + 2);
        EXPECT_EQ(word_at(bytes, 63 + k), c.n);
    }
}

TEST(StringVarFile, ChecksumIsTheLowSixteenBitsOfTheSum) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint16_t sum;
    };
    const Case cases[] = {
        {{}, 0},
        {{0xFF}, 0xFF},
        {std::vector<std::uint8_t>(257, 0xFF), 65535},
        {std::vector<std::uint8_t>(258, 0xFF), 254},      // 65790 wraps
        {std::vector<std::uint8_t>(1024, 0x40), 0},       // exactly 65536
        {std::vector<std::uint8_t>(65525, 0xFF), 0xF50B},  // 16,708,875
    };
    for (const Case& c : cases) {
        EXPECT_EQ(string_var_checksum(c.bytes), c.sum) << c.bytes.size() << " bytes";
    }
}

// The stored checksum covers the entry from offset 55 on, not the signature,
// comment or data-section length, and wraps past 65,535.
TEST(StringVarFile, StoredChecksumCoversTheVariableEntryOnly) {
    const auto plain = encode_string_var_file(string_file(85, "A", std::vector<std::uint8_t>(300, 0xFF)));
    const auto other = encode_string_var_file(string_file(86, "A", std::vector<std::uint8_t>(300, 0xFF), "notes"));
    // Bytes 05 00, 2E 01, 0C, 01, 41, 2E 01, 2C 01 and 300 x FF: 76,722 in all.
    const std::uint16_t expected = 76722 - 65536;
    EXPECT_EQ(word_at(plain, plain.size() - 2), expected);
    EXPECT_EQ(word_at(other, other.size() - 2), expected);
}

TEST(StringVarFile, CommentIsTheDescriptionsFirst42Bytes) {
    const std::string long_text = "Skyvane level file with a long description of the castle ";
    struct Case {
        std::string description;
        std::string comment;  // the 42 bytes as stored
    };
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
        EXPECT_EQ(std::string(bytes.begin() + 11, bytes.begin() + 53), c.comment);
    }
}

TEST(StringVarFile, LargestStringKeepsEveryLengthWithinSixteenBits) {
    struct Case {
        std::size_t name_length;
        std::size_t most;
    };
    for (const Case& c : {Case{0, 65525}, Case{3, 65522}, Case{8, 65517}, Case{255, 65270}}) {
        EXPECT_EQ(max_string_bytes(c.name_length), c.most) << c.name_length;
        EXPECT_LE(c.most + c.name_length + 10, MAX_LENGTH_WORD);
    }
}

}  // namespace
