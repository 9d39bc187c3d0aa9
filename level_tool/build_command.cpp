#include "level_tool/build_command.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#include "level/build_files.h"
#include "level/level_format.h"
#include "level/project_file.h"
#include "level/safe_file.h"
#include "level_tool/compressor.h"
#include "varpack/string_var_file.h"

namespace fs = std::filesystem;

namespace {

// Why a build stopped; the line says it all.
struct Failure {
    std::string why;
    bool interrupted = false;
};

// The build inputs of a level, read and found sound together.
struct BuildInputs {
    Bytes header;                    // NAME.TMP
    std::vector<std::string> stage_files;
    std::vector<Bytes> stages;       // NAME.000 upward, as many as the header counts
};

std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<long>(end.size()), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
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
    if (ends_with_ignoring_case(text, PROJECT_EXTENSION)) text.resize(text.size() - std::string_view(PROJECT_EXTENSION).size());
    const fs::path path(text);
    const std::string name = path.filename().string();
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!is_safe_level_name(name)) return Failure{"not a level name: " + in_quotes(name) + " (" + NAME_RULE + ")"};
    return std::pair{folder, name};
}

std::optional<Failure> read_input(const fs::path& path, Bytes& bytes) {
    const FileResult read = read_whole_file(path.string(), bytes);
    if (read.ok) return std::nullopt;
    if (read.why == "no such file") return Failure{"missing build input " + path.filename().string() + " (save the level with F2 first)"};
    return Failure{"cannot read " + path.filename().string() + ": " + read.why};
}

// The level head of NAME.TMP must fill the file behind its prefix: read
// with as many empty stages behind it as it counts, its first stage must
// start where the file ends.
std::optional<Failure> check_header(const Bytes& head, const std::string& header_file) {
    const auto blank = std::make_unique<Level>();
    blank->stages[0].width = DEFAULT_STAGE_WIDTH;
    Bytes probe = head;
    for (int s = 0; s < std::min<int>(head[0], MAX_STAGES); ++s) write_stage_record(probe, *blank, 0);
    const DecodedProject decoded = decode_project(probe);
    if (!decoded.project && decoded.error.offset < head.size())
        return Failure{header_file + " is not sound: " + decoded.error.reason};
    if (!decoded.project || decoded.project->stages[0].offset != head.size())
        return Failure{header_file + " is not sound: its level head does not end where the file does"};
    return std::nullopt;
}

// NAME.TMP behind its prefix and the stage files one after the other are a
// project file. They are read as one stage by stage, the count cut to the
// stages so far, so that each fault is found in the file that holds it and
// each stage record must fill its file exactly.
std::optional<Failure> check_stages(const BuildInputs& inputs) {
    Bytes project(inputs.header.begin() + static_cast<long>(sizeof BUILD_HEADER_PREFIX), inputs.header.end());
    for (std::size_t s = 0; s < inputs.stages.size(); ++s) {
        const std::size_t start = project.size();
        project.insert(project.end(), inputs.stages[s].begin(), inputs.stages[s].end());
        project[0] = static_cast<std::uint8_t>(s + 1);
        const DecodedProject decoded = decode_project(project);
        if (!decoded.project) return Failure{inputs.stage_files[s] + " is not sound: " + decoded.error.reason};
        if (decoded.project->size != project.size())
            return Failure{inputs.stage_files[s] + " is not sound: " + std::to_string(inputs.stages[s].size()) +
                           " bytes, where its stage record has " + std::to_string(decoded.project->size - start)};
    }
    return std::nullopt;
}

std::variant<BuildInputs, Failure> read_inputs(const fs::path& folder, const std::string& name) {
    BuildInputs inputs;
    const std::string header_file = name + BUILD_HEADER_EXTENSION;
    if (auto failure = read_input(folder / header_file, inputs.header)) return *failure;
    const std::size_t prefix = sizeof BUILD_HEADER_PREFIX;
    if (inputs.header.size() <= prefix ||
        !std::equal(std::begin(BUILD_HEADER_PREFIX), std::end(BUILD_HEADER_PREFIX), inputs.header.begin()))
        return Failure{header_file + " is not a build header: it does not start with 04 00 and a stage count"};
    if (auto failure = check_header(Bytes(inputs.header.begin() + prefix, inputs.header.end()), header_file))
        return *failure;
    const int count = inputs.header[prefix];
    for (int s = 0; s < count; ++s) {
        inputs.stage_files.push_back(stage_file_name(name, s));
        inputs.stages.emplace_back();
        const fs::path path = folder / inputs.stage_files.back();
        if (auto failure = read_input(path, inputs.stages.back())) {
            if (!fs::exists(path))
                return Failure{"missing build input " + inputs.stage_files.back() + " (" + header_file + " counts " +
                               std::to_string(count) + " stages)"};
            return *failure;
        }
    }
    if (auto failure = check_stages(inputs)) return *failure;
    return inputs;
}

