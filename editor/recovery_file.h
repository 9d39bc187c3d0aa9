// recovery_file.h -- the copy of unsaved work kept outside the working folder.
//
// While the level holds changes that no saved project file holds, the editor
// keeps a copy of it, in the project file's format, in the user's state
// folder: $XDG_STATE_HOME/skyvane/, or ~/.local/state/skyvane/ when that
// variable is unset or not an absolute path. Each working folder has a copy
// of its own, named after the folder's last part and a hash of its whole
// path, with a small text note beside it that names the folder in full for
// whoever looks into the state folder. The copy is written beside itself,
// synced and renamed into place, so it is never seen half-written, and it
// survives a power cut once written; it never goes near the level maker's
// own .OBJ files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/result.h"

// The state folder from the values of XDG_STATE_HOME and HOME (either may be
// null): nullopt when neither gives an absolute path.
std::optional<std::filesystem::path> recovery_folder(const char* xdg_state_home, const char* home);

// The same from this process's environment, with home_folder() for HOME.
std::optional<std::filesystem::path> recovery_folder_from_environment();

// The copy's file name for a working folder (an absolute, canonical path):
// its last part, with anything but letters, digits, '_', '-' and '.' turned
// into '_' and cut to RECOVERY_TAIL_LENGTH, a '-', sixteen hex digits of a
// 64-bit FNV-1a hash of the whole path, and ".OBJ".
constexpr std::size_t RECOVERY_TAIL_LENGTH = 32;
std::string recovery_file_name(const std::filesystem::path& working_folder);

struct RecoveryFile {
    std::filesystem::path folder;    // the state folder
    std::filesystem::path copy;      // the project file
    std::filesystem::path note;      // the text naming the working folder
    std::filesystem::path working_folder;
};

RecoveryFile recovery_file_for(const std::filesystem::path& state_folder,
                               const std::filesystem::path& working_folder);

// The recovery file of the current folder in this process's environment.
std::optional<RecoveryFile> recovery_file_here();

// Creates the state folder when missing (mode 0700) and checks that files can
// be made in it, or says why not.
Result<void> prepare_recovery_folder(const RecoveryFile& file);

// Creates the state folder when missing (mode 0700), writes the note unless it
// is there, then the copy, through write_file_safely (a temporary file of
// this process, synced, renamed over the copy, the folder synced). On
// failure why is the system's error text; the copy of an earlier write stays.
Result<void> write_recovery_copy(const RecoveryFile& file, const Level& level);

// Removes the copy and its note, or says why not.
Result<void> remove_recovery_copy(const RecoveryFile& file);

// Reads the copy in full and, only when all of it is sound, puts it into
// level as a load of a project file does (apply_project); otherwise level is
// untouched. NotFound when there is no copy; any other error means the copy
// is damaged, and why says how: what decode_project found wrong, the
// system's error text, or bytes after the last stage (which nothing writes
// there).
Result<void> read_recovery_copy(const RecoveryFile& file, Level& level);
