// project_file.cpp -- NAME.OBJ and the build files of a save; NAME.OBJ on load.
#include "level/project_file.h"

#include <algorithm>
#include <string>

#include "level/build_files.h"

namespace {

// Letters and digits are tested by explicit ASCII ranges, so a path separator, a dot or a space is
// refused whatever the locale.
bool is_name_character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

bool is_safe_level_name(std::string_view name)
{
    // An empty name and a name longer than MAX_LEVEL_NAME both fail, so "L-1" passes and "A.B"
    // fails on its dot.
    return !name.empty() && name.size() <= MAX_LEVEL_NAME && std::all_of(name.begin(), name.end(), is_name_character);
}

Result<void> save_level_as(const Level& level, std::string_view name)
{
    if (!is_safe_level_name(name))
        return Error{ErrorCode::BadName, NAME_RULE};
    // Name "L" gives "L.OBJ".
    const std::string path = std::string(name) + PROJECT_EXTENSION;
    // NAME.OBJ is written first: if it fails, no build file is touched, and the path goes in front
    // of the error text while its code is kept.
    if (Result<void> written = write_file_safely(path, encode_project(level)); !written)
        return with_prefix(path + ": ", written.error());
    if (Result<void> written = write_build_inputs(level, name); !written)
        return written;
    return write_build_batch(name);
}

Result<void> load_level_from(std::string_view name, Level& level)
{
    if (!is_safe_level_name(name))
        return Error{ErrorCode::BadName, NAME_RULE};
    Bytes bytes;
    // The read error goes up unchanged, so a caller can still tell NotFound from other failures.
    if (Result<void> read = read_whole_file(std::string(name) + PROJECT_EXTENSION, bytes); !read)
        return read;
    const DecodedProject decoded = decode_project(bytes);
    // Level is changed only after the decode has succeeded, so a bad file leaves it as it was.
    if (!decoded.project)
        return Error{ErrorCode::BadData, decoded.error.reason};
    apply_project(*decoded.project, level);
    return {};
}
