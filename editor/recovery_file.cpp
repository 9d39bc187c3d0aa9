// recovery_file.cpp -- where the recovery copy lives, and writing and reading it.
#include "editor/recovery_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "level/level_format.h"
#include "level/safe_file.h"

namespace fs = std::filesystem;

namespace {

constexpr char STATE_SUBFOLDER[] = "skyvane";
constexpr char COPY_EXTENSION[] = ".OBJ";
constexpr char NOTE_EXTENSION[] = ".folder";
constexpr mode_t STATE_FOLDER_MODE = 0700;
constexpr mode_t COPY_MODE = 0600;

std::string error_text(int error) { return std::strerror(error); }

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
std::string make_folders(const fs::path& path)
{
    fs::path so_far;
    for (const fs::path& part : path) {
        so_far /= part;
        if (::mkdir(so_far.c_str(), STATE_FOLDER_MODE) != 0 && errno != EEXIST)
            return error_text(errno);
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return error_text(errno);
    if (!S_ISDIR(info.st_mode))
        return error_text(ENOTDIR);
    return {};
}

bool write_all(int fd, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// bytes into path through a file of this process beside it: written, synced,
// renamed over path, and the folder synced so the rename survives a power cut.
std::string replace_file(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    const fs::path temp = path.string() + "." + std::to_string(::getpid()) + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, COPY_MODE);
    if (fd < 0)
        return error_text(errno);
    int error = 0;
    if (!write_all(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error_text(error);
    }
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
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
    const char* home = std::getenv("HOME");
    if (!is_absolute_text(home)) {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    return recovery_folder(std::getenv("XDG_STATE_HOME"), home);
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

std::string prepare_recovery_folder(const RecoveryFile& file)
{
    if (std::string why = make_folders(file.folder); !why.empty())
        return why;
    if (::access(file.folder.c_str(), W_OK | X_OK) != 0)
        return error_text(errno);
    return {};
}

std::string write_recovery_copy(const RecoveryFile& file, const Level& level)
{
    if (std::string why = make_folders(file.folder); !why.empty())
        return why;
    std::error_code error;
    if (!fs::exists(file.note, error)) {
        const std::string text = file.working_folder.string() + "\n";
        if (std::string why = replace_file(file.note, std::vector<std::uint8_t>(text.begin(), text.end()));
            !why.empty())
            return why;
    }
    return replace_file(file.copy, encode_project(level));
}

std::string remove_recovery_copy(const RecoveryFile& file)
{
    for (const fs::path& path : {file.copy, file.note}) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return error_text(errno);
    }
    return {};
}

RecoveryRead read_recovery_copy(const RecoveryFile& file, Level& level)
{
    Bytes bytes;
    const FileResult read = read_whole_file(file.copy.string(), bytes);
    if (!read.ok)
        return read.why == "no such file" ? RecoveryRead{RecoveryStatus::Missing, {}}
                                          : RecoveryRead{RecoveryStatus::Damaged, read.why};
    const DecodedProject decoded = decode_project(bytes);
    if (!decoded.project)
        return {RecoveryStatus::Damaged, decoded.error.reason};
    // Transfer programs pad project files; nothing pads this one.
    if (decoded.project->size != bytes.size())
        return {RecoveryStatus::Damaged, "bytes after the last stage"};
    apply_project(*decoded.project, level);
    return {RecoveryStatus::Loaded, {}};
}
