/*
 * Turns a saved level's build inputs into one packed level file, doing in-process the DEL, COPY
 * and compressor steps of the batch file. build_level splits the typed name into folder and level
 * name. read_inputs then loads NAME.TMP and the stage files its count names, and proves them sound
 * by decoding them as a project file. compress runs the external compressor on copies in a scratch
 * folder, and the header followed by the compressed bytes becomes the data of a string variable
 * file written beside the inputs. Intermediate files are only removed after that file is written,
 * so a failure at any earlier step leaves every input where it was.
 */
#include "level_tool/build_command.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdlib.h>
#include <system_error>
#include <vector>

#include "level/build_files.h"
#include "level/level_format.h"
#include "level/project_file.h"
#include "level/safe_file.h"
#include "level_tool/compressor.h"
#include "varpack/string_var_file.h"

namespace fs = std::filesystem;

namespace {

// The build inputs of a level, read and found sound together.
struct BuildInputs {
    // This starts with BUILD_HEADER_PREFIX, and the byte right after the prefix is the stage
    // count.
    Bytes header;  // NAME.TMP
    // These run parallel to stages: the name at index s is the file whose bytes are stages[s].
    std::vector<std::string> stage_files;
    std::vector<Bytes> stages;  // NAME.000 upward, as many as the header counts
};

std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

bool ends_with_ignoring_case(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<long>(end.size()), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
}

// The names the batch file's "DEL NAME.0??" takes: NAME.0 and up to two
// characters more. Case counts, as it does for every file on this system.
bool is_stage_pattern_match(const std::string& name, const std::string& file)
{
    // For CASTLE, start is "CASTLE.0", so CASTLE.0, CASTLE.00 and CASTLE.012 match, but
    // CASTLE.0000 and castle.000 do not.
    const std::string start = name + ".0";
    return file.size() >= start.size() && file.size() <= start.size() + 2 && file.compare(0, start.size(), start) == 0;
}

// A folder that is removed, with all in it, when the build is over.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "skyvane-level-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place. If it fails, path_ stays empty, which compress
        // checks before using the folder.
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder()
    {
        // The error_code form of remove_all keeps the destructor from throwing, and a failure to
        // remove is ignored.
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    // Copying is deleted, so only one object ever removes a given folder.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The level's folder and name from what was typed: "levels/CASTLE.OBJ"
// gives levels and CASTLE.
Result<std::pair<fs::path, std::string>> split_level_name(std::string_view typed)
{
    std::string text(typed);
    // The extension is stripped regardless of case, so "levels/CASTLE.obj" and "levels/CASTLE"
    // name the same level.
    if (ends_with_ignoring_case(text, PROJECT_EXTENSION))
        text.resize(text.size() - std::string_view(PROJECT_EXTENSION).size());
    const fs::path path(text);
    const std::string name = path.filename().string();
    // A bare name with no folder part gets the current folder, ".".
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // The name is checked after the extension has been stripped and the folder split off.
    if (!is_safe_level_name(name))
        return Error{ErrorCode::BadName, "not a level name: " + in_quotes(name) + " (" + NAME_RULE + ")"};
    return std::pair{folder, name};
}

Result<void> read_input(const fs::path& path, Bytes& bytes)
{
    const Result<void> read = read_whole_file(path.string(), bytes);
    if (read)
        return read;
    // A missing file is reworded with a hint about how to make it. Other errors keep their code
    // and get the file name in front.
    if (read.error().code == ErrorCode::NotFound)
        return Error{ErrorCode::NotFound,
                     "missing build input " + path.filename().string() + " (save the level with F2 first)"};
    return with_prefix("cannot read " + path.filename().string() + ": ", read.error());
}

// The level head of NAME.TMP must fill the file behind its prefix: read
// with as many empty stages behind it as it counts, its first stage must
// start where the file ends.
Result<void> check_header(const Bytes& head, const std::string& header_file)
{
    const auto blank = std::make_unique<Level>();
    // The blank level supplies the empty stage records appended to the probe. Only its first stage
    // is used, set to the default width.
    blank->stages[0].width = DEFAULT_STAGE_WIDTH;
    Bytes probe = head;
    // head[0] is the stage count, since the prefix was already dropped. read_inputs has made sure
    // head is not empty. At most MAX_STAGES blank records are appended.
    for (int s = 0; s < std::min<int>(head[0], MAX_STAGES); ++s)
        write_stage_record(probe, *blank, 0);
    const DecodedProject decoded = decode_project(probe);
    // A decoding failure inside head is a fault of the header itself. A failure at or past
    // head.size() lies in the appended blanks and falls through to the next check.
    if (!decoded.project && decoded.error.offset < head.size())
        return Error{ErrorCode::BadData, header_file + " is not sound: " + decoded.error.reason};
    // Given the blanks, stage 0 must start exactly at head.size(). Any other offset means the head
    // holds more or less than it describes.
    if (!decoded.project || decoded.project->stages[0].offset != head.size())
        return Error{ErrorCode::BadData,
                     header_file + " is not sound: its level head does not end where the file does"};
    return {};
}

// NAME.TMP behind its prefix and the stage files one after the other are a
// project file. They are read as one stage by stage, the count cut to the
// stages so far, so that each fault is found in the file that holds it and
// each stage record must fill its file exactly.
Result<void> check_stages(const BuildInputs& inputs)
{
    // The prefix is dropped, so project[0] is the stage count byte.
    Bytes project(inputs.header.begin() + static_cast<long>(sizeof BUILD_HEADER_PREFIX), inputs.header.end());
    for (std::size_t s = 0; s < inputs.stages.size(); ++s) {
        const std::size_t start = project.size();
        project.insert(project.end(), inputs.stages[s].begin(), inputs.stages[s].end());
        // Setting the count to the number of stages appended so far means stage s is first decoded
        // when its own bytes are added. Its fault is then reported against its own file.
        project[0] = static_cast<std::uint8_t>(s + 1);
        const DecodedProject decoded = decode_project(project);
        if (!decoded.project)
            return Error{ErrorCode::BadData, inputs.stage_files[s] + " is not sound: " + decoded.error.reason};
        // Each stage record must end exactly where its file does. A 100-byte file whose record
        // decodes to 96 reports "100 bytes, where its stage record has 96".
        if (decoded.project->size != project.size())
            return Error{ErrorCode::BadData,
                         inputs.stage_files[s] + " is not sound: " + std::to_string(inputs.stages[s].size()) +
                             " bytes, where its stage record has " + std::to_string(decoded.project->size - start)};
    }
    return {};
}

Result<BuildInputs> read_inputs(const fs::path& folder, const std::string& name)
{
    BuildInputs inputs;
    const std::string header_file = name + BUILD_HEADER_EXTENSION;
    if (Result<void> read = read_input(folder / header_file, inputs.header); !read)
        return read.error();
    const std::size_t prefix = sizeof BUILD_HEADER_PREFIX;
    // The header must be longer than the prefix so that the count byte exists for check_header and
    // the loop below.
    if (inputs.header.size() <= prefix ||
        !std::equal(std::begin(BUILD_HEADER_PREFIX), std::end(BUILD_HEADER_PREFIX), inputs.header.begin()))
        return Error{ErrorCode::BadData,
                     header_file + " is not a build header: it does not start with 04 00 and a stage count"};
    if (Result<void> sound = check_header(Bytes(inputs.header.begin() + prefix, inputs.header.end()), header_file);
        !sound)
        return sound.error();
    // Stage files are named by stage_file_name for 0 to count - 1. The first one missing stops
    // reading, and the message names the count that called for it.
    const int count = inputs.header[prefix];
    for (int s = 0; s < count; ++s) {
        inputs.stage_files.push_back(stage_file_name(name, s));
        inputs.stages.emplace_back();
        const fs::path path = folder / inputs.stage_files.back();
        if (Result<void> read = read_input(path, inputs.stages.back()); !read) {
            if (read.error().code == ErrorCode::NotFound)
                return Error{ErrorCode::NotFound, "missing build input " + inputs.stage_files.back() + " (" +
                                                      header_file + " counts " + std::to_string(count) + " stages)"};
            return read.error();
        }
    }
    if (Result<void> sound = check_stages(inputs); !sound)
        return sound.error();
    return inputs;
}

// Runs the compressor on copies of the stage files in a scratch folder.
Result<Bytes> compress(const std::string& compressor, const std::string& name, const BuildInputs& inputs)
{
    // The scratch folder is removed when this returns, by any path. By then the packed bytes are
    // already held in memory.
    const ScratchFolder scratch;
    if (scratch.path().empty())
        return Error{ErrorCode::System, "cannot make a scratch folder for the compressor"};
    for (std::size_t s = 0; s < inputs.stages.size(); ++s) {
        const Result<void> copied =
            write_file_safely((scratch.path() / inputs.stage_files[s]).string(), inputs.stages[s]);
        if (!copied)
            return with_prefix("cannot copy " + inputs.stage_files[s] + " for the compressor: ", copied.error());
    }
    const std::string output = name + ".KZ";
    const std::string pattern = name + ".0??";
    const std::string the_compressor = "the compressor " + in_quotes(compressor) + " ";
    // The compressor runs in the scratch folder, so the pattern can only match the copies. It gets
    // the output name and the pattern as its two arguments.
    if (Result<void> run = run_program(compressor, {output, pattern}, scratch.path()); !run)
        return with_prefix(the_compressor, run.error());
    Bytes packed;
    const Result<void> read = read_whole_file((scratch.path() / output).string(), packed);
    // A missing output and an empty output are both blamed on the compressor as ProgramFailed. Any
    // other read failure keeps its own code.
    if (!read && read.error().code == ErrorCode::NotFound)
        return Error{ErrorCode::ProgramFailed, the_compressor + "left no " + output};
    if (!read)
        return with_prefix("cannot read the compressor's " + output + ": ", read.error());
    if (packed.empty())
        return Error{ErrorCode::ProgramFailed, the_compressor + "left " + output + " empty"};
    return packed;
}

// What the batch file's DEL lines remove; never NAME.86s or NAME.OBJ.
std::vector<fs::path> intermediate_files(const fs::path& folder, const std::string& name)
{
    std::vector<fs::path> found;
    std::error_code error;
    // With the error_code form, a folder that cannot be read yields no entries instead of
    // throwing, so nothing is removed.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        // The header, NAME.BIN and NAME.KZ are matched by exact name, and the stage files by the
        // DEL pattern.
        if (is_stage_pattern_match(name, file) || file == name + BUILD_HEADER_EXTENSION || file == name + ".BIN" ||
            file == name + ".KZ")
            found.push_back(entry.path());
    }
    // Sorting fixes the order of removal, and with it which file a removal failure names first.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

Result<std::string> build_level(std::string_view typed, const std::string& compressor)
{
    // Every failure is reported with what was typed in front of it.
    const auto fail = [&](const Error& error) { return with_prefix(std::string(typed) + ": ", error); };

    const auto split = split_level_name(typed);
    if (!split)
        return fail(split.error());
    const auto& [folder, name] = *split;

    const Result<BuildInputs> read = read_inputs(folder, name);
    if (!read)
        return fail(read.error());
    const BuildInputs& inputs = *read;

    const Result<Bytes> compressed = compress(compressor, name, inputs);
    if (!compressed)
        return fail(compressed.error());

    // COPY /B NAME.TMP+NAME.KZ /B NAME.BIN, then VARPACK NAME.BIN 86 Skyvane level file.
    StringVarFile file;
    file.type = LEVEL_FILE_TYPE;
    file.comment = make_comment(description_of(LEVEL_FILE_WORDS));
    file.name = variable_name_of(name + ".BIN");
    // The data is the whole header, prefix included, followed directly by the compressed stages.
    file.data = inputs.header;
    const Bytes& packed = *compressed;
    file.data.insert(file.data.end(), packed.begin(), packed.end());
    // How many bytes the string may hold depends on the length of the variable's name.
    const std::size_t most = max_string_bytes(file.name.size());
    if (file.data.size() > most)
        return fail(Error{ErrorCode::OutOfRange, name + BUILD_HEADER_EXTENSION + " and the compressed stages come to " +
                                                     std::to_string(file.data.size()) + " bytes; a string named " +
                                                     in_quotes(file.name) + " holds at most " + std::to_string(most)});

    const std::string output = name + std::string(extension_of(file.type));
    const Bytes bytes = encode_string_var_file(file);
    const Result<void> written = write_file_safely((folder / output).string(), bytes);
    if (!written)
        return fail(with_prefix("cannot write " + output + ": ", written.error()));

    const std::size_t stages = inputs.stages.size();
    const std::string made = (folder / output).lexically_normal().string() + ": " + std::to_string(stages) +
                             (stages == 1 ? " stage, " : " stages, ") + std::to_string(bytes.size()) + " bytes";
    // Removal stops at the first file that cannot be removed, and any after it are left. The
    // result is then an error even though the output was written, and its message starts with what
    // was made.
    for (const fs::path& doomed : intermediate_files(folder, name)) {
        std::error_code error;
        fs::remove(doomed, error);
        if (error)
            return Error{ErrorCode::System,
                         made + ", but " + doomed.filename().string() + " could not be removed: " + error.message()};
    }
    return made;
}
