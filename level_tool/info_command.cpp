/*
 * Reads level files into records that keep both the raw bytes and the decoded project, and turns a
 * list of those records into a report for people or a JSON array for scripts. read_level_file
 * reads the whole file first and decodes it only when that worked. Either way it fills in the
 * error line that the callers print. info_text skips records without a project, while info_json
 * reports each of them with its error. Both formats derive each stage's seconds as time steps
 * times TIME_STEP_SECONDS, and count the cells that are not SKY.
 */
#include "level_tool/info_command.h"

#include <algorithm>
#include <cstdio>

#include "level/safe_file.h"

namespace {

// Keeps every byte from 0x20 to 0x7E as it is and writes any other byte as \x with two upper-case
// hex digits. For example, a tab becomes "\x09" and byte 0xE9 becomes "\xE9". Eight chars hold the
// five that snprintf writes, its terminator included.
std::string shown(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            out += escaped;
        }
    }
    return out;
}

std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", b);
            out += escaped;
        }
    }
    return out + "\"";
}

}  // namespace

// The record starts with no project and an empty error, so every early return leaves exactly one
// of the two filled.
LevelFile read_level_file(const std::string& path)
{
    LevelFile file{path, {}, std::nullopt, ""};
    const Result<void> read = read_whole_file(path, file.bytes);
    if (!read) {
        file.error = "cannot read: " + read.why();
        return file;
    }
    // decode_project is given the record's own bytes, which the project views. That is why the
    // record is returned by value and not copied afterwards.
    const DecodedProject decoded = decode_project(file.bytes);
    file.project = decoded.project;
    if (!decoded.project)
        file.error = decoded.error.reason + " (byte " + std::to_string(decoded.error.offset) + ")";
    return file;
}

// Counts every entry of stage.tiles whose code is not SKY (0).
int non_sky_cells(const StageRecord& stage)
{
    return static_cast<int>(std::count_if(stage.tiles.begin(), stage.tiles.end(), [](TileCode c) { return c != SKY; }));
}

// A newline goes before each level except the first one printed, so that skipped files leave no
// extra blank lines. Stages are numbered from 1, as the editor's panel counts them.
std::string info_text(const std::vector<LevelFile>& files)
{
    std::string out;
    for (const LevelFile& file : files) {
        if (!file.project)
            continue;
        const ProjectFile& level = *file.project;
        if (!out.empty())
            out += '\n';
        out += file.path + "\n";
        out += "  title:  " + shown(level.title) + "\n";
        out += "  author: " + shown(level.author) + "\n";
        out += "  stages: " + std::to_string(level.stage_count) + "\n";
        for (int s = 0; s < level.stage_count; ++s) {
            const StageRecord& stage = level.stages[s];
            out += "  stage " + std::to_string(s + 1) + ": width " + std::to_string(stage.width) + ", time " +
                   std::to_string(stage.time() * TIME_STEP_SECONDS) + " s, task " + task_name(stage.task()) + ", " +
                   std::to_string(non_sky_cells(stage)) + " cells not sky\n";
        }
    }
    return out;
}

// out.size() == 1 holds only while nothing but "[" has been written, so only the first object gets
// a bare newline and every later one gets a ",\n". An empty list gives "[]\n", and a level with no
// stages gives "\"stages\": [\n  ]".
std::string info_json(const std::vector<LevelFile>& files)
{
    std::string out = "[";
    for (const LevelFile& file : files) {
        out += out.size() == 1 ? "\n" : ",\n";
        out += "  {\"file\": " + json_string(file.path);
        if (!file.project) {
            out += ", \"error\": " + json_string(file.error) + "}";
            continue;
        }
        const ProjectFile& level = *file.project;
        out += ", \"title\": " + json_string(level.title) + ", \"author\": " + json_string(level.author) +
               ", \"stage_count\": " + std::to_string(level.stage_count) + ", \"stages\": [";
        for (int s = 0; s < level.stage_count; ++s) {
            const StageRecord& stage = level.stages[s];
            out += std::string(s == 0 ? "\n" : ",\n") + "    {\"stage\": " + std::to_string(s + 1) +
                   ", \"width\": " + std::to_string(stage.width) +
                   ", \"time_seconds\": " + std::to_string(stage.time() * TIME_STEP_SECONDS) +
                   ", \"task\": " + std::to_string(stage.task()) +
                   ", \"task_name\": " + json_string(task_name(stage.task())) +
                   ", \"non_sky_cells\": " + std::to_string(non_sky_cells(stage)) + "}";
        }
        out += "\n  ]}";
    }
    return out + (files.empty() ? "]\n" : "\n]\n");
}
