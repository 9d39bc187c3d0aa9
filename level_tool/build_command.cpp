#include "level_tool/build_command.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <variant>
#include <system_error>
#include <vector>

#include "editor/files/build_files.h"
#include "editor/files/project_file.h"
#include "editor/level.h"
#include "level_tool/compressor.h"
#include "level_tool/file_bytes.h"
#include "varpack/string_var_file.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view PROJECT_EXTENSION = ".OBJ";
constexpr std::size_t STAGE_COUNT_AT = sizeof BUILD_HEADER_PREFIX;   // in NAME.TMP
// A stage record: width, time and task, then 8 codes a column.
constexpr std::size_t STAGE_RECORD_HEAD = 2;

// Why a build stopped; the line says it all.
struct Failure {
    std::string why;
};

std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

std::optional<Bytes> read_whole(const fs::path& path) {
    FileBytes file = read_file_bytes(path);
    if (!file.ok) return std::nullopt;
    return std::move(file.bytes);
}

bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<long>(end.size()), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
}

// The stage file of index s: "%s.0%02d", as the editor names it.
std::string stage_file_name(const std::string& name, int s) {
    char extension[8];
    std::snprintf(extension, sizeof extension, ".0%02d", s);
    return name + extension;
}

// The names the batch file's "DEL NAME.0??" takes: NAME.0 and up to two
// characters more. Case counts, as it does for every file on this system.
bool is_stage_pattern_match(const std::string& name, const std::string& file) {
    const std::string start = name + ".0";
    return file.size() >= start.size() && file.size() <= start.size() + 2 && file.compare(0, start.size(), start) == 0;
}

// A folder that is removed, with all in it, when the build is over.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "skyvane-level-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The level's folder and name from what was typed: "levels/CASTLE.OBJ"
// gives levels and CASTLE.
std::variant<std::pair<fs::path, std::string>, Failure> split_level_name(std::string_view typed) {
    std::string text(typed);
    if (ends_with_ignoring_case(text, PROJECT_EXTENSION)) text.resize(text.size() - PROJECT_EXTENSION.size());
    const fs::path path(text);
    const std::string name = path.filename().string();
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!is_safe_level_name(name))
        return Failure{"not a level name: " + in_quotes(name) + " (letters, digits, '_' and '-', as the editor saves)"};
    if (const auto why = variable_name_fault(name))
        return Failure{"not a level name: " + in_quotes(name) + " cannot name a calculator variable, which needs " + *why};
    return std::pair{folder, name};
}

// NAME.TMP: the two prefix bytes, then the level head, whose first byte is
// the stage count.
std::variant<Bytes, Failure> read_build_header(const fs::path& path) {
    const std::string file = path.filename().string();
    if (!fs::is_regular_file(path)) return Failure{"missing build input " + file + " (save the level with F2 first)"};
    std::optional<Bytes> bytes = read_whole(path);
    if (!bytes) return Failure{"cannot read " + file};
    if (bytes->size() <= STAGE_COUNT_AT || !std::equal(std::begin(BUILD_HEADER_PREFIX), std::end(BUILD_HEADER_PREFIX),
                                                       bytes->begin()))
        return Failure{file + " is not a build header: it does not start with 04 00 and a stage count"};
    const int count = (*bytes)[STAGE_COUNT_AT];
    if (count < 1 || count > MAX_STAGES)
        return Failure{file + " is not a build header: its stage count is " + std::to_string(count) +
                       ", a level has 1 to " + std::to_string(MAX_STAGES)};
    return std::move(*bytes);
}

// The stage files NAME.TMP counts, each a whole stage record, copied into
// the scratch folder.
std::optional<Failure> copy_stage_files(const fs::path& folder, const std::string& name, int count,
                                        const fs::path& scratch) {
    for (int s = 0; s < count; ++s) {
        const std::string file = stage_file_name(name, s);
        const fs::path path = folder / file;
        if (!fs::is_regular_file(path))
            return Failure{"missing build input " + file + " (" + name + ".TMP counts " + std::to_string(count) +
                           " stages)"};
        const std::optional<Bytes> record = read_whole(path);
        if (!record) return Failure{"cannot read " + file};
        if (record->size() < STAGE_RECORD_HEAD ||
            record->size() != STAGE_RECORD_HEAD + static_cast<std::size_t>(GRID_ROWS) * (*record)[0])
            return Failure{file + " is not a stage record: " + std::to_string(record->size()) +
                           " bytes, where its width gives " +
                           (record->empty() ? std::string("at least 2")
                                            : std::to_string(STAGE_RECORD_HEAD + GRID_ROWS * (*record)[0]))};
        std::error_code error;
        fs::copy_file(path, scratch / file, error);
        if (error) return Failure{"cannot copy " + file + " for the compressor: " + error.message()};
    }
    return std::nullopt;
}

