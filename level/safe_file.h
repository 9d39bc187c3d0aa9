// safe_file.h -- writing a file so that a failure never leaves part of it,
// and reading a whole file at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

#include "level/result.h"

// The temporary file a write goes through, beside its target.
constexpr const char* REPLACEMENT_SUFFIX = ".new";
// A new file's permission bits before the umask, as fopen gives them.
constexpr mode_t NEW_FILE_MODE = 0666;

struct SafeWriteOptions {
    std::string temp_suffix = REPLACEMENT_SUFFIX;  // path + this is the temporary file
    mode_t mode = NEW_FILE_MODE;                   // of a file the write creates
    // False for a writer of several files in one folder that syncs the folder
    // once when all are written (sync_folder_of).
    bool sync_folder = true;
};

// Writes bytes to path: first to path + the temporary suffix, checking every
// write, synced and closed, then renamed over path, and the folder synced so
// that the rename survives a power cut too (unless options say the caller
// does that). A file that exists but could not
// be opened for writing in place (read-only, a folder) is not replaced behind
// the user's back either. On failure why is the system's error text ("No
// space left on device"), the temporary file is gone and whatever path held
// before is untouched.
Result<void> write_file_safely(const std::string& path, std::span<const std::uint8_t> bytes,
                               const SafeWriteOptions& options = {});

// Syncs the folder that path is in, so that renames in it survive a power
// cut. A folder that cannot be opened or synced (some file systems refuse)
// costs only that extra safety, so nothing is said of it.
void sync_folder_of(const std::string& path);

// Reads the whole of path into bytes with one read. On failure: NotFound
// "no such file", IsFolder "is a folder", or System with its error text.
Result<void> read_whole_file(const std::string& path, std::vector<std::uint8_t>& bytes);

// The user's home folder: HOME when it is an absolute path, else the home
// folder the password database gives; empty when neither does.
std::filesystem::path home_folder();
