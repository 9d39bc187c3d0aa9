// check_command.h -- `skyvane-level check`: project files and TI-85/TI-86
// string variable files, told apart by their content, read as the editor's
// loader and the calculators' link software read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One thing wrong with a file, as one line "FILE: byte OFFSET, WHAT: found
// FOUND, expected EXPECTED".
struct FileFault {
    std::size_t offset;
    std::string what;
    std::string found;
    std::string expected;
};

// Every fault of the file's bytes; none for a sound file.
std::vector<FileFault> check_bytes(std::span<const std::uint8_t> bytes);

// The lines for one file: one per fault, or one saying it cannot be read.
std::vector<std::string> check_file(const std::string& path);
