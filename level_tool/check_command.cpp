/*
 * Tells what kind of file it is from the opening bytes, and turns what the matching decoder
 * rejects into fault records and then into printed lines. check_bytes chooses the string variable
 * decoder or the project decoder. check_file reads the file first and puts the path in front of
 * each fault.
 */
#include "level_tool/check_command.h"

#include "level/level_format.h"
#include "level/safe_file.h"
#include "varpack/string_var_file.h"

std::vector<FileFault> check_bytes(std::span<const std::uint8_t> bytes)
{
    std::vector<FileFault> faults;
    // A string variable file can report several faults, but the project branch gives at most one:
    // the single error that stopped the decode.
    if (starts_like_string_var_file(bytes)) {
        for (StringVarFault& f : decode_string_var_file(bytes).faults)
            faults.push_back({f.offset, std::move(f.what), std::move(f.found), std::move(f.expected)});
    } else if (const DecodedProject decoded = decode_project(bytes); !decoded.project) {
        const DecodeError& e = decoded.error;
        faults.push_back({e.offset, e.reason, e.found, e.expected});
    }
    return faults;
}

std::vector<std::string> check_file(const std::string& path)
{
    Bytes bytes;
    const Result<void> read = read_whole_file(path, bytes);
    if (!read)
        return {path + ": cannot read: " + read.why()};
    std::vector<std::string> lines;
    for (const FileFault& f : check_bytes(bytes))
        lines.push_back(path + ": byte " + std::to_string(f.offset) + ", " + f.what + ": found " + f.found +
                        ", expected " + f.expected);
    return lines;
}
