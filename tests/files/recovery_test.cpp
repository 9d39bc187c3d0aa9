// The recovery copy: where it lives, writing it for real, refusing a damaged
// one, a state folder that cannot be written, and the writer thread.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "editor/recovery_file.h"
#include "editor/recovery_writer.h"
#include "level/level_format.h"
#include "tests/files/child_process.h"
#include "tests/files/file_calls.h"
#include "tests/files/files_fixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Fixed session text in the shape that new_recovery_session is checked for below: eight digits, a
// dash, six digits, then a dash and a number. Every copy name in these tests is therefore known in
// advance.
constexpr char SESSION[] = "20261213-053204-100";

// A level that a load gives back whole: every stage's tiles lie within its width.
Level sample_level(int seed)
{
    // Three stages, so the encoded copy has stage records 1 to 3, which the damage cases rely on
    // ("cut short in stage 3"). The title carries the seed, so two levels that are read back can
    // be told apart.
    Level level;
    level.stage_count = 3;
    level.title = "RESCUE " + std::to_string(seed);
    level.author = "";
    for (int s = 0; s < 3; ++s)
        fill_stage(level, s, 16 + 20 * s + seed % 7, s + seed % 60, s % 3, seed + s);
    return level;
}

// What reading a copy of saved gives over a fresh level.
Level as_read_back(const Level& saved)
{
    // Starts from a default Level, so everything the copy does not carry keeps its default. Only
    // stage_count stages are copied, and of each stage's grid only the first width entries. A
    // missing title or author reads back as an empty string.
    Level fresh;
    fresh.stage_count = saved.stage_count;
    fresh.title = saved.title.value_or("");
    fresh.author = saved.author.value_or("");
    for (int s = 0; s < saved.stage_count; ++s) {
        fresh.stages[s] = saved.stages[s];
        std::copy_n(saved.grid[s].begin(), saved.stages[s].width, fresh.grid[s].begin());
    }
    return fresh;
}

// Only the working folder is created here. The state folder is left for write_recovery_copy to
// make, which is how the permissions test below sees the modes it gives to new folders.
class RecoveryTest : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        state = folder / "state";
        working = folder / "levels";
        fs::create_directories(working);
        file = recovery_file_for(state / "skyvane", working, SESSION);
    }
    fs::path state;
    fs::path working;
    RecoveryFile file;
};

