#include "level_tool/check_command.h"

#include "level_tool/file_bytes.h"
#include "varpack/string_var_file.h"

std::vector<FileFault> check_bytes(std::span<const std::uint8_t> bytes) {
    std::vector<FileFault> faults;
    if (starts_like_string_var_file(bytes)) {
        for (StringVarFault& f : decode_string_var_file(bytes).faults)
            faults.push_back({f.offset, std::move(f.what), std::move(f.found), std::move(f.expected)});
    } else {
        faults.push_back({0, "project file", "not checked yet", "a checker"});
    }
    return faults;
}

std::vector<std::string> check_file(const std::string& path) {
    const FileBytes file = read_file_bytes(path);
    if (!file.ok) return {path + ": cannot read: " + file.error};
    std::vector<std::string> lines;
    for (const FileFault& f : check_bytes(file.bytes))
        lines.push_back(path + ": byte " + std::to_string(f.offset) + ", " + f.what + ": found " + f.found +
                        ", expected " + f.expected);
    return lines;
}