// Runs the compressor on copies of the stage files in a scratch folder.
std::variant<Bytes, Failure> compress(const std::string& compressor, const std::string& name,
                                      const BuildInputs& inputs) {
    const ScratchFolder scratch;
    if (scratch.path().empty()) return Failure{"cannot make a scratch folder for the compressor"};
    for (std::size_t s = 0; s < inputs.stages.size(); ++s) {
        const FileResult copied = write_file_safely((scratch.path() / inputs.stage_files[s]).string(), inputs.stages[s]);
        if (!copied.ok) return Failure{"cannot copy " + inputs.stage_files[s] + " for the compressor: " + copied.why};
    }
    const std::string output = name + ".KZ";
    const std::string pattern = name + ".0??";
    const ProgramRun run = run_program(compressor, {output, pattern}, scratch.path());
    if (run.failure) return Failure{"the compressor " + in_quotes(compressor) + " " + *run.failure, run.interrupted};
    Bytes packed;
    const FileResult read = read_whole_file((scratch.path() / output).string(), packed);
    if (!read.ok && read.why == "no such file") return Failure{"the compressor " + in_quotes(compressor) + " left no " + output};
    if (!read.ok) return Failure{"cannot read the compressor's " + output + ": " + read.why};
    if (packed.empty()) return Failure{"the compressor " + in_quotes(compressor) + " left " + output + " empty"};
    return packed;
}

// What the batch file's DEL lines remove; never NAME.86s or NAME.OBJ.
std::vector<fs::path> intermediate_files(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (is_stage_pattern_match(name, file) || file == name + BUILD_HEADER_EXTENSION || file == name + ".BIN" ||
            file == name + ".KZ")
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

LevelBuild build_level(std::string_view typed, const std::string& compressor) {
    const auto fail = [&](const Failure& failure) {
        return LevelBuild{false, std::string(typed) + ": " + failure.why, failure.interrupted};
    };

    const auto split = split_level_name(typed);
    if (const auto* failure = std::get_if<Failure>(&split)) return fail(*failure);
    const auto& [folder, name] = std::get<0>(split);

    const auto read = read_inputs(folder, name);
    if (const auto* failure = std::get_if<Failure>(&read)) return fail(*failure);
    const BuildInputs& inputs = std::get<BuildInputs>(read);

    const auto compressed = compress(compressor, name, inputs);
    if (const auto* failure = std::get_if<Failure>(&compressed)) return fail(*failure);

    // COPY /B NAME.TMP+NAME.KZ /B NAME.BIN, then VARPACK NAME.BIN 86 Skyvane level file.
    StringVarFile file;
    file.type = LEVEL_FILE_TYPE;
    file.comment = make_comment(description_of(LEVEL_FILE_WORDS));
    file.name = variable_name_of(name + ".BIN");
    file.data = inputs.header;
    const Bytes& packed = std::get<Bytes>(compressed);
    file.data.insert(file.data.end(), packed.begin(), packed.end());
    const std::size_t most = max_string_bytes(file.name.size());
    if (file.data.size() > most)
        return fail(Failure{name + BUILD_HEADER_EXTENSION + " and the compressed stages come to " +
                            std::to_string(file.data.size()) + " bytes; a string named " + in_quotes(file.name) +
                            " holds at most " + std::to_string(most)});

    const std::string output = name + std::string(extension_of(file.type));
    const Bytes bytes = encode_string_var_file(file);
    const FileResult written = write_file_safely((folder / output).string(), bytes);
    if (!written.ok) return fail(Failure{"cannot write " + output + ": " + written.why});

    const std::size_t stages = inputs.stages.size();
    const std::string made = (folder / output).lexically_normal().string() + ": " + std::to_string(stages) +
                             (stages == 1 ? " stage, " : " stages, ") + std::to_string(bytes.size()) + " bytes";
    for (const fs::path& doomed : intermediate_files(folder, name)) {
        std::error_code error;
        fs::remove(doomed, error);
        if (error)
            return LevelBuild{false, made + ", but " + doomed.filename().string() + " could not be removed: " +
                                         error.message()};
    }
    return LevelBuild{true, made};
}