// Polls for what a background thread does; the limit only stops a hung test.
template <typename Condition>
bool eventually(Condition condition)
{
    // Checks every 5 ms for up to 10 s, about 2000 tries, then once more, so a condition that
    // turns true during the last sleep still passes.
    for (auto waited = 0ms; waited < 10s; waited += 5ms) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// XDG_STATE_HOME counts only when it is absolute. Empty, relative or tilde values fall back to
// HOME plus .local/state, an absolute XDG value works without HOME, and no absolute value at all
// gives nullopt.
TEST(RecoveryFolder, FollowsXdgStateHomeAndFallsBackToHome)
{
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<fs::path> folder;
    };
    const Case cases[] = {
        {"/var/state", "/home/ann", fs::path("/var/state/skyvane")},
        {"/var/state/", "/home/ann", fs::path("/var/state/skyvane")},
        {nullptr, "/home/ann", fs::path("/home/ann/.local/state/skyvane")},
        {"", "/home/ann", fs::path("/home/ann/.local/state/skyvane")},
        {"state", "/home/ann", fs::path("/home/ann/.local/state/skyvane")},  // relative: ignored
        {"./state", "/home/ann", fs::path("/home/ann/.local/state/skyvane")},
        {"~/state", "/home/ann", fs::path("/home/ann/.local/state/skyvane")},  // no shell expands it
        {nullptr, nullptr, std::nullopt},
        {"rel", "also-rel", std::nullopt},
        {"/s", nullptr, fs::path("/s/skyvane")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        const std::optional<fs::path> got = recovery_folder(c.xdg, c.home);
        ASSERT_EQ(got.has_value(), c.folder.has_value());
        if (got) {
            // Compared after lexically_normal so that a trailing separator in the input, as in the
            // second case, cannot fail the test on spelling alone.
            EXPECT_EQ(got->lexically_normal(), c.folder->lexically_normal());
        }
    }
}

TEST(RecoveryFolder, ComesFromTheEnvironment)
{
    // Both the old value and whether it was set are kept, so the end of the test can restore an
    // unset variable as unset rather than as empty.
    const std::string old_xdg = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    const bool had_xdg = std::getenv("XDG_STATE_HOME") != nullptr;
    ::setenv("XDG_STATE_HOME", "/tmp/some-state", 1);
    EXPECT_EQ(recovery_folder_from_environment(), fs::path("/tmp/some-state/skyvane"));
    ::setenv("XDG_STATE_HOME", "relative", 1);
    // A relative XDG value falls back to HOME, which this test does not set. The assertion
    // therefore needs the test's own HOME to be absolute, and only the shape of the result is
    // checked.
    const std::optional<fs::path> fallback = recovery_folder_from_environment();
    ASSERT_TRUE(fallback.has_value());
    EXPECT_TRUE(fallback->is_absolute());
    EXPECT_EQ(fallback->filename(), "skyvane");
    EXPECT_EQ(fallback->parent_path().filename(), "state");
    if (had_xdg)
        ::setenv("XDG_STATE_HOME", old_xdg.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

// Keys must differ between folders that share a last name or a prefix, stay the same on every
// call, and use only letters, digits, '_', '-' and '.'. This includes a name made of non-ASCII
// bytes.
TEST(RecoveryFolder, EachWorkingFolderHasAKeyOfItsOwn)
{
    const fs::path folders[] = {"/home/ann/levels",    "/home/bob/levels",     "/home/ann/levels2", "/home/ann", "/",
                                "/home/ann/my levels", "/home/ann/n\xC3\xA4me"};
    std::set<std::string> keys;
    for (const fs::path& folder : folders) {
        const std::string key = recovery_folder_key(folder);
        EXPECT_TRUE(keys.insert(key).second) << key;
        EXPECT_EQ(key, recovery_folder_key(folder)) << "the same folder always gets the same key";
        for (char c : key)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.') << key;
    }
    // The key starts with the folder's last name, with spaces turned into '_', or "root" for "/",
    // followed by a dash.
    EXPECT_EQ(recovery_folder_key("/home/ann/levels").substr(0, 7), "levels-");
    EXPECT_EQ(recovery_folder_key("/home/ann/my levels").substr(0, 10), "my_levels-");
    EXPECT_EQ(recovery_folder_key("/").substr(0, 5), "root-");
    // A 200-letter last name gives a key of fixed length, RECOVERY_TAIL_LENGTH + 1 +
    // RECOVERY_HASH_DIGITS, so a long folder name cannot make the file name grow without bound.
    const std::string long_key = recovery_folder_key("/x/" + std::string(200, 'a'));
    EXPECT_EQ(long_key.size(), RECOVERY_TAIL_LENGTH + 1 + RECOVERY_HASH_DIGITS);
}

TEST(RecoveryFolder, EachSessionHasACopyOfItsOwn)
{
    const std::string key = recovery_folder_key("/home/ann/levels");
    // The copy name is the key, a dash, the session and ".OBJ". A session that differs only in its
    // last digit gives another name.
    EXPECT_EQ(recovery_file_name("/home/ann/levels", SESSION), key + "-" + SESSION + ".OBJ");
    EXPECT_NE(recovery_file_name("/home/ann/levels", "20261213-053204-101"),
              recovery_file_name("/home/ann/levels", SESSION));
    // When it started, to the second, and the process.
    const std::string session = new_recovery_session();
    const std::string pid = "-" + std::to_string(::getpid());
    // 15 characters of digits with a dash at index 8, then "-" and the process id. For example,
    // pid 4321 gives 15 + 5 = 20 characters.
    ASSERT_EQ(session.size(), 15 + pid.size()) << session;
    EXPECT_EQ(session.substr(15), pid);
    EXPECT_EQ(session[8], '-');
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14})
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(session[i]))) << session;
}

