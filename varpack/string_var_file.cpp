/*
 * Builds and checks the file form of a single TI-85 or TI-86 string variable. The file holds a
 * signature, a comment and a data-section length word, then one entry: header length, data length,
 * type, name length, name, the data length again, string length and string bytes, and last a
 * 16-bit sum. encode_string_var_file writes those words from the name and data sizes.
 * decode_string_var_file runs read_fields, where a Reader records each fault with its offset and
 * reading goes on where it can, so a damaged file still yields its readable fields; the faults are
 * then put in file order.
 */
#include "varpack/string_var_file.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

// Takes a 16-bit value but writes only its low byte, so write_byte(out, word(k)) stores the name
// length modulo 256.
void write_byte(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void write_word(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    write_byte(out, value);
    write_byte(out, static_cast<std::uint16_t>(value >> 8));
}

// Lengths are 16-bit words in the file; callers keep them in range.
std::uint16_t word(std::size_t value) { return static_cast<std::uint16_t>(value); }

}  // namespace

// Type 86 picks the second row of SIGNATURE_TABLE; every other value, not only 85, picks the
// first.
const std::array<std::uint8_t, SIGNATURE_SIZE>& signature_of(int type) { return SIGNATURE_TABLE[type == 86 ? 1 : 0]; }

std::string_view extension_of(int type) { return type == 86 ? ".86s" : ".85s"; }

// Copies at most COMMENT_SIZE bytes and leaves the rest zero, so a description that fills the
// field has no zero after it.
std::array<std::uint8_t, COMMENT_SIZE> make_comment(std::string_view description)
{
    std::array<std::uint8_t, COMMENT_SIZE> comment{};
    std::copy_n(description.begin(), std::min(description.size(), COMMENT_SIZE), comment.begin());
    return comment;
}

// The data-section length word covers string, name and ten fixed bytes, so this is what
// MAX_LENGTH_WORD leaves after the name and those ten; it is 0 once they alone reach the limit.
std::size_t max_string_bytes(std::size_t name_length)
{
    return name_length + 10 >= MAX_LENGTH_WORD ? 0 : MAX_LENGTH_WORD - 10 - name_length;
}

std::uint16_t string_var_checksum(std::span<const std::uint8_t> bytes)
{
    // Summed wide and cut once: the same as wrapping at every step.
    unsigned long sum = std::accumulate(bytes.begin(), bytes.end(), 0UL);
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

std::vector<std::uint8_t> encode_string_var_file(const StringVarFile& file)
{
    const std::size_t n = file.data.size();
    const std::size_t k = file.name.size();
    std::vector<std::uint8_t> out;
    out.reserve(FILE_OVERHEAD + k + n);

    // Same layout read_fields checks; for the name "A" and 3 string bytes the words come out as
    // 14, 5, 5, then 5 and 3 after the name.
    const auto& signature = signature_of(file.type);
    out.insert(out.end(), signature.begin(), signature.end());
    out.insert(out.end(), file.comment.begin(), file.comment.end());
    write_word(out, word(n + k + 10));
    write_word(out, word(k + 4));
    write_word(out, word(n + 2));
    write_byte(out, STRING_TYPE_ID);
    write_byte(out, word(k));
    out.insert(out.end(), file.name.begin(), file.name.end());
    write_word(out, word(n + 2));
    write_word(out, word(n));
    out.insert(out.end(), file.data.begin(), file.data.end());

    // The sum covers everything written so far from CHECKSUM_START, so it has to be the last
    // write, after the string.
    write_word(out, string_var_checksum(std::span(out).subspan(CHECKSUM_START)));
    return out;
}

// Each word gets a trailing space, words stop once MAX_DESCRIPTION is reached and the text is then
// cut to it; "a" and "bc" give "a bc " with its trailing space.
std::string description_of(std::span<const std::string_view> words)
{
    std::string description;
    for (std::string_view word : words) {
        if (description.size() >= MAX_DESCRIPTION)
            break;
        description += word;
        description += ' ';
    }
    if (description.size() > MAX_DESCRIPTION)
        description.resize(MAX_DESCRIPTION);
    return description;
}

std::string variable_name_of(std::string_view path)
{
    // Behind the last '/', so that a point in a folder name never cuts the name.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Everything from the first '.' on is dropped, so "dir/HELLO.85s" gives "HELLO" and
    // "x.tar.85s" gives "x"; only '/' counts as a separator.
    return std::string(name.substr(0, name.find('.')));
}

// Returns the rule the name breaks, as text for a fault message, or nothing when it passes.
std::optional<std::string> variable_name_fault(std::string_view name)
{
    if (name.empty())
        return "at least 1 character";
    if (name.size() > MAX_NAME_LENGTH)
        return "at most " + std::to_string(MAX_NAME_LENGTH) + " characters";
    // Bytes from 0x80 up fail one of the two tests whether char is signed or not, so only 0x21 to
    // 0x7E pass.
    const bool printable = std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; });
    if (!printable)
        return "printable ASCII characters other than the space";
    return std::nullopt;
}

