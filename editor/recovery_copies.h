// recovery_copies.h -- the recovery copies in a state folder: those of one
// working folder with their facts, newest first; taking one over for a new
// session; pruning the copies of folders that are gone.
//
// Plain file work with no thread of its own, so that the browser's page can
// list its copies as the programs do.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/recovery_file.h"

// What the list says of one copy.
struct RecoveryCopy {
    RecoveryFile file;            // its copy and note; working_folder as the note names it
    std::string level_name;       // from the note; empty when the level had none
    std::time_t written = 0;      // when the copy was last written
    std::int64_t written_ns = 0;  // the same in nanoseconds, for the order
    bool damaged = false;         // cannot be read back whole: listed, never offered
    std::string why;              // for a damaged copy: what is wrong
    int stages = 0;
    int cells = 0;  // cells of its stages that are not empty
};

// The copies of working_folder (absolute, canonical) in state_folder, newest
// first (by when each was last written, then by name), or why the state
// folder cannot be read. A missing state folder has none. Each copy is read
// in full to give its facts.
Result<std::vector<RecoveryCopy>> list_recovery_copies(const std::filesystem::path& state_folder,
                                                       const std::filesystem::path& working_folder);

// One line of the list, without a newline:
//   "1  2026-12-13 05:40:12  CASTLE, 3 stages, 41 cells"
//   "2  2026-12-12 18:02:55  1 stage, 2 cells"
//   "3  2026-12-01 09:00:00  damaged: cut short in the author"
// The time is local time.
std::string recovery_copy_line(int number, const RecoveryCopy& copy);

// Moves copy (with its note) to the names of file, a new session's: from
// then on the copy is that session's own. Only one of two sessions that
// take the same copy at once gets it; the other's error is NotFound.
Result<void> take_over_recovery_copy(const RecoveryCopy& copy, const RecoveryFile& file);

// Copies are pruned only when their folder no longer exists and they were
// last written longer ago than this.
constexpr int RECOVERY_PRUNE_DAYS = 30;
constexpr std::time_t RECOVERY_PRUNE_AGE = std::time_t{RECOVERY_PRUNE_DAYS} * 24 * 60 * 60;

struct RecoveryPruning {
    int removed = 0;
    std::vector<std::filesystem::path> folders;  // the vanished folders they were of, each once, sorted
};

// Removes every copy in state_folder, of whichever working folder, whose note
// names a folder that no longer exists and that was last written more than
// RECOVERY_PRUNE_AGE before now. A copy without a readable note, or whose
// folder cannot be looked at, stays.
RecoveryPruning prune_recovery_copies(const std::filesystem::path& state_folder, std::time_t now);

// The line that says what prune_recovery_copies removed, newline included;
// empty when it removed nothing.
std::string recovery_pruning_line(const RecoveryPruning& pruning);