TEST_F(RecoveryTest, IsWrittenBesideItselfAndRenamedIntoPlace)
{
    const Level first = sample_level(1);
    // why() is empty on success, so comparing it with "" puts the failure text into the test
    // output if the write fails.
    ASSERT_EQ(write_recovery_copy(file, first).why(), "");
    EXPECT_EQ(file.copy.parent_path(), state / "skyvane");
    // The folders are the user's own; the copy too.
    EXPECT_EQ(fs::status(state).permissions() & fs::perms::all, fs::perms::owner_all);
    // fs::perms::all masks off everything but the mode bits. Both created folders must be
    // owner_all (0700), and the copy must be owner read and write only (0600).
    EXPECT_EQ(fs::status(state / "skyvane").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(file.copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const Bytes note = read_bytes(file.note);
    // The note holds the working folder, a newline, the level's name (empty when none is given)
    // and a newline.
    EXPECT_EQ(std::string(note.begin(), note.end()), working.string() + "\n\n");
    EXPECT_EQ(read_bytes(file.copy), encode_project(first));

    // The note follows the level's name.
    const Level second = sample_level(2);
    ASSERT_EQ(write_recovery_copy(file, second, "CASTLE").why(), "");
    const Bytes named = read_bytes(file.note);
    EXPECT_EQ(std::string(named.begin(), named.end()), working.string() + "\nCASTLE\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(state / "skyvane"))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{file.copy.filename(), file.note.filename()}))
        << "nothing is left beside the copy";

    Level expected = as_read_back(second);
    expected.grid[5][5][5] = 42;
    Level got;
    // Stage 5 lies past the copy's three stages, so the read leaves this marker alone. The
    // expected level carries the same marker.
    got.grid[5][5][5] = 42;  // not in the copy: stays
    ASSERT_EQ(read_recovery_copy(file, got).ok(), true);
    EXPECT_EQ(got, expected);

    // Removal takes both the copy and the note. Afterwards a read reports NotFound, the code that
    // the reader thread below accepts as meaning no copy yet.
    ASSERT_EQ(remove_recovery_copy(file).why(), "");
    EXPECT_FALSE(fs::exists(file.copy));
    EXPECT_FALSE(fs::exists(file.note));
    EXPECT_EQ(remove_recovery_copy(file).why(), "") << "removing what is gone is no failure";
    EXPECT_EQ(read_recovery_copy(file, got).error().code, ErrorCode::NotFound);
}

TEST_F(RecoveryTest, TwoWorkingFoldersKeepTwoCopies)
{
    // Same state folder and session, but another working folder: the folder key alone makes the
    // copy name differ.
    const RecoveryFile other = recovery_file_for(state / "skyvane", folder / "other" / "levels", SESSION);
    ASSERT_EQ(write_recovery_copy(file, sample_level(3)).why(), "");
    ASSERT_EQ(write_recovery_copy(other, sample_level(4)).why(), "");
    EXPECT_NE(file.copy, other.copy);
    // Reading into the same Level twice shows that each read sets the title from its own copy.
    Level got = level;
    ASSERT_EQ(read_recovery_copy(file, got).ok(), true);
    EXPECT_EQ(got.title, "RESCUE 3");
    ASSERT_EQ(read_recovery_copy(other, got).ok(), true);
    EXPECT_EQ(got.title, "RESCUE 4");
}

TEST_F(RecoveryTest, ADamagedCopyIsRefusedWhole)
{
    const Bytes good = encode_project(sample_level(5));  // title "RESCUE 5", empty author
    // Offset of stage 1's width byte: the stage count byte, then the title, the empty author and
    // the reserved record of the head. The width cases write there and get "stage 1 width" back.
    const std::size_t first_stage = 1 + 9 + 1 + 11;
    struct Case {
        const char* damage;
        std::function<void(Bytes&)> change;
        const char* why;
    };
    // Each case damages a good copy in one place. The stage count must be 1 to 20 and a width 16
    // to 128. resize(4) keeps the count and three title bytes, and 92 inserted 'A's make the
    // 8-letter title 100 letters long. One byte too few or too many at the end is refused.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "empty file"},
        {"no stages", [](Bytes& b) { b[0] = 0; }, "stage count 0, not 1-20"},
        {"21 stages", [](Bytes& b) { b[0] = 21; }, "stage count 21, not 1-20"},
        {"cut in the title", [](Bytes& b) { b.resize(4); }, "cut short in the title"},
        {"a title of 100 letters", [](Bytes& b) { b.insert(b.begin() + 1, 92, 'A'); }, "title has no end"},
        {"cut in the reserved record", [](Bytes& b) { b.resize(first_stage - 3); }, "cut short in the head"},
        {"narrower than 16", [&](Bytes& b) { b[first_stage] = 15; }, "stage 1 width 15, not 16-128"},
        {"wider than 128", [&](Bytes& b) { b[first_stage] = 129; }, "stage 1 width 129, not 16-128"},
        {"cut in the last stage", [](Bytes& b) { b.pop_back(); }, "cut short in stage 3"},
        {"a byte too many", [](Bytes& b) { b.push_back(0); }, "bytes after the last stage"},
    };
    // The first write creates the folders. Each case then overwrites the copy directly with its
    // damaged bytes, bypassing the writer.
    ASSERT_EQ(write_recovery_copy(file, sample_level(5)).why(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        Bytes bytes = good;
        c.change(bytes);
        write_bytes(file.copy, bytes);
        Level got;
        const Result<void> read = read_recovery_copy(file, got);
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.error().code, ErrorCode::NotFound) << "damaged, not missing";
        EXPECT_EQ(read.why(), c.why);
        EXPECT_EQ(got, Level{}) << "nothing of a damaged copy is loaded";
    }
    // A folder where the copy should be cannot be read either.
    fs::remove(file.copy);
    fs::create_directory(file.copy);
    const Result<void> folder_read = read_recovery_copy(file, level);
    ASSERT_FALSE(folder_read.ok());
    EXPECT_NE(folder_read.error().code, ErrorCode::NotFound) << "damaged, not missing";
}

TEST_F(RecoveryTest, AFolderThatCannotBeWrittenGivesTheReason)
{
    // A file where the state folder should be stops root too.
    write_bytes(state, Bytes{'x'});
    EXPECT_EQ(write_recovery_copy(file, sample_level(1)).why(), "Not a directory");

    // A state folder that is read-only, written as the user nobody.
    fs::remove(state);
    // With the blocking file gone, the write creates the folders again. This good copy is what the
    // failed writes below must leave in place.
    ASSERT_EQ(write_recovery_copy(file, sample_level(1)).why(), "");
    const Bytes kept = read_bytes(file.copy);
    // The scratch folder and state are opened to everyone so the user nobody can reach
    // state/skyvane. That folder is then given to nobody with read and search but no write, so
    // creating a file inside it fails.
    fs::permissions(folder, fs::perms::all);
    fs::permissions(state, fs::perms::all);
    ::chown((state / "skyvane").c_str(), NOBODY, NOBODY);
    fs::permissions(state / "skyvane", fs::perms::owner_read | fs::perms::owner_exec);
    // The child drops to nobody because root is not stopped by mode bits. A status of 0 is
    // required from the child, and the parent then checks that the copy is unchanged.
    const int status = in_child([&] {
        become_nobody();
        EXPECT_EQ(write_recovery_copy(file, sample_level(2)).why(), "Permission denied");
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_bytes(file.copy), kept) << "the copy of the last good write stays";

    // A full disk: the write fails half-way and nothing half-written is left.
    fs::permissions(state / "skyvane", fs::perms::owner_all);
    // With write access back on state/skyvane, only the 100-byte file size limit can make this
    // write fail.
    const int full = run_with_file_size_limit(
        100, [&] { EXPECT_EQ(write_recovery_copy(file, sample_level(3)).why(), "File too large"); });
    EXPECT_EQ(full, 0);
    EXPECT_EQ(read_bytes(file.copy), kept);
    // Two entries remain, the copy and the note, so the temporary file that was cut short is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(state / "skyvane"), fs::directory_iterator()), 2);
}

TEST_F(RecoveryTest, TheWriterKeepsTheNewestLevelAndRemovesTheCopyWhenAllIsSaved)
{
    // A 20 ms delay lets the writer's thread act on its own. Each step is therefore awaited with
    // eventually rather than a fixed sleep.
    RecoveryWriter writer(file, 20ms);
    EXPECT_FALSE(writer.copy_kept());
    for (int i = 0; i < 50; ++i)
        writer.update(sample_level(i), true);
    // Without finish(): the thread writes it on its own, a moment later.
    EXPECT_TRUE(
        eventually([&] { return fs::exists(file.copy) && read_bytes(file.copy) == encode_project(sample_level(49)); }));
    EXPECT_TRUE(eventually([&] { return writer.copy_kept(); }));
    // false marks the level as saved. The writer then removes both the copy and the note, and
    // copy_kept turns false.
    writer.update(sample_level(50), false);
    EXPECT_TRUE(eventually([&] { return !fs::exists(file.copy) && !fs::exists(file.note); }));
    EXPECT_TRUE(eventually([&] { return !writer.copy_kept(); }));
    writer.update(sample_level(51), true);
    // finish returns true here, with level 51's copy already on disk. A second finish after an
    // ignored update also returns true and changes nothing.
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(read_bytes(file.copy), encode_project(sample_level(51)));
    writer.update(sample_level(52), true);  // after finish: ignored
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(read_bytes(file.copy), encode_project(sample_level(51)));
    EXPECT_EQ(writer.take_failure(), std::nullopt);
    // The fixture folder holds only levels and state, so no copy, note or temporary file lands in
    // the working folder or beside it.
    EXPECT_EQ(folder_listing(), (std::vector<std::string>{"levels", "state"})) << "nothing in the working folder";
}

TEST_F(RecoveryTest, FinishWritesAtOnceWithoutWaitingForTheDelay)
{
    // A one-hour delay never passes during the test, so the copy on disk can only come from
    // finish.
    RecoveryWriter writer(file, std::chrono::hours(1));
    writer.update(sample_level(7), true);
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(read_bytes(file.copy), encode_project(sample_level(7)));

    // Nothing handed over: an earlier session's copy is left alone.
    RecoveryWriter idle(file, 20ms);
    // finish returns false when no level was ever handed over.
    EXPECT_FALSE(idle.finish());
    EXPECT_TRUE(fs::exists(file.copy));
}

// Changes that come within the delay are written together: a hundred of them
// make no write until the delay is over (an hour here), then one.
TEST_F(RecoveryTest, ChangesWithinTheDelayMakeOneWrite)
{
    const FileCallLog log;
    // Counts renames onto the copy's path in the logged file calls. Each finished write ends with
    // one such rename.
    const auto copies_written = [&] {
        const std::vector<FileCall> calls = log.calls();
        return std::count_if(calls.begin(), calls.end(), [&](const FileCall& call) {
            return call.what == "rename" && call.path == file.copy.string();
        });
    };
    RecoveryWriter writer(file, std::chrono::hours(1));
    for (int i = 0; i < 100; ++i) {
        writer.update(sample_level(i), true);
        // The 1 ms pause spreads the updates over at least 100 ms, still far inside the one-hour
        // delay.
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(copies_written(), 0) << "written before the delay was over";
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(copies_written(), 1);
    EXPECT_EQ(read_bytes(file.copy), encode_project(sample_level(99)));
}

TEST_F(RecoveryTest, AReaderNeverSeesAHalfWrittenCopy)
{
    std::vector<Level> levels;
    for (int i = 0; i < 300; ++i)
        levels.push_back(sample_level(i));
    const Level base;
    // Delay 0 makes the thread write as soon as it can, so writes and reads overlap as much as
    // possible.
    RecoveryWriter writer(file, 0ms);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            Level got = base;
            const Result<void> read = read_recovery_copy(file, got);
            // NotFound is expected only for reads before the first write. Any other error would be
            // the damaged-copy result that a partly written file gives, as the cases above show.
            EXPECT_TRUE(read.ok() || read.error().code == ErrorCode::NotFound) << read.why();
            ++reads;
        }
    });
    for (const Level& each : levels) {
        writer.update(each, true);
        std::this_thread::sleep_for(1ms);
    }
    writer.finish();
    // done is set only after finish, so the reader keeps reading until the last write is on disk.
    // reads > 0 proves the reader ran at all.
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
}

TEST_F(RecoveryTest, AFailureIsToldOnceAndTheWriterGoesOn)
{
    // A file where the state folder should be makes every write fail with "Not a directory".
    write_bytes(state, Bytes{'x'});
    RecoveryWriter writer(file, 0ms);
    writer.update(sample_level(1), true);
    std::optional<std::string> failure;
    // take_failure is called inside the poll and its result kept, since a second call returns
    // nullopt.
    EXPECT_TRUE(eventually([&] { return (failure = writer.take_failure()).has_value(); }));
    EXPECT_EQ(failure, "Not a directory");
    EXPECT_FALSE(writer.copy_kept());
    writer.update(sample_level(2), true);
    // The second update's write fails too, so finish returns false, yet no second failure is
    // reported.
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(writer.take_failure(), std::nullopt) << "told once";

    // Once the folder can be written again, a new writer keeps its copy.
    fs::remove(state);
    RecoveryWriter again(file, 0ms);
    again.update(sample_level(3), true);
    EXPECT_TRUE(again.finish());
}

}  // namespace
