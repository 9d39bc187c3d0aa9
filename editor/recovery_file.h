// recovery_file.h -- the copies of unsaved work kept outside the working folder.
//
// While the level holds changes that no saved project file holds, the editor
// keeps a copy of it, in the project file's format, in the user's state
// folder: $XDG_STATE_HOME/skyvane/, or ~/.local/state/skyvane/ when that
// variable is unset or not an absolute path. Every session keeps a copy of
// its own, named after its working folder (the folder's last part and a hash
// of its whole path) and after the session (when it started and its process
// id), so that no session ever writes over another's. Beside each copy lies a
// small text note that names the folder in full and the level's name, for
// the list of copies and for whoever looks into the state folder. The copy is
// written beside itself, synced and renamed into place, so it is never seen
// half-written, and it survives a power cut once written; it never goes near
// the level maker's own .OBJ files.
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

// The part of a copy's file name that names its working folder (an
// absolute, canonical path): its last part, with anything but letters,
// digits, '_', '-' and '.' turned into '_' and cut to RECOVERY_TAIL_LENGTH,
// a '-', and sixteen hex digits of a 64-bit FNV-1a hash of the whole path.
constexpr std::size_t RECOVERY_TAIL_LENGTH = 32;
constexpr std::size_t RECOVERY_HASH_DIGITS = 16;
std::string recovery_folder_key(const std::filesystem::path& working_folder);

// A name for this session's copy: when it started (UTC, to the second) and
// its process id, "20261213-053204-12345". In the browser, where every page
// has the same process id, a random number stands in for it.
std::string new_recovery_session();

// The copy's file name: the folder's key, '-', the session, ".OBJ". Copies
// of earlier versions of the kit, one per folder, were named key + ".OBJ".
std::string recovery_file_name(const std::filesystem::path& working_folder, const std::string& session);

struct RecoveryFile {
    std::filesystem::path folder;  // the state folder
    std::filesystem::path copy;    // the project file
    std::filesystem::path note;    // the text naming the working folder and the level
    std::filesystem::path working_folder;
};

RecoveryFile recovery_file_for(const std::filesystem::path& state_folder, const std::filesystem::path& working_folder,
                               const std::string& session);

// The note's path for a copy's path.
std::filesystem::path recovery_note_for(const std::filesystem::path& copy);

// A session's recovery file for the current folder in this process's
// environment; nullopt when there is no state folder to keep it in.
std::optional<RecoveryFile> recovery_file_here(const std::string& session = new_recovery_session());

// Creates the state folder when missing (mode 0700) and checks that files can
// be made in it, or says why not.
Result<void> prepare_recovery_folder(const RecoveryFile& file);

// Creates the state folder when missing (mode 0700), writes the note unless
// it already says this (the working folder, then level_name, a line each),
// then the copy, through write_file_safely (a temporary file of this
// process, synced, renamed over the copy, the folder synced). On failure why
// is the system's error text; the copy of an earlier write stays.
Result<void> write_recovery_copy(const RecoveryFile& file, const Level& level, const std::string& level_name = {});

// What a note says; nullopt when it cannot be read.
struct RecoveryNote {
    std::filesystem::path working_folder;
    std::string level_name;  // empty when the level had none
};
std::optional<RecoveryNote> read_recovery_note(const std::filesystem::path& note);

// Removes the copy, then its note, or says why not.
Result<void> remove_recovery_copy(const RecoveryFile& file);

// The copy as a writer keeps it: the level written while it has unsaved
// changes, the copy removed once it has none.
Result<void> update_recovery_copy(const RecoveryFile& file, const Level& level, bool unsaved,
                                  const std::string& level_name);

// Reads the copy in full and, only when all of it is sound, puts it into
// level as a load of a project file does (apply_project); otherwise level is
// untouched. NotFound when there is no copy; any other error means the copy
// is damaged, and why says how: what decode_project found wrong, the
// system's error text, or bytes after the last stage (which nothing writes
// there).
Result<void> read_recovery_copy(const RecoveryFile& file, Level& level);
