// recovery_commands.cpp -- listing, discarding and recovering copies from the command line.
#include "editor/recovery_commands.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "editor/recovery_copies.h"

namespace fs = std::filesystem;

namespace {

// Printed on standard output rather than the error output, yet both commands still give
// RECOVERY_STATUS_NONE when copies_here stops on it.
constexpr char NONE_LINE[] = "no recovery copies\n";

// The copies of the current folder, or nullopt after saying why there are
// none to show (no home folder, an unreadable state folder, or no copies).
std::optional<std::vector<RecoveryCopy>> copies_here(const std::string& program)
{
    const std::optional<RecoveryFile> here = recovery_file_here();
    if (!here) {
        std::fprintf(stderr, "%s: no home folder to keep recovery copies in\n", program.c_str());
        return std::nullopt;
    }
    // Only copies whose names carry this folder's key are listed, and a damaged copy is listed
    // too; the state folder missing altogether gives an empty list, not an error.
    Result<std::vector<RecoveryCopy>> copies = list_recovery_copies(here->folder, here->working_folder);
    if (!copies) {
        std::fprintf(stderr, "%s: can't read the recovery copies in %s: %s\n", program.c_str(), here->folder.c_str(),
                     copies.why().c_str());
        return std::nullopt;
    }
    // An empty list is folded into nullopt here, so list_recovery and discard_recovery treat
    // having nothing to show the same way as a failure and return RECOVERY_STATUS_NONE.
    if (copies->empty()) {
        std::fputs(NONE_LINE, stdout);
        return std::nullopt;
    }
    return std::move(*copies);
}

// The command that hints and refusals tell the user to run; program is the name as started, so
// "editor" gives "editor --list-recovery".
std::string list_command(const std::string& program) { return program + " --list-recovery"; }

// One line at a normal start: how many copies, and how to see them.
std::string copies_hint(const std::vector<RecoveryCopy>& copies, const std::string& program)
{
    // No copies gives an empty hint, which set_up_recovery then appends as nothing. One copy gets
    // the singular wording and --recover without a number; two or more get --recover N, with N
    // taken from the list.
    const std::size_t count = copies.size();
    if (count == 0)
        return {};
    if (count == 1)
        return "This folder has 1 recovery copy of unsaved changes: " + list_command(program) + " lists it, " +
               program + " --recover brings it back.\n";
    return "This folder has " + std::to_string(count) +
           " recovery copies of unsaved changes: " + list_command(program) + " lists them, " + program +
           " --recover N brings back copy N.\n";
}

std::string damaged_line(const RecoveryCopy& copy)
{
    // Names the copy by its path in the state folder, and is used both for an explicitly chosen
    // copy and, with NEWEST_SOUND_COPY, for the newest copy when every copy is damaged.
    return "The recovery copy " + copy.file.copy.string() + " is damaged (" + copy.why + "); nothing was loaded.\n";
}

// The copy that request names, or the line that says why there is none.
const RecoveryCopy* chosen_copy(const std::vector<RecoveryCopy>& copies, const RecoverRequest& request,
                                const RecoveryFile& file, const std::string& program, std::string& line)
{
    if (copies.empty()) {
        line = "No recovery copy of unsaved changes for " + file.working_folder.string() + ".\n";
        return nullptr;
    }
    // The list is newest first, so the first undamaged copy is the newest sound one; damaged
    // copies before it are passed over.
    if (request.number == NEWEST_SOUND_COPY) {
        for (const RecoveryCopy& copy : copies)
            if (!copy.damaged)
                return &copy;
        line = damaged_line(copies.front());
        return nullptr;
    }
    // Numbers count from 1: with 3 copies, 4 is refused here, while 3 passes and indexes copies[2]
    // below.
    if (static_cast<std::size_t>(request.number) > copies.size()) {
        line = "No recovery copy " + std::to_string(request.number) + " for " + file.working_folder.string() +
               ": it has " + std::to_string(copies.size()) + "; " + list_command(program) + " lists them.\n";
        return nullptr;
    }
    const RecoveryCopy& copy = copies[static_cast<std::size_t>(request.number) - 1];
    // A copy chosen by number is refused when damaged, never replaced by another.
    if (copy.damaged) {
        line = damaged_line(copy);
        return nullptr;
    }
    return &copy;
}

// A session's name that no copy or note in the state folder has yet: only a
// session that ended long ago could have had it.
void make_name_unique(RecoveryFile& file, const std::string& session)
{
    // Each clash retries with session + "-2", then "-3" and so on, until neither the copy nor its
    // note exists; the error_code overload of exists gives false on failure, so an unreadable
    // state folder ends the loop at once.
    std::error_code error;
    for (int again = 2; fs::exists(file.copy, error) || fs::exists(file.note, error); ++again)
        file = recovery_file_for(file.folder, file.working_folder, session + "-" + std::to_string(again));
}

}  // namespace

std::optional<int> parse_copy_number(std::string_view text)
{
    int number = 0;
    // The whole text must be consumed and the value must be at least 1: "3" gives 3, while "3x",
    // "0", "-1", "+3" and a value too big for int all give nullopt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size() || number < 1)
        return std::nullopt;
    return number;
}

// Accepts either form; discard_recovery tells the two apart again itself.
bool is_copy_choice(std::string_view text) { return text == "all" || parse_copy_number(text).has_value(); }

