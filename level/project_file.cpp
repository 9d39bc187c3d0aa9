// project_file.cpp -- NAME.OBJ and the build files of a save; NAME.OBJ on load.
#include "level/project_file.h"

#include <algorithm>
#include <string>

#include "level/build_files.h"

namespace {

bool is_name_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

bool is_safe_level_name(std::string_view name) {
    return !name.empty() && name.size() <= MAX_LEVEL_NAME && std::all_of(name.begin(), name.end(), is_name_character);
}

FileResult save_level_as(const Level& level, std::string_view name) {
    if (!is_safe_level_name(name)) return FileResult{false, NAME_RULE};
    const std::string path = std::string(name) + PROJECT_EXTENSION;
    FileResult result = write_file_safely(path, encode_project(level));
    if (!result.ok) return FileResult{false, path + ": " + result.why};
    result = write_build_inputs(level, name);
    if (!result.ok) return result;
    return write_build_batch(name);
}

FileResult load_level_from(std::string_view name, Level& level) {
    if (!is_safe_level_name(name)) return FileResult{false, NAME_RULE};
    Bytes bytes;
    FileResult result = read_whole_file(std::string(name) + PROJECT_EXTENSION, bytes);
    if (!result.ok) return result;
    const DecodedProject decoded = decode_project(bytes);
    if (!decoded.project) return FileResult{false, decoded.error.reason};
    apply_project(*decoded.project, level);
    return result;
}
