#include "varpack/string_var_file.h"

#include <algorithm>
#include <numeric>

namespace {

void write_byte(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void write_word(std::vector<std::uint8_t>& out, std::uint16_t value) {
    write_byte(out, value);
    write_byte(out, static_cast<std::uint16_t>(value >> 8));
}

// Lengths are 16-bit words in the file; callers keep them in range.
std::uint16_t word(std::size_t value) { return static_cast<std::uint16_t>(value); }

}  // namespace

const std::array<std::uint8_t, SIGNATURE_SIZE>& signature_of(int type) {
    return SIGNATURE_TABLE[type == 86 ? 1 : 0];
}

std::string_view extension_of(int type) { return type == 86 ? ".86s" : ".85s"; }

std::array<std::uint8_t, COMMENT_SIZE> make_comment(std::string_view description) {
    std::array<std::uint8_t, COMMENT_SIZE> comment{};
    std::copy_n(description.begin(), std::min(description.size(), COMMENT_SIZE), comment.begin());
    return comment;
}

std::size_t max_string_bytes(std::size_t name_length) {
    return name_length + 10 >= MAX_LENGTH_WORD ? 0 : MAX_LENGTH_WORD - 10 - name_length;
}

std::uint16_t string_var_checksum(std::span<const std::uint8_t> bytes) {
    // Summed wide and cut once: the same as wrapping at every step.
    unsigned long sum = std::accumulate(bytes.begin(), bytes.end(), 0UL);
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

std::vector<std::uint8_t> encode_string_var_file(const StringVarFile& file) {
    const std::size_t n = file.data.size();
    const std::size_t k = file.name.size();
    std::vector<std::uint8_t> out;
    out.reserve(FILE_OVERHEAD + k + n);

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

    write_word(out, string_var_checksum(std::span(out).subspan(CHECKSUM_START)));
    return out;
}
