// project_file.h -- saving and loading the whole level (F2 and F3).
#pragma once

#include <cstdio>

// Asks for a name and writes NAME.OBJ, then the build inputs and MKLVL.BAT.
// 0 on success, -1 when the name is refused or a file cannot be written.
int save_level();

// Asks for a name and reads NAME.OBJ into the level. 0, or -1 with nothing
// changed when the file cannot be opened or is not a sound project file.
int load_level();

// The level's head (stage count, title, author, the reserved record) and one
// stage's record, as both the project file and the build inputs hold them.
void write_level_head(std::FILE* file);
void write_stage_record(std::FILE* file, int stage);