std::variant<Bytes, Failure> compress(const std::string& compressor, const std::string& name, const fs::path& scratch) {
    const std::string output = name + ".KZ";
    const std::string pattern = name + ".0??";
    if (const auto why = run_program(compressor, {output, pattern}, scratch))
        return Failure{"the compressor " + in_quotes(compressor) + " " + *why};
    const fs::path path = scratch / output;
    if (!fs::is_regular_file(path)) return Failure{"the compressor " + in_quotes(compressor) + " left no " + output};
    std::optional<Bytes> bytes = read_whole(path);
    if (!bytes) return Failure{"cannot read the compressor's " + output};
    if (bytes->empty()) return Failure{"the compressor " + in_quotes(compressor) + " left " + output + " empty"};
    return std::move(*bytes);
}

std::optional<Failure> write_replacing(const fs::path& path, const Bytes& bytes) {
    std::FILE* file = open_replacement(path.string());
    if (!file) return Failure{"cannot write " + path.filename().string()};
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    if (commit_replacement(file, path.string()) != 0) return Failure{"cannot write " + path.filename().string()};
    return std::nullopt;
}

// What the batch file's DEL lines remove, NAME.86s and NAME.OBJ never.
std::vector<fs::path> intermediate_files(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (is_stage_pattern_match(name, file) || file == name + ".TMP" || file == name + ".BIN" ||
            file == name + ".KZ")
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

LevelBuild build_level(std::string_view typed, const std::string& compressor) {
    const auto fail = [&](const Failure& failure) { return LevelBuild{false, std::string(typed) + ": " + failure.why}; };

    const auto split = split_level_name(typed);
    if (const auto* failure = std::get_if<Failure>(&split)) return fail(*failure);
    const auto& [folder, name] = std::get<0>(split);

    const auto header = read_build_header(folder / (name + ".TMP"));
    if (const auto* failure = std::get_if<Failure>(&header)) return fail(*failure);
    const Bytes& head = std::get<Bytes>(header);

    const ScratchFolder scratch;
    if (scratch.path().empty()) return fail(Failure{"cannot make a scratch folder for the compressor"});
    if (const auto failure = copy_stage_files(folder, name, head[STAGE_COUNT_AT], scratch.path())) return fail(*failure);

    const auto compressed = compress(compressor, name, scratch.path());
    if (const auto* failure = std::get_if<Failure>(&compressed)) return fail(*failure);

    // COPY /B NAME.TMP+NAME.KZ /B NAME.BIN, then VARPACK NAME.BIN 86 Skyvane level file.
    StringVarFile file;
    file.type = LEVEL_FILE_TYPE;
    file.comment = make_comment(description_of(LEVEL_FILE_WORDS));
    file.name = variable_name_of(name + ".BIN");
    file.data = head;
    const Bytes& packed = std::get<Bytes>(compressed);
    file.data.insert(file.data.end(), packed.begin(), packed.end());
    const std::size_t most = max_string_bytes(file.name.size());
    if (file.data.size() > most)
        return fail(Failure{name + ".TMP and the compressed stages come to " + std::to_string(file.data.size()) +
                            " bytes; a string named " + in_quotes(file.name) + " holds at most " + std::to_string(most)});

    const std::string output = name + std::string(extension_of(file.type));
    const Bytes bytes = encode_string_var_file(file);
    if (const auto failure = write_replacing(folder / output, bytes)) return fail(*failure);

    std::string made = (folder / output).lexically_normal().string() + ": " + std::to_string(head[STAGE_COUNT_AT]) +
                       (head[STAGE_COUNT_AT] == 1 ? " stage, " : " stages, ") + std::to_string(bytes.size()) + " bytes";
    for (const fs::path& doomed : intermediate_files(folder, name)) {
        std::error_code error;
        fs::remove(doomed, error);
        if (error)
            return LevelBuild{false, made + ", but " + doomed.filename().string() + " could not be removed: " +
                                         error.message()};
    }
    return LevelBuild{true, made};
}
