// project_file.cpp -- NAME.OBJ: the whole level, saved by F2 and loaded by F3.
#include "editor/files/project_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "editor/files/build_files.h"
#include "editor/level.h"
#include "editor/screen.h"

namespace {

// What a project file holds, read in full before anything of the level changes.
struct LoadedStage {
    // Already checked to lie between DEFAULT_STAGE_WIDTH and GRID_COLUMNS by read_project().
    std::uint8_t width;
    // One byte: the low 6 bits hold the time and the top 2 bits the task.
    std::uint8_t time_and_task;
    // Indexed by column, then row; only the first width columns are filled.
    std::array<std::array<TileCode, GRID_ROWS>, GRID_COLUMNS> columns;
};

struct LoadedLevel {
    int stage_count;
    std::string title;
    std::string author;
    std::vector<LoadedStage> stages;
};

// The name goes straight to save_level_as() or load_level_from(), and both refuse an empty one.
std::string ask_name() {
    return prompt_text(0, 190, 13, 8);
}

// Only the low byte is written, so 300 comes out as 44.
void put_byte(std::FILE* file, int value) {
    std::fputc(static_cast<std::uint8_t>(value), file);
}

// An unset text is written as an empty one.
void put_text(std::FILE* file, const std::optional<std::string>& text) {
    if (text) std::fwrite(text->data(), 1, text->size(), file);
    put_byte(file, 0);
}

// Up to TEXT_AREA bytes, the terminator among them; nullopt when there is none.
std::optional<std::string> read_text(std::FILE* file) {
    std::string text;
    // A title of 99 characters plus its terminator fits; 100 bytes with no zero among them, or the
    // end of the file, give nullopt.
    for (int i = 0; i < TEXT_AREA; ++i) {
        int c = std::fgetc(file);
        if (c == EOF) return std::nullopt;
        if (c == 0) return text;
        text.push_back(static_cast<char>(c));
    }
    return std::nullopt;
}

bool read_bytes(std::FILE* file, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        int c = std::fgetc(file);
        if (c == EOF) return false;
        out[i] = static_cast<std::uint8_t>(c);
    }
    return true;
}

// Reads in the order write_level_head() and write_stage_record() write: the count, the title, the
// author, the reserved record, then for each stage a two-byte head and width columns of GRID_ROWS
// bytes.
std::optional<LoadedLevel> read_project(std::FILE* file) {
    LoadedLevel loaded;
    std::uint8_t count = 0;
    // A count of 0 or one above MAX_STAGES is not a project file.
    if (!read_bytes(file, &count, 1) || count < 1 || count > MAX_STAGES) return std::nullopt;
    loaded.stage_count = count;

    auto title = read_text(file);
    if (!title) return std::nullopt;
    auto author = read_text(file);
    if (!author) return std::nullopt;
    loaded.title = std::move(*title);
    loaded.author = std::move(*author);

    // The reserved bytes must be there, but what they hold is not checked.
    std::uint8_t reserved[sizeof RESERVED_RECORD];
    if (!read_bytes(file, reserved, sizeof reserved)) return std::nullopt;

    loaded.stages.resize(count);
    for (LoadedStage& stage : loaded.stages) {
        std::uint8_t head[2];
        if (!read_bytes(file, head, 2)) return std::nullopt;
        // The width is checked before any column is read, so the columns array is never indexed
        // past GRID_COLUMNS.
        if (head[0] < DEFAULT_STAGE_WIDTH || head[0] > GRID_COLUMNS) return std::nullopt;
        stage.width = head[0];
        stage.time_and_task = head[1];
        for (int column = 0; column < stage.width; ++column) {
            if (!read_bytes(file, stage.columns[column].data(), GRID_ROWS)) return std::nullopt;
        }
    }
    return loaded;
}

// Runs only after read_project() has read the whole file, so a broken file leaves the level
// untouched.
void apply_loaded(const LoadedLevel& loaded) {
    level.stage_count = static_cast<std::int16_t>(loaded.stage_count);
    level.title = loaded.title;
    level.author = loaded.author;
    // Stage records past the loaded count keep what they held.
    for (int s = 0; s < loaded.stage_count; ++s) {
        const LoadedStage& from = loaded.stages[s];
        Stage& stage = level.stages[s];
        stage.width = from.width;
        // For example, the byte 0xC5 gives time 5 and task 3.
        stage.time = static_cast<std::int16_t>(from.time_and_task & 0x3F);
        stage.task = static_cast<std::int16_t>(from.time_and_task >> 6);
        // Columns beyond the width keep what the grid held before.
        std::copy_n(from.columns.begin(), from.width, level.grid[s].begin());
    }
    editor_state.current_stage = 0;
}

