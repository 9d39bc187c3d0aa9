// The recovery copies of a state folder: the list of one working folder's
// copies with their facts, taking one over, and pruning those of vanished
// folders, on real files with their times set.
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "editor/recovery_copies.h"
#include "level/level_format.h"
#include "tests/files/files_fixture.h"

namespace fs = std::filesystem;

namespace {

// Seconds in a day, used to age files relative to NOW.
constexpr std::time_t DAY = 24 * 60 * 60;
constexpr std::time_t NOW = 1'800'000'000;  // 2027-01-15 08:00:00 UTC

// The time zone for the list's local times, put back afterwards.
class TimeZone {
public:
    // Sets TZ and calls tzset so local-time conversions use the zone; the destructor restores the
    // old TZ value, or unsets it if there was none.
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone()
    {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was unset before construction.
    std::optional<std::string> previous_;
};

void set_written(const fs::path& path, std::time_t when, long ns = 0)
{
    // The same second and nanosecond for both the access and the modification time; flags 0 means
    // a symlink is followed.
    const timespec times[2] = {{when, ns}, {when, ns}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A level of stage_count stages with cells tiles placed, spread over them.
Level level_with(int stage_count, int cells)
{
    Level level;
    level.stage_count = static_cast<std::int16_t>(stage_count);
    // Tile i goes to stage i % stage_count, column i / stage_count, with code 1 + i % 100, which
    // is never 0, so each placed tile counts as a cell. stage_count must be above 0.
    for (int i = 0; i < cells; ++i)
        level.grid[i % stage_count][i / stage_count][i % GRID_ROWS] = static_cast<TileCode>(1 + i % 100);
    // Beyond the stage's width: kept in the grid, not in a saved level.
    level.grid[0][DEFAULT_STAGE_WIDTH + 3][0] = 9;
    return level;
}

class RecoveryCopies : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        // Both the state and working folders sit inside the fixture's folder, so the tests touch
        // nothing outside it.
        state = folder / "state" / "skyvane";
        working = folder / "levels";
        fs::create_directories(working);
    }

    // Writes a copy for working_folder and session, fails the test if writing gave a reason, then
    // sets the copy's time to when.
    RecoveryFile write(const fs::path& working_folder, const std::string& session, const Level& level,
                       const std::string& name, std::time_t when)
    {
        const RecoveryFile file = recovery_file_for(state, working_folder, session);
        EXPECT_EQ(write_recovery_copy(file, level, name).why(), "");
        set_written(file.copy, when);
        return file;
    }

    fs::path state;
    fs::path working;
};

TEST_F(RecoveryCopies, ListsOneFoldersCopiesNewestFirstWithTheirFacts)
{
    const TimeZone zone("UTC");
    // UTC, so the listed times read as UTC.
    write(working, "20270110-100000-11", level_with(1, 2), "", NOW - 5 * DAY);
    write(working, "20270114-090000-12", level_with(3, 41), "CASTLE", NOW - DAY);
    // Two written in the same second: the nanoseconds decide.
    const RecoveryFile late = write(working, "20270114-090000-13", level_with(2, 5), "LATE", NOW - DAY);
    set_written(late.copy, NOW - DAY, 500);
    // An earlier version's copy: one per folder, a note of one line.
    const fs::path old_copy = state / (recovery_folder_key(working) + ".OBJ");
    write_bytes(old_copy, encode_project(level_with(1, 1)));
    const std::string old_note = working.string() + "\n";
    write_bytes(recovery_note_for(old_copy), Bytes(old_note.begin(), old_note.end()));
    set_written(old_copy, NOW - 40 * DAY);
    // Damaged: listed, with why.
    const RecoveryFile broken = recovery_file_for(state, working, "20270112-000000-14");
    write_bytes(broken.copy, Bytes{3, 'A', 0});
    set_written(broken.copy, NOW - 3 * DAY);
    // Not this folder's: another folder's, one whose name begins with this
    // folder's key (its note says whose it is), and a half-written file.
    write(folder / "other", "20270114-090000-15", level_with(1, 1), "", NOW);
    const RecoveryFile trick = write(folder / "lookalike", "x", level_with(1, 1), "", NOW);
    fs::rename(trick.copy, state / (recovery_folder_key(working) + "-" + trick.copy.filename().string()));
    fs::rename(trick.note, state / (recovery_folder_key(working) + "-" + trick.note.filename().string()));
    write_bytes(state / (late.copy.filename().string() + ".77.new"), Bytes{1});

    const Result<std::vector<RecoveryCopy>> listed = list_recovery_copies(state, working);
    ASSERT_EQ(listed.why(), "");
    const std::vector<RecoveryCopy>& copies = *listed;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < copies.size(); ++i)
        lines.push_back(recovery_copy_line(static_cast<int>(i) + 1, copies[i]));
    // Newest first: of the two copies from the same second, LATE with 500 ns comes first. The cell
    // counts leave out the tile level_with puts past the width, because it is not saved.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "1  2027-01-14 08:00:00  LATE, 2 stages, 5 cells",
                         "2  2027-01-14 08:00:00  CASTLE, 3 stages, 41 cells",
                         "3  2027-01-12 08:00:00  damaged: cut short in the author",
                         "4  2027-01-10 08:00:00  1 stage, 2 cells",
                         "5  2026-12-06 08:00:00  1 stage, 1 cell",
                     }));
    ASSERT_EQ(copies.size(), 5u);
    EXPECT_EQ(copies[0].file.copy, late.copy);
    EXPECT_EQ(copies[0].file.note, late.note);
    EXPECT_TRUE(copies[2].damaged);
    EXPECT_EQ(copies[4].file.copy, old_copy);

    // Local time, where the user is.
    const TimeZone tokyo("JST-9");
    // JST-9 is nine hours ahead of UTC, so 08:00 UTC reads 17:00. The zone is restored when tokyo
    // goes out of scope, before zone is.
    EXPECT_EQ(recovery_copy_line(1, copies[0]), "1  2027-01-14 17:00:00  LATE, 2 stages, 5 cells");

    // A state folder that does not exist yet gives an empty list, not an error; a plain file in
    // its place gives the system's reason.
    const Result<std::vector<RecoveryCopy>> none = list_recovery_copies(folder / "no-state", working);
    ASSERT_TRUE(none.ok()) << "no folder yet: no copies";
    EXPECT_TRUE(none->empty());
    write_bytes(folder / "a-file", Bytes{1});
    EXPECT_EQ(list_recovery_copies(folder / "a-file", working).why(), "Not a directory");
}