namespace {

constexpr std::size_t SIGNATURE_TEXT_SIZE = 8;  // "**TI85**" before the three bytes
constexpr std::size_t TYPE_DIGIT_AT = 5;        // the '5' or '6' of the signature text
// Fixed offsets after the signature and comment; every length is a little-endian word and the name
// begins at 61, so later fields are found from the name field's size.
constexpr std::size_t DATA_SECTION_LENGTH_AT = 53;
constexpr std::size_t HEADER_LENGTH_AT = 55;
constexpr std::size_t DATA_LENGTH_AT = 57;
constexpr std::size_t TYPE_AT = 59;
constexpr std::size_t NAME_LENGTH_AT = 60;
constexpr std::size_t NAME_AT = 61;
// Fields of the entry that are not the name: header length, data length,
// type, name length, data length again, string length.
constexpr std::size_t ENTRY_FIXED_BYTES = 10;
// Header length counts the data length, type and name length before the name.
constexpr std::size_t HEADER_FIXED_BYTES = 4;
// A string's data length counts its own length word.
constexpr std::size_t STRING_LENGTH_WORD = 2;
constexpr std::size_t CHECKSUM_SIZE = 2;

std::uint16_t word_at(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::string hex_bytes(std::span<const std::uint8_t> bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

std::string hex_word(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
    return text;
}

// A name as it can be shown on one line: control and non-ASCII bytes as \xNN.
std::string shown_name(std::string_view name)
{
    std::string text = "'";
    for (char c : name) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 0x20 && b < 0x7F) {
            text += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            text += escaped;
        }
    }
    return text + "' (" + std::to_string(name.size()) + (name.size() == 1 ? " character)" : " characters)");
}

// Gathers faults into reading as fields are checked; read_fields returns reading at whatever point
// it has to stop.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // False, with a "cut short" fault, when the file ends before the field does.
    bool has(std::size_t at, std::size_t size, const std::string& field)
    {
        // The cut-short fault is placed at the end of the file, where the missing bytes would have
        // begun.
        if (at + size <= bytes_.size())
            return true;
        fault(bytes_.size(), "cut short", "the end of the file", "the " + field + " at byte " + std::to_string(at));
        return false;
    }
    void fault(std::size_t at, std::string what, std::string found, std::string expected)
    {
        reading.faults.push_back({at, std::move(what), std::move(found), std::move(expected)});
    }
    // Compares the word at `at` with the size it should hold and records field, found value and
    // expected value with its reason when they differ.
    void length(std::size_t at, const std::string& field, long expected, const std::string& why)
    {
        const std::uint16_t found = word_at(bytes_, at);
        if (found != expected)
            fault(at, field, std::to_string(found), std::to_string(expected) + " (" + why + ")");
    }

