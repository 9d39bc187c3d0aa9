// safe_file.h -- writing a file so that a failure never leaves part of it,
// and reading a whole file at once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What a file operation came to: ok, or why not in a few plain words.
struct FileResult {
    bool ok = true;
    std::string why;
};

// The temporary file a write goes through, beside its target.
constexpr const char* REPLACEMENT_SUFFIX = ".new";

// Writes bytes to path: first to path + REPLACEMENT_SUFFIX, checking every
// write and the close, then renamed over path. A file that exists but could
// not be opened for writing in place (read-only, a folder) is not replaced
// behind the user's back either. On failure why is the system's error text
// ("No space left on device"), the temporary file is gone and whatever path
// held before is untouched.
FileResult write_file_safely(const std::string& path, std::span<const std::uint8_t> bytes);

// Reads the whole of path into bytes with one read. why on failure:
// "no such file", "is a folder", or the system's error text.
FileResult read_whole_file(const std::string& path, std::vector<std::uint8_t>& bytes);
