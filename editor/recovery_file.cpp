// recovery_file.cpp -- where the recovery copies live, and writing and reading one.
#include "editor/recovery_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "level/level_format.h"
#include "level/safe_file.h"

namespace fs = std::filesystem;

namespace {

// Appended to the XDG state home, or to ~/.local/state when that is unset, by recovery_folder.
constexpr char STATE_SUBFOLDER[] = "skyvane";
constexpr char COPY_EXTENSION[] = ".OBJ";
// A note shares its copy's name with this extension in place of ".OBJ", through recovery_note_for.
constexpr char NOTE_EXTENSION[] = ".folder";
// State folders are for the owner alone; copies and notes are written with mode 0600.
constexpr mode_t STATE_FOLDER_MODE = 0700;
constexpr mode_t COPY_MODE = 0600;
// Filled from UTC, so a session's name does not depend on the time zone.
constexpr char SESSION_TIME_FORMAT[] = "%Y%m%d-%H%M%S";

Error system_error(int error) { return Error{ErrorCode::System, std::strerror(error)}; }

// Only a leading '/' counts: null and empty text are both treated as unset.
bool is_absolute_text(const char* text) { return text != nullptr && text[0] == '/'; }

std::uint64_t fnv1a(const std::string& text)
{
    // FNV-1a over the path's bytes: each byte is xor-ed in and the hash multiplied, wrapping at 64
    // bits.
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
    // Iterating a path yields the root, then each name: "/a/b" makes "/", "/a" and "/a/b" in turn,
    // and EEXIST lets existing ones pass.
    for (const fs::path& part : path) {
        so_far /= part;
        // The root is always there, and some systems answer EINVAL, not EEXIST, to making it.
        if (so_far == so_far.root_path())
            continue;
        if (::mkdir(so_far.c_str(), STATE_FOLDER_MODE) != 0 && errno != EEXIST)
            return system_error(errno);
    }
    struct stat info {};
    // EEXIST also passes for a path that exists as a plain file, so this final stat checks that
    // the whole path is a folder.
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
    // Process 4242 gives a temporary name ending in ".4242" followed by REPLACEMENT_SUFFIX.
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
    // An empty home folder is passed as null, so it is treated as unset.
    return recovery_folder(std::getenv("XDG_STATE_HOME"), home.empty() ? nullptr : home.c_str());
}

std::string recovery_folder_key(const fs::path& working_folder)
{
    // An empty tail, as for "/", becomes "root". The tail is cut to RECOVERY_TAIL_LENGTH, then
    // anything but letters, digits, '_', '-' and '.' becomes '_', so "my maps" gives "my_maps".
    // The hash of the whole path keeps "/a/maps" and "/b/maps" apart.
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
    char hash[RECOVERY_HASH_DIGITS + 1];
    // 16 lower-case hex digits, zero-padded; the buffer has one more byte for the terminator.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(working_folder.string())));
    return tail + "-" + hash;
}

std::string new_recovery_session()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char started[32];
    std::strftime(started, sizeof started, SESSION_TIME_FORMAT, &utc);
#ifdef __EMSCRIPTEN__
    // Every page of the browser has the same process id.
    const unsigned long process = std::random_device{}() % 1000000000ul;
#else
    const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
    // A session reads as the UTC start time, a '-', then the process number (a random one in the
    // browser).
    return std::string(started) + "-" + std::to_string(process);
}

std::string recovery_file_name(const fs::path& working_folder, const std::string& session)
{
    return recovery_folder_key(working_folder) + "-" + session + COPY_EXTENSION;
}

fs::path recovery_note_for(const fs::path& copy) { return fs::path(copy).replace_extension(NOTE_EXTENSION); }

RecoveryFile recovery_file_for(const fs::path& state_folder, const fs::path& working_folder, const std::string& session)
{
    RecoveryFile file;
    file.folder = state_folder;
    file.copy = state_folder / recovery_file_name(working_folder, session);
    file.note = recovery_note_for(file.copy);
    file.working_folder = working_folder;
    return file;
}

std::optional<RecoveryFile> recovery_file_here(const std::string& session)
{
    const std::optional<fs::path> folder = recovery_folder_from_environment();
    std::error_code error;
    // weakly_canonical gives the absolute, normalised folder that notes are compared against; if
    // current_path or canonicalising fails, the result is nullopt, as without a home folder.
    const fs::path here = fs::weakly_canonical(fs::current_path(error), error);
    if (!folder || error)
        return std::nullopt;
    return recovery_file_for(*folder, here, session);
}

Result<void> prepare_recovery_folder(const RecoveryFile& file)
{
    if (Result<void> made = make_folders(file.folder); !made)
        return made;
    // mkdir passing on EEXIST says nothing of permissions, so writing and entering the folder are
    // checked here.
    if (::access(file.folder.c_str(), W_OK | X_OK) != 0)
        return system_error(errno);
    return {};
}

Result<void> write_recovery_copy(const RecoveryFile& file, const Level& level, const std::string& level_name)
{
    if (Result<void> made = make_folders(file.folder); !made)
        return made;
    // The note holds two lines, the working folder and then the level's name; read_recovery_note
    // splits them at the last newline.
    const std::string text = file.working_folder.string() + "\n" + level_name + "\n";
    const Bytes note(text.begin(), text.end());
    Bytes written;
    // The note is rewritten only when its bytes differ, so repeated updates with the same name and
    // folder write just the copy.
    if (!read_whole_file(file.note.string(), written) || written != note) {
        if (Result<void> done = replace_file(file.note, note); !done)
            return done;
    }
    // The copy is written after its note, so a copy written here always has its note beside it.
    return replace_file(file.copy, encode_project(level));
}

std::optional<RecoveryNote> read_recovery_note(const fs::path& note)
{
    Bytes bytes;
    if (!read_whole_file(note.string(), bytes))
        return std::nullopt;
    std::string text(bytes.begin(), bytes.end());
    // One trailing newline is dropped, then the text is split at the last newline left:
    // "/w\nCASTLE\n" gives folder "/w" and name "CASTLE", while "/w\n" gives folder "/w" and no
    // name.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    // The level's name is the last line; a note of an earlier version has
    // only the folder.
    const std::size_t last = text.rfind('\n');
    if (last == std::string::npos)
        return RecoveryNote{text, {}};
    return RecoveryNote{text.substr(0, last), text.substr(last + 1)};
}

Result<void> remove_recovery_copy(const RecoveryFile& file)
{
    for (const fs::path& path : {file.copy, file.note}) {
        // ENOENT counts as done, so removing a copy that is already gone, or one without a note,
        // succeeds; the copy goes before the note.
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
    // Undecodable bytes become BadData carrying the decoder's own reason, which the list shows for
    // a damaged copy.
    if (!decoded.project)
        return Error{ErrorCode::BadData, decoded.error.reason};
    // Transfer programs pad project files; nothing pads this one.
    if (decoded.project->size != bytes.size())
        return Error{ErrorCode::BadData, "bytes after the last stage"};
    apply_project(*decoded.project, level);
    return {};
}

Result<void> update_recovery_copy(const RecoveryFile& file, const Level& level, bool unsaved,
                                  const std::string& level_name)
{
    // A level with unsaved changes writes its copy; once saved, the copy and note are removed
    // instead.
    return unsaved ? write_recovery_copy(file, level, level_name) : remove_recovery_copy(file);
}
