// recovery_copies.cpp -- listing, taking over and pruning recovery copies.
#include "editor/recovery_copies.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The same extension recovery_file.cpp builds copy names with; if the two differed, listing and
// pruning would find no copies.
constexpr char COPY_EXTENSION[] = ".OBJ";
// Local date and time to the second, fixed width, so the lines of the list line up.
constexpr char LINE_TIME_FORMAT[] = "%Y-%m-%d %H:%M:%S";
constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;

// Whether name is a copy of the folder with this key: key + ".OBJ" (a copy of
// an earlier version) or key + '-' + session + ".OBJ".
bool is_copy_of(const std::string& name, const std::string& key)
{
    // With key "k": "k.OBJ" passes (rest empty), "k-s.OBJ" passes (rest "-s"), while "k-.OBJ"
    // fails (rest too short) and "kx-s.OBJ" fails (rest not starting with '-'). The size check
    // first keeps the length given to substr from going negative.
    const std::string extension = COPY_EXTENSION;
    if (name.size() < key.size() + extension.size() || name.compare(0, key.size(), key) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    const std::string rest = name.substr(key.size(), name.size() - key.size() - extension.size());
    return rest.empty() || (rest.size() > 1 && rest[0] == '-');
}

bool is_copy_name(const fs::path& path) { return path.extension() == COPY_EXTENSION; }

struct Written {
    std::time_t seconds;
    std::int64_t ns;
};

std::optional<Written> last_written(const fs::path& path)
{
    struct stat info {};
    // stat follows links, and only regular files count; a file that vanished or cannot be looked
    // at gives nullopt, and callers skip it.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Seconds and the nanosecond part are joined into one count, so two copies written within the
    // same second still sort by time.
    return Written{info.st_mtim.tv_sec, std::int64_t{info.st_mtim.tv_sec} * NS_PER_SECOND + info.st_mtim.tv_nsec};
}

int cells_in_use(const Level& level)
{
    // Counts the non-empty tiles over columns 0..width-1 of each of the level's stage_count
    // stages.
    int cells = 0;
    for (int s = 0; s < level.stage_count; ++s)
        for (int column = 0; column < level.stages[s].width; ++column)
            for (const TileCode tile : level.grid[s][column])
                cells += tile != EMPTY_TILE ? 1 : 0;
    return cells;
}

// The files directly in folder whose names end in ".OBJ" (a missing folder
// has none).
Result<std::vector<fs::path>> copy_files(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    // A missing state folder is no error: it gives an empty list, so listing and pruning find
    // nothing instead of failing.
    if (error == std::errc::no_such_file_or_directory)
        return files;
    if (error)
        return Error{ErrorCode::System, error.message()};
    // Only direct entries, matched by extension alone, so copies of every working folder are
    // returned and note files are left out.
    for (const fs::directory_entry& entry : entries)
        if (is_copy_name(entry.path()))
            files.push_back(entry.path());
    return files;
}

std::string plural(int count, const char* one, const char* many)
{
    // plural(1, "stage", "stages") gives "1 stage"; plural(0, ...) gives "0 stages".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

Result<std::vector<RecoveryCopy>> list_recovery_copies(const fs::path& state_folder, const fs::path& working_folder)
{
    const Result<std::vector<fs::path>> files = copy_files(state_folder);
    if (!files)
        return files.error();
    std::vector<RecoveryCopy> copies;
    const std::string key = recovery_folder_key(working_folder);
    for (const fs::path& path : *files) {
        if (!is_copy_of(path.filename().string(), key))
            continue;
        // A file that went away between reading the folder and here is skipped without a word.
        const std::optional<Written> written = last_written(path);
        if (!written)
            continue;
        RecoveryCopy copy;
        copy.file = {state_folder, path, recovery_note_for(path), working_folder};
        // A missing or unreadable note does not exclude the copy; it is kept with an empty level
        // name. Only a readable note naming another folder excludes it.
        if (const std::optional<RecoveryNote> note = read_recovery_note(copy.file.note)) {
            // Another folder whose name happens to start with this key.
            if (note->working_folder != working_folder)
                continue;
            copy.level_name = note->level_name;
        }
        copy.written = written->seconds;
        copy.written_ns = written->ns;
        Level level;
        // Reading the whole copy both gives its stage and cell counts and decides whether it is
        // damaged; NotFound here means it went away after the stat above.
        if (const Result<void> read = read_recovery_copy(copy.file, level)) {
            copy.stages = level.stage_count;
            copy.cells = cells_in_use(level);
        } else {
            copy.damaged = true;
            copy.why = read.error().code == ErrorCode::NotFound ? "gone while being read" : read.why();
        }
        copies.push_back(std::move(copy));
    }
    // Newest first by nanosecond time; equal times fall back to the greater file name first, so
    // unchanged files keep the same numbers from one run to the next.
    std::sort(copies.begin(), copies.end(), [](const RecoveryCopy& a, const RecoveryCopy& b) {
        if (a.written_ns != b.written_ns)
            return a.written_ns > b.written_ns;
        return a.file.copy.filename() > b.file.copy.filename();
    });
    return copies;
}

std::string recovery_copy_line(int number, const RecoveryCopy& copy)
{
    std::tm local{};
    ::localtime_r(&copy.written, &local);
    // Room for the format's 19 characters and the terminator.
    char when[32];
    std::strftime(when, sizeof when, LINE_TIME_FORMAT, &local);
    std::string line = std::to_string(number) + "  " + when + "  ";
    // A damaged copy's line shows only its reason: no level name and no counts.
    if (copy.damaged)
        return line + "damaged: " + copy.why;
    if (!copy.level_name.empty())
        line += copy.level_name + ", ";
    return line + plural(copy.stages, "stage", "stages") + ", " + plural(copy.cells, "cell", "cells");
}

Result<void> take_over_recovery_copy(const RecoveryCopy& copy, const RecoveryFile& file)
{
    // The copy's rename is the claim: of two sessions, the second finds it gone.
    if (::rename(copy.file.copy.c_str(), file.copy.c_str()) != 0)
        return Error{errno == ENOENT ? ErrorCode::NotFound : ErrorCode::System, std::strerror(errno)};
    // ENOENT is accepted for the note: a copy whose note is missing is still taken, since the copy
    // itself has already moved.
    if (::rename(copy.file.note.c_str(), file.note.c_str()) != 0 && errno != ENOENT)
        return Error{ErrorCode::System, std::strerror(errno)};
    return {};
}

RecoveryPruning prune_recovery_copies(const fs::path& state_folder, std::time_t now)
{
    RecoveryPruning pruning;
    const Result<std::vector<fs::path>> files = copy_files(state_folder);
    // A state folder that cannot be read prunes nothing, and recovery_pruning_line then says
    // nothing.
    if (!files)
        return pruning;
    for (const fs::path& path : *files) {
        const std::optional<Written> written = last_written(path);
        // Strictly older than RECOVERY_PRUNE_AGE: a copy last written exactly 30 days before now
        // stays.
        if (!written || now - written->seconds <= RECOVERY_PRUNE_AGE)
            continue;
        const fs::path note = recovery_note_for(path);
        const std::optional<RecoveryNote> said = read_recovery_note(note);
        // Only a readable note naming an absolute folder can lead to removal; a relative folder is
        // never looked at.
        if (!said || !said->working_folder.is_absolute())
            continue;
        // Only a folder that is certainly gone: not one that cannot be looked at.
        struct stat info {};
        // A successful stat means the folder is there; only ENOENT or ENOTDIR count as gone, and
        // any other error, such as a refused permission, keeps the copy.
        if (::stat(said->working_folder.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR))
            continue;
        // A copy that could not be removed is neither counted nor named.
        if (!remove_recovery_copy({state_folder, path, note, said->working_folder}))
            continue;
        ++pruning.removed;
        // A linear search keeps each folder once; the list is sorted after the loop.
        if (std::find(pruning.folders.begin(), pruning.folders.end(), said->working_folder) == pruning.folders.end())
            pruning.folders.push_back(said->working_folder);
    }
    std::sort(pruning.folders.begin(), pruning.folders.end());
    return pruning;
}

std::string recovery_pruning_line(const RecoveryPruning& pruning)
{
    if (pruning.removed == 0)
        return {};
    // Two copies of one vanished folder give "Removed 2 recovery copies older than 30 days of
    // folders that no longer exist:" followed by that folder and a newline.
    std::string line = "Removed " + plural(pruning.removed, "recovery copy", "recovery copies") + " older than " +
                       std::to_string(RECOVERY_PRUNE_DAYS) + " days of folders that no longer exist:";
    for (std::size_t i = 0; i < pruning.folders.size(); ++i)
        line += (i == 0 ? " " : ", ") + pruning.folders[i].string();
    return line + "\n";
}
