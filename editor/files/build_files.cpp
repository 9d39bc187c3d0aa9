// build_files.cpp -- what MKLVL.BAT needs: NAME.TMP, NAME.000 upward, and itself.
#include "editor/files/build_files.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "editor/files/project_file.h"
#include "editor/level.h"

namespace {

// A file that could not be written completely is removed, so that an old
// MKLVL.BAT never builds from half a stage.
int finish_build_file(std::FILE* file, const char* path) {
    if (close_checked(file) == 0) return 0;
    std::error_code error;
    std::filesystem::remove(path, error);
    return -1;
}

}  // namespace

int write_build_inputs(const char* name) {
    std::string path = std::string(name) + ".TMP";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return -1;
    std::fwrite(BUILD_HEADER_PREFIX, 1, sizeof BUILD_HEADER_PREFIX, file);
    write_level_head(file);
    if (finish_build_file(file, path.c_str()) != 0) return -1;

    for (int s = 0; s < level.stage_count; ++s) {
        char extension[16];
        std::snprintf(extension, sizeof extension, ".0%02d", s);
        path = std::string(name) + extension;
        file = std::fopen(path.c_str(), "wb");
        if (!file) return -1;
        write_stage_record(file, s);
        if (finish_build_file(file, path.c_str()) != 0) return -1;
    }
    return 0;
}

int write_build_batch(const char* name) {
    const std::string path = "MKLVL.BAT";
    std::FILE* file = open_replacement(path);
    if (!file) return -1;
    // Binary mode with explicit CR LF: the batch is for DOS whatever system writes it.
    std::fprintf(file, "KZ.EXE %s.KZ %s.0??\r\n", name, name);
    std::fprintf(file, "COPY /B %s.TMP+%s.KZ /B %s.BIN\r\n", name, name, name);
    std::fprintf(file, "VARPACK %s.BIN 86 Skyvane level file\r\n", name);
    std::fprintf(file, "DEL %s.0??\r\n", name);
    std::fprintf(file, "DEL %s.TMP\r\n", name);
    std::fprintf(file, "DEL %s.BIN\r\n", name);
    std::fprintf(file, "DEL %s.KZ\r\n", name);
    return commit_replacement(file, path);
}