    StringVarReading reading;

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace

bool starts_like_string_var_file(std::span<const std::uint8_t> bytes)
{
    // Only the first five bytes, "**TI8", are tested, so this does not choose between 85 and 86;
    // read_fields checks the rest.
    constexpr std::string_view common = "**TI8";
    return bytes.size() >= common.size() && std::equal(common.begin(), common.end(), bytes.begin());
}

namespace {

StringVarReading read_fields(std::span<const std::uint8_t> bytes)
{
    Reader in(bytes);
    StringVarFile& file = in.reading.file;
    const std::size_t size = bytes.size();

    // The signature: its text names the calculator; its three bytes must agree.
    const std::size_t shown = std::min(size, SIGNATURE_SIZE);
    // A '6' at offset 5 picks 86; anything else, including a file too short to hold that byte, is
    // read as 85.
    file.type = size > TYPE_DIGIT_AT && bytes[TYPE_DIGIT_AT] == '6' ? 86 : 85;
    const auto& signature = signature_of(file.type);
    const bool known_text = size >= SIGNATURE_TEXT_SIZE &&
                            std::equal(signature.begin(), signature.begin() + SIGNATURE_TEXT_SIZE, bytes.begin());
    // A differing signature is reported; reading continues only if the first eight text bytes
    // still match, so right text with wrong trailing bytes is checked further.
    if (!std::equal(bytes.begin(), bytes.begin() + static_cast<long>(shown), signature.begin())) {
        in.fault(0, "signature", hex_bytes(bytes.first(shown)),
                 hex_bytes(SIGNATURE_TABLE[0]) + " (TI-85) or " + hex_bytes(SIGNATURE_TABLE[1]) + " (TI-86)");
        if (!known_text)
            return std::move(in.reading);
    }
    // A short file whose bytes match the signature so far has no fault yet; this reports it as cut
    // short.
    if (!in.has(0, SIGNATURE_SIZE, "signature"))
        return std::move(in.reading);
    if (!in.has(SIGNATURE_SIZE, COMMENT_SIZE, "comment"))
        return std::move(in.reading);
    std::copy_n(bytes.begin() + SIGNATURE_SIZE, COMMENT_SIZE, file.comment.begin());
    if (!in.has(DATA_SECTION_LENGTH_AT, 2, "data-section length") ||
        !in.has(HEADER_LENGTH_AT, 2, "variable header length") || !in.has(DATA_LENGTH_AT, 2, "variable data length") ||
        !in.has(TYPE_AT, 1, "type") || !in.has(NAME_LENGTH_AT, 1, "name length"))
        return std::move(in.reading);

    if (bytes[TYPE_AT] != STRING_TYPE_ID)
        in.fault(TYPE_AT, "type", hex_bytes(bytes.subspan(TYPE_AT, 1)),
                 hex_bytes(std::span<const std::uint8_t>(&STRING_TYPE_ID, 1)) + " (a string)");

    // The name field: k bytes, or k bytes and spaces up to eight on a TI-86.
    const std::size_t k = bytes[NAME_LENGTH_AT];
    const std::size_t header_length = word_at(bytes, HEADER_LENGTH_AT);
    // On a TI-86, a header length of HEADER_FIXED_BYTES + PADDED_NAME_FIELD marks a padded name
    // field: with k = 3 the field still takes PADDED_NAME_FIELD bytes, and those after the name
    // must be spaces or zeros.
    const bool padded =
        file.type == 86 && header_length == HEADER_FIXED_BYTES + PADDED_NAME_FIELD && k <= PADDED_NAME_FIELD;
    const std::size_t field = padded ? PADDED_NAME_FIELD : k;
    // Otherwise the header length must be k + 4; a mismatch is recorded and the field is still
    // taken as k bytes.
    if (!padded && header_length != k + HEADER_FIXED_BYTES) {
        std::string expected =
            std::to_string(k + HEADER_FIXED_BYTES) + " (the name length " + std::to_string(k) + " + 4)";
        if (file.type == 86 && k <= PADDED_NAME_FIELD)
            expected += " or " + std::to_string(HEADER_FIXED_BYTES + PADDED_NAME_FIELD) + " (a name padded to 8)";
        in.fault(HEADER_LENGTH_AT, "variable header length", std::to_string(header_length), expected);
    }
    if (!in.has(NAME_AT, field, "variable name"))
        return std::move(in.reading);
    file.name.assign(bytes.begin() + NAME_AT, bytes.begin() + static_cast<long>(NAME_AT + k));
    if (const auto why = variable_name_fault(file.name))
        in.fault(NAME_AT, "variable name", shown_name(file.name), *why);
    for (std::size_t at = NAME_AT + k; at < NAME_AT + field; ++at) {
        if (bytes[at] != ' ' && bytes[at] != 0x00) {
            in.fault(at, "name padding", hex_bytes(bytes.subspan(at, 1)), "20 (a space) or 00");
            break;
        }
    }
    const std::size_t repeat_at = NAME_AT + field;
    const std::size_t string_length_at = repeat_at + 2;
    const std::size_t data_at = string_length_at + 2;
    if (!in.has(repeat_at, 2, "variable data length (repeated)") || !in.has(string_length_at, 2, "string length"))
        return std::move(in.reading);

    // What each length word says the string's size is; all four must agree
    // with each other and with the file.
    const long overhead = static_cast<long>(field + ENTRY_FIXED_BYTES);
    // Four separate readings of the string size, each with its word's fixed part removed; for name
    // length 1 and words 14, 5, 5, 3 they give 14 - 11, 5 - 2, 5 - 2 and 3, all 3.
    const long said[] = {static_cast<long>(word_at(bytes, DATA_SECTION_LENGTH_AT)) - overhead,
                         static_cast<long>(word_at(bytes, DATA_LENGTH_AT)) - static_cast<long>(STRING_LENGTH_WORD),
                         static_cast<long>(word_at(bytes, repeat_at)) - static_cast<long>(STRING_LENGTH_WORD),
                         static_cast<long>(word_at(bytes, string_length_at))};
    const bool agree = std::all_of(std::begin(said), std::end(said), [&](long n) { return n == said[0]; });
    // What the file leaves for the string between its start and the two checksum bytes; negative
    // when there is no room even for the checksum.
    const long in_file = static_cast<long>(size) - static_cast<long>(data_at + CHECKSUM_SIZE);
    long n = in_file;
    // When the words agree with each other but not with the file, the words are believed and the
    // file's length is the fault: too short, or bytes after the checksum.
    if (agree && said[0] >= 0 && said[0] != in_file) {
        n = said[0];
        const std::size_t end = data_at + static_cast<std::size_t>(n) + CHECKSUM_SIZE;
        if (end > size) {
            in.fault(size, "cut short", "the end of the file",
                     std::to_string(end - size) + (end - size == 1 ? " more byte" : " more bytes") +
                         ": the length words say " + std::to_string(n) + " string bytes, then the checksum, " +
                         std::to_string(end) + " bytes in all");
            // Keeps the string bytes that exist, clipped between 0 and the end of the file, and
            // skips the absent checksum.
            n = std::max(0L, std::min(n, static_cast<long>(size) - static_cast<long>(data_at)));
            file.data.assign(bytes.begin() + static_cast<long>(data_at),
                             bytes.begin() + static_cast<long>(data_at) + n);
            return std::move(in.reading);
        }
        in.fault(end, "after the checksum", std::to_string(size - end) + " more bytes", "the end of the file");
    } else {
        // Words that disagree, give a negative size or already match the file leave n as the
        // file's size, and each word is checked against it; matching words yield no fault.
        if (in_file < 0) {
            in.has(data_at, CHECKSUM_SIZE, "checksum");
            return std::move(in.reading);
        }
        const std::string count = std::to_string(n);
        in.length(DATA_SECTION_LENGTH_AT, "data-section length", n + overhead,
                  "the bytes from byte 55 up to the checksum");
        in.length(DATA_LENGTH_AT, "variable data length", n + 2,
                  "the " + count + " string bytes and their length word");
        in.length(repeat_at, "variable data length (repeated)", n + 2,
                  "the " + count + " string bytes and their length word");
        in.length(string_length_at, "string length", n, "the string bytes before the checksum");
    }
    file.data.assign(bytes.begin() + static_cast<long>(data_at), bytes.begin() + static_cast<long>(data_at) + n);
    const std::size_t checksum_at = data_at + static_cast<std::size_t>(n);
    // Sums from CHECKSUM_START to the byte before the checksum, the same range the encoder sums.
    const std::uint16_t sum = string_var_checksum(bytes.subspan(CHECKSUM_START, checksum_at - CHECKSUM_START));
    const std::uint16_t stored = word_at(bytes, checksum_at);
    if (stored != sum)
        in.fault(checksum_at, "checksum", hex_word(stored),
                 hex_word(sum) + " (the sum of bytes 55 to " + std::to_string(checksum_at - 1) + ")");
    return std::move(in.reading);
}

}  // namespace

StringVarReading decode_string_var_file(std::span<const std::uint8_t> bytes)
{
    // stable_sort keeps faults at one offset in the order they were found.
    StringVarReading reading = read_fields(bytes);
    // In the order of the file, as a reader meets them.
    std::stable_sort(reading.faults.begin(), reading.faults.end(),
                     [](const StringVarFault& a, const StringVarFault& b) { return a.offset < b.offset; });
    return reading;
}
