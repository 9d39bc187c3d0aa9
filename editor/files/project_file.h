// project_file.h -- saving and loading the whole level (F2 and F3).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Eleven bytes every level head ends with; written as they are, skipped on load.
constexpr std::uint8_t RESERVED_RECORD[11] = {0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D,
                                              0x2D, 0x2D, 0x00, 0x00, 0x00};

// Room the loader gives the title and the author, terminator included.
constexpr int TEXT_AREA = 100;

// Asks for a name and writes NAME.OBJ, then the build inputs and MKLVL.BAT.
// 0 on success, -1 when the name is refused or a file cannot be written.
int save_level();

// Asks for a name and reads NAME.OBJ into the level. 0, or -1 with nothing
// changed when the file cannot be opened or is not a sound project file.
int load_level();

// What F2 and F3 do once the name is typed; the tests call them directly.
int save_level_as(std::string_view name);
int load_level_from(std::string_view name);

// Names that go into MKLVL.BAT unquoted: letters, digits, '_' and '-' only.
bool is_safe_level_name(std::string_view name);

// The level's head (stage count, title, author, the reserved record) and one
// stage's record, as both the project file and the build inputs hold them.
void write_level_head(std::FILE* file);
void write_stage_record(std::FILE* file, int stage);

// Writing a file so that a failure never leaves a partial one behind, shared
// with the build files: open_replacement() creates "<path>.new" ("wb"),
// commit_replacement() checks every write and the close, then renames it over
// path; on any failure the temporary file is removed and -1 returned.
std::FILE* open_replacement(const std::string& path);
int commit_replacement(std::FILE* file, const std::string& path);

// Flushes and closes, reporting any write or close error as -1; the file is
// closed either way.
int close_checked(std::FILE* file);