int list_recovery(const std::string& program)
{
    const std::optional<std::vector<RecoveryCopy>> copies = copies_here(program);
    if (!copies)
        return RECOVERY_STATUS_NONE;
    // Shown numbers start at 1, the same numbers --recover N and --discard-recovery N take.
    for (std::size_t i = 0; i < (*copies).size(); ++i)
        std::printf("%s\n", recovery_copy_line(static_cast<int>(i) + 1, (*copies)[i]).c_str());
    return RECOVERY_STATUS_DONE;
}

int discard_recovery(const std::string& program, std::string_view which)
{
    const std::optional<std::vector<RecoveryCopy>> copies = copies_here(program);
    if (!copies)
        return RECOVERY_STATUS_NONE;
    // first..end is a half-open range over the list: "all" keeps the whole list, and a number N
    // narrows it to the single index N - 1.
    std::size_t first = 0;
    std::size_t end = (*copies).size();
    if (which != "all") {
        const std::optional<int> number = parse_copy_number(which);
        // Text that is no number, or a number past the end of the list, is refused before anything
        // is removed.
        if (!number || static_cast<std::size_t>(*number) > end) {
            std::fprintf(stderr, "%s: no recovery copy %.*s: this folder has %zu; %s lists them\n", program.c_str(),
                         static_cast<int>(which.size()), which.data(), end, list_command(program).c_str());
            return RECOVERY_STATUS_NONE;
        }
        first = static_cast<std::size_t>(*number) - 1;
        end = first + 1;
    }
    int status = RECOVERY_STATUS_DONE;
    for (std::size_t i = first; i < end; ++i) {
        const RecoveryCopy& copy = (*copies)[i];
        // The line is flushed before the removal is tried, so it reaches standard output ahead of
        // any error message about that copy.
        std::printf("Removing %s\n", recovery_copy_line(static_cast<int>(i) + 1, copy).c_str());
        std::fflush(stdout);
        // A failed removal is reported and the loop goes on with the rest; the status then ends as
        // RECOVERY_STATUS_NONE even though other copies were removed.
        if (const Result<void> removed = remove_recovery_copy(copy.file); !removed) {
            std::fprintf(stderr, "%s: can't remove %s: %s\n", program.c_str(), copy.file.copy.c_str(),
                         removed.why().c_str());
            status = RECOVERY_STATUS_NONE;
        }
    }
    return status;
}

RecoverySetUp set_up_recovery(UnsavedWork& work, const RecoverRequest& request, const std::string& program)
{
    // Set before anything can fail, so the session has the command even when there is no state
    // folder.
    work.recover_command = program + " --recover";
    const std::string session = new_recovery_session();
    work.recovery = recovery_file_here(session);
    // Without a home folder the reason is stored in copy_failure; a plain start goes on with
    // nothing to say, while --recover stops with a line.
    if (!work.recovery) {
        work.copy_failure = "no home folder to keep it in";
        if (request.recover)
            return {false, "No recovery copy: there is no home folder to keep one in.\n"};
        return {};
    }
    RecoveryFile& file = *work.recovery;
    // Done before pruning and listing, so at set-up time this session's copy and note names are
    // held by no leftover file.
    make_name_unique(file, session);
    RecoverySetUp set_up;
    // Pruning runs at every start, with or without --recover, over the copies of every working
    // folder; its line comes before any hint or refusal.
    set_up.line = recovery_pruning_line(prune_recovery_copies(file.folder, std::time(nullptr)));
    // A state folder that cannot be read has no copies to offer; the writer
    // says why once it cannot write there either.
    Result<std::vector<RecoveryCopy>> listed = list_recovery_copies(file.folder, file.working_folder);
    // An unreadable state folder is treated as one with no copies: no hint, and --recover is
    // refused as for an empty list.
    const std::vector<RecoveryCopy> copies = listed ? std::move(*listed) : std::vector<RecoveryCopy>{};
    if (!request.recover) {
        set_up.line += copies_hint(copies, program);
        return set_up;
    }
    std::string refusal;
    const RecoveryCopy* copy = chosen_copy(copies, request, file, program, refusal);
    if (copy == nullptr)
        return {false, set_up.line + refusal};
    // The copy is moved to this session's names before it is read; NotFound means another
    // session's rename got there first.
    if (const Result<void> taken = take_over_recovery_copy(*copy, file); !taken) {
        if (taken.error().code == ErrorCode::NotFound)
            return {false, set_up.line + "The recovery copy " + copy->file.copy.string() +
                               " was just taken by another session; nothing was loaded.\n"};
        return {false, set_up.line + "The recovery copy " + copy->file.copy.string() + " could not be taken (" +
                           taken.why() + "); nothing was loaded.\n"};
    }
    // Read from file, the names the takeover just gave it, not from copy->file, which no longer
    // exists after the rename.
    Level level;
    if (const Result<void> read = read_recovery_copy(file, level); !read)
        return {false, set_up.line + "The recovery copy " + file.copy.string() + " is damaged (" + read.why() +
                           "); nothing was loaded.\n"};
    work.recovered = std::move(level);
    // The level's name comes from the listed copy's note, read before the takeover.
    work.recovered_name = copy->level_name;
    return set_up;
}