// "CASTLE.OBJ" is written first as "CASTLE.OBJ.new".
std::string temp_path_for(const std::string& path) {
    return path + ".new";
}

}  // namespace

// Any character outside these ranges refuses the name: "CASTLE-2" passes, while "my level" and
// "a.b" do not.
bool is_safe_level_name(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

void write_level_head(std::FILE* file) {
    put_byte(file, level.stage_count);
    put_text(file, level.title);
    put_text(file, level.author);
    std::fwrite(RESERVED_RECORD, 1, sizeof RESERVED_RECORD, file);
}

void write_stage_record(std::FILE* file, int stage) {
    const Stage& s = level.stages[stage];
    put_byte(file, s.width);
    // Low 6 bits the time, top 2 bits the task.
    put_byte(file, (s.time + 64 * s.task) & 0xFF);
    const int columns = std::min<int>(s.width, GRID_COLUMNS);
    for (int column = 0; column < columns; ++column) {
        std::fwrite(level.grid[stage][column].data(), 1, GRID_ROWS, file);
    }
}

int close_checked(std::FILE* file) {
    // The ferror() test comes first so that an earlier failed write counts even if the flush and
    // the close succeed; fflush and fclose sit left of && and so always run.
    bool ok = std::ferror(file) == 0;
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : -1;
}

std::FILE* open_replacement(const std::string& path) {
    // A file that could not be overwritten in place (read-only, a directory)
    // is not replaced behind the user's back either.
    std::error_code error;
    // An existing file is opened for update only to test that it can be written, then closed with
    // nothing written; if the existence check itself fails, it counts as absent.
    if (std::filesystem::exists(path, error)) {
        std::FILE* existing = std::fopen(path.c_str(), "r+b");
        if (!existing) return nullptr;
        std::fclose(existing);
    }
    // Every write goes to the ".new" file, and path stays as it was until commit_replacement().
    return std::fopen(temp_path_for(path).c_str(), "wb");
}

int commit_replacement(std::FILE* file, const std::string& path) {
    const std::string temp = temp_path_for(path);
    std::error_code error;
    // The rename happens only after a clean close; a failed close or a failed rename removes the
    // temporary file.
    if (close_checked(file) == 0) {
        std::filesystem::rename(temp, path, error);
        if (!error) return 0;
    }
    std::filesystem::remove(temp, error);
    return -1;
}

// Writes NAME.OBJ, then the build inputs, then MKLVL.BAT; a failure in the build files returns -1
// with NAME.OBJ already replaced, and the cursors are reset only when all three succeed.
int save_level_as(std::string_view name) {
    if (!is_safe_level_name(name)) return -1;
    const std::string base(name);
    const std::string path = base + ".OBJ";

    std::FILE* file = open_replacement(path);
    if (!file) return -1;
    write_level_head(file);
    for (int s = 0; s < level.stage_count; ++s) write_stage_record(file, s);
    if (commit_replacement(file, path) != 0) return -1;

    if (write_build_inputs(base.c_str()) != 0) return -1;
    if (write_build_batch(base.c_str()) != 0) return -1;

    editor_state.current_stage = 0;
    editor_state.cursor_column = 0;
    editor_state.scroll_column = 0;
    return 0;
}

int load_level_from(std::string_view name) {
    if (name.empty()) return -1;
    const std::string path = std::string(name) + ".OBJ";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    std::optional<LoadedLevel> loaded = read_project(file);
    // A read error (a directory of that name, a failing disk) is no sound file either.
    const bool read_failed = std::ferror(file) != 0;
    std::fclose(file);
    if (!loaded || read_failed) return -1;
    apply_loaded(*loaded);
    return 0;
}

int save_level() {
    return save_level_as(ask_name());
}

int load_level() {
    return load_level_from(ask_name());
}
