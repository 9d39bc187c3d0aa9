// recovery_commands.h -- the recovery copies on the programs' command lines:
// --list-recovery, --recover [N], --discard-recovery N|all, and what a start
// says about the copies of its folder. Shared by the editor and the headless
// runner, which name their commands after the program as it was started
// (program: "skyvane-editor", "editor --levels-folder", ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "editor/unsaved_work.h"

// What to start from. number: a copy of --list-recovery's list, 1 the
// newest; NEWEST_SOUND_COPY, the newest one that is not damaged.
constexpr int NEWEST_SOUND_COPY = 0;
struct RecoverRequest {
    bool recover = false;
    int number = NEWEST_SOUND_COPY;
};

// A copy's number as typed on the command line: 1 and up.
std::optional<int> parse_copy_number(std::string_view text);

// What --discard-recovery takes: a copy's number, or "all".
bool is_copy_choice(std::string_view text);

// Program statuses of the list and the discard: done, or none there (or a
// failure, said on the error output).
constexpr int RECOVERY_STATUS_DONE = 0;
constexpr int RECOVERY_STATUS_NONE = 1;

// --list-recovery: a line per copy of the current folder on standard
// output, newest first (recovery_copy_line), or "no recovery copies" and
// RECOVERY_STATUS_NONE.
int list_recovery(const std::string& program);

// --discard-recovery N|all: shows the line of each copy it removes, then
// removes it. A number that is not on the list, or no copies, removes
// nothing and gives RECOVERY_STATUS_NONE.
int discard_recovery(const std::string& program, std::string_view which);

// How a program sets its session up to keep a recovery copy of its own for
// the current folder; with request.recover, to start from a copy, which the
// session then takes over as its own. go_on false: recover found no such
// copy, or a damaged one, and line says so. Also at every start: copies of
// vanished folders older than RECOVERY_PRUNE_DAYS are removed, and said; and
// without recover, line names how many copies the folder has and the command
// that lists them. Lines end with a newline; empty when there is nothing to say.
struct RecoverySetUp {
    bool go_on = true;
    std::string line;
};
RecoverySetUp set_up_recovery(UnsavedWork& work, const RecoverRequest& request, const std::string& program);