TEST_F(RecoveryCopies, ATakenOverCopyIsTheNewSessionsOwnAndGoesToOneSessionOnly)
{
    const Level level = level_with(2, 7);
    const RecoveryFile earlier = write(working, "20270110-100000-11", level, "CASTLE", NOW - DAY);
    const Result<std::vector<RecoveryCopy>> listed = list_recovery_copies(state, working);
    ASSERT_TRUE(listed.ok());
    const std::vector<RecoveryCopy>& copies = *listed;
    ASSERT_EQ(copies.size(), 1u);
    const RecoveryFile mine = recovery_file_for(state, working, "20270115-080000-20");
    const RecoveryFile theirs = recovery_file_for(state, working, "20270115-080000-21");
    // The first take-over moves the copy to mine, so the second finds nothing left to take and
    // fails with NotFound.
    ASSERT_EQ(take_over_recovery_copy(copies[0], mine).why(), "");
    const Result<void> second = take_over_recovery_copy(copies[0], theirs);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().code, ErrorCode::NotFound);
    EXPECT_FALSE(fs::exists(earlier.copy));
    EXPECT_FALSE(fs::exists(earlier.note));
    EXPECT_FALSE(fs::exists(theirs.copy));
    EXPECT_EQ(read_bytes(mine.copy), encode_project(level));
    const std::optional<RecoveryNote> note = read_recovery_note(mine.note);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->working_folder, working);
    EXPECT_EQ(note->level_name, "CASTLE");
    const Result<std::vector<RecoveryCopy>> after = list_recovery_copies(state, working);
    ASSERT_TRUE(after.ok());
    ASSERT_EQ(after->size(), 1u);
    // The copy's write time survives the move.
    EXPECT_EQ((*after)[0].written, NOW - DAY) << "taking over is no write";
}

TEST_F(RecoveryCopies, PrunesOnlyOldCopiesOfFoldersThatAreGone)
{
    struct Case {
        const char* what;
        bool folder_exists;
        std::time_t age;
        bool with_note;
        bool pruned;
    };
    // A copy is pruned only when its note names a folder that is gone and its age is strictly over
    // RECOVERY_PRUNE_AGE; exactly that age is kept, and a copy with no note is kept at any age.
    const Case cases[] = {
        {"gone, 31 days", false, 31 * DAY, true, true},
        {"gone, 30 days and a second", false, RECOVERY_PRUNE_AGE + 1, true, true},
        {"gone, exactly 30 days", false, RECOVERY_PRUNE_AGE, true, false},
        {"gone, 29 days", false, 29 * DAY, true, false},
        {"there, 400 days", true, 400 * DAY, true, false},
        {"gone, 400 days, no note to say which folder", false, 400 * DAY, false, false},
    };
    std::vector<RecoveryFile> files;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const fs::path where = folder / ("w" + std::to_string(i));
        if (c.folder_exists)
            fs::create_directories(where);
        files.push_back(write(where, "20260101-000000-" + std::to_string(i), level_with(1, 1), "", NOW - c.age));
        if (!c.with_note)
            fs::remove(files.back().note);
    }
    // A gone folder's copies count once each, the folder is named once.
    const RecoveryFile second = write(folder / "w0", "20260101-000000-99", level_with(1, 1), "", NOW - 90 * DAY);

    const RecoveryPruning pruning = prune_recovery_copies(state, NOW);
    // Three removed: cases 0 and 1 plus second, a 90-day copy of w0's folder, which is also gone;
    // w0 is still named just once.
    EXPECT_EQ(pruning.removed, 3);
    EXPECT_EQ(pruning.folders, (std::vector<fs::path>{folder / "w0", folder / "w1"}));
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(fs::exists(files[i].copy), !cases[i].pruned);
        EXPECT_EQ(fs::exists(files[i].note), !cases[i].pruned && cases[i].with_note);
    }
    EXPECT_FALSE(fs::exists(second.copy));
    const std::string line = recovery_pruning_line(pruning);
    EXPECT_EQ(line, "Removed 3 recovery copies older than 30 days of folders that no longer exist: " +
                        (folder / "w0").string() + ", " + (folder / "w1").string() + "\n");
    // A second run finds nothing to prune, and its line is empty.
    EXPECT_EQ(recovery_pruning_line(prune_recovery_copies(state, NOW)), "") << "nothing more to prune";
}

}  // namespace
