// file_bytes.h -- a whole file read into memory, or why it could not be.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct FileBytes {
    bool ok;
    std::vector<std::uint8_t> bytes;
    std::string error;   // strerror's words when not ok
};

FileBytes read_file_bytes(const std::filesystem::path& path);
