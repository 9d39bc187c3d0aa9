// recovery_file.cpp -- where the recovery copy lives, and writing and reading it.
#include "editor/recovery_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "level/level_format.h"
#include "level/safe_file.h"

namespace fs = std::filesystem;

namespace {

constexpr char STATE_SUBFOLDER[] = "skyvane";
constexpr char COPY_EXTENSION[] = ".OBJ";
constexpr char NOTE_EXTENSION[] = ".folder";
constexpr mode_t STATE_FOLDER_MODE = 0700;
constexpr mode_t COPY_MODE = 0600;

Error system_error(int error) { return Error{ErrorCode::System, std::strerror(error)}; }

bool is_absolute_text(const char* text) { return text != nullptr && text[0] == '/'; }

std::uint64_t fnv1a(const std::string& text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Every missing folder of path, each made with mode 0700 as the XDG rules ask.
Result<void> make_folders(const fs::path& path)
{
    fs::path so_far;
    for (const fs::path& part : path) {
        so_far /= part;
        // The root is always there, and some systems answer EINVAL, not EEXIST, to making it.
        if (so_far == so_far.root_path())
            continue;
        if (::mkdir(so_far.c_str(), STATE_FOLDER_MODE) != 0 && errno != EEXIST)
            return system_error(errno);
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return system_error(errno);
    if (!S_ISDIR(info.st_mode))
        return system_error(ENOTDIR);
    return {};
}

// bytes into path through a temporary file of this process beside it, so
// that two editors in one folder never share one.
Result<void> replace_file(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    SafeWriteOptions options;
    options.temp_suffix = "." + std::to_string(::getpid()) + REPLACEMENT_SUFFIX;
    options.mode = COPY_MODE;
    return write_file_safely(path.string(), bytes, options);
}

}  // namespace

std::optional<fs::path> recovery_folder(const char* xdg_state_home, const char* home)
{
    // Relative values are to be ignored, as if the variable were unset.
    if (is_absolute_text(xdg_state_home))
        return fs::path(xdg_state_home) / STATE_SUBFOLDER;
    if (is_absolute_text(home))
        return fs::path(home) / ".local" / "state" / STATE_SUBFOLDER;
    return std::nullopt;
}

std::optional<fs::path> recovery_folder_from_environment()
{
    const fs::path home = home_folder();
    return recovery_folder(std::getenv("XDG_STATE_HOME"), home.empty() ? nullptr : home.c_str());
}

std::string recovery_file_name(const fs::path& working_folder)
{
    std::string tail = working_folder.filename().string();
    if (tail.empty())
        tail = working_folder.has_root_directory() ? "root" : "folder";
    if (tail.size() > RECOVERY_TAIL_LENGTH)
        tail.resize(RECOVERY_TAIL_LENGTH);
    for (char& c : tail) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-' || c == '.';
        if (!kept)
            c = '_';
    }
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(working_folder.string())));
    return tail + "-" + hash + COPY_EXTENSION;
}

RecoveryFile recovery_file_for(const fs::path& state_folder, const fs::path& working_folder)
{
    RecoveryFile file;
    file.folder = state_folder;
    file.copy = state_folder / recovery_file_name(working_folder);
    file.note = fs::path(file.copy).replace_extension(NOTE_EXTENSION);
    file.working_folder = working_folder;
    return file;
}

std::optional<RecoveryFile> recovery_file_here()
{
    const std::optional<fs::path> folder = recovery_folder_from_environment();
    std::error_code error;
    const fs::path here = fs::weakly_canonical(fs::current_path(error), error);
    if (!folder || error)
        return std::nullopt;
    return recovery_file_for(*folder, here);
}

Result<void> prepare_recovery_folder(const RecoveryFile& file)
{
    if (Result<void> made = make_folders(file.folder); !made)
        return made;
    if (::access(file.folder.c_str(), W_OK | X_OK) != 0)
        return system_error(errno);
    return {};
}

Result<void> write_recovery_copy(const RecoveryFile& file, const Level& level)
{
    if (Result<void> made = make_folders(file.folder); !made)
        return made;
    std::error_code error;
    if (!fs::exists(file.note, error)) {
        const std::string text = file.working_folder.string() + "\n";
        if (Result<void> written =
                replace_file(file.note, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
            !written)
            return written;
    }
    return replace_file(file.copy, encode_project(level));
}

Result<void> remove_recovery_copy(const RecoveryFile& file)
{
    for (const fs::path& path : {file.copy, file.note}) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return system_error(errno);
    }
    return {};
}

Result<void> read_recovery_copy(const RecoveryFile& file, Level& level)
{
    Bytes bytes;
    if (Result<void> read = read_whole_file(file.copy.string(), bytes); !read)
        return read;
    const DecodedProject decoded = decode_project(bytes);
    if (!decoded.project)
        return Error{ErrorCode::BadData, decoded.error.reason};
    // Transfer programs pad project files; nothing pads this one.
    if (decoded.project->size != bytes.size())
        return Error{ErrorCode::BadData, "bytes after the last stage"};
    apply_project(*decoded.project, level);
    return {};
}
