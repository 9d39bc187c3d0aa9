// info_command.h -- `skyvane-level info`: what is in a level, as plain text
// for people or JSON for scripts.
#pragma once

#include <string>
#include <vector>

#include "level/level_format.h"

// A stage's time counts in steps of TIME_STEP_SECONDS (level.h), as the panel shows it.
// The empty cell: open sky.
inline constexpr TileCode SKY = 0;

// One level file, read and decoded; error says why not ("cannot read: no
// such file", "stage 2 width 200, not 16-128 (byte 177)"). project views
// bytes: move a LevelFile, never copy it.
struct LevelFile {
    std::string path;
    Bytes bytes;  // project views these
    std::optional<ProjectFile> project;
    std::string error;
};

LevelFile read_level_file(const std::string& path);

// Cells of a stage that are not sky, within its width.
int non_sky_cells(const StageRecord& stage);

// The levels one after another: the file's name, then its title, author and
// stage count, and one line per stage. Text outside printable ASCII shows as
// \xNN. Files that could not be read are left out (their errors go elsewhere).
std::string info_text(const std::vector<LevelFile>& files);

// The same as one JSON array, an object per file; a file that could not be
// read has "error" in place of the level. Bytes of the title and author
// outside ASCII are taken as Latin-1.
std::string info_json(const std::vector<LevelFile>& files);
