// The recovery copies through the headless runner as a process: kept when
// the keys run out with unsaved changes, gone after a clean save or an undo
// back to it, one per session whatever order sessions come in, brought back
// with --recover [N], listed, discarded, pruned only when their folder is
// gone and they are old, refused when missing or damaged, and a state folder
// that cannot be written, said once.
#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "editor/recovery_copies.h"
#include "level/level_format.h"
#include "tests/editor/editor_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* KEPT_LINE = "Your unsaved changes are kept: editor_headless --recover brings them back.\n";
constexpr int NOBODY = 65534;

// A working folder with the editor's files, and a state folder of its own.
class RecoveryRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = scratch.path / "levels";
        state = scratch.path / "state";
        fs::create_directories(work);
        copy_assets(work);
        here = fs::canonical(work);
        file = recovery_file_for(state / "skyvane", here, "20260101-000000-1");
    }

    ProcessResult run(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {}) const
    {
        std::vector<std::string> command = prefix;
        command.insert(command.end(), {"env", "XDG_STATE_HOME=" + state.string(), headless_runner_path()});
        command.insert(command.end(), args.begin(), args.end());
        return run_process(work, command);
    }

    // The project file that saving after these keys writes.
    std::vector<std::uint8_t> saved_after(const std::string& keys) const
    {
        TempFolder other;
        copy_assets(other.path);
        const ProcessResult saved =
            run_process(other.path, {"env", "XDG_STATE_HOME=" + state.string() + "-other", headless_runner_path(),
                                     "--keys", keys + " F2 \"REF\" Enter"});
        EXPECT_EQ(saved.status, 0) << saved.err;
        return read_bytes(other.path / "REF.OBJ");
    }

    // This folder's copies, newest first.
    std::vector<RecoveryCopy> copies() const
    {
        Result<std::vector<RecoveryCopy>> listed = list_recovery_copies(state / "skyvane", here);
        return listed ? std::move(*listed) : std::vector<RecoveryCopy>{};
    }

    // The one copy there is; an empty one when there is not exactly one.
    RecoveryFile only_copy() const
    {
        const std::vector<RecoveryCopy> all = copies();
        EXPECT_EQ(all.size(), 1u);
        return all.size() == 1 ? all[0].file : RecoveryFile{};
    }

    std::vector<std::string> state_files() const
    {
        std::vector<std::string> names;
        if (fs::is_directory(state / "skyvane"))
            for (const auto& entry : fs::directory_iterator(state / "skyvane"))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder scratch;
    fs::path work;
    fs::path here;  // the working folder as the copies name it
    fs::path state;
    RecoveryFile file;  // a copy's names, for copies a test makes itself
};

// The level a project file's bytes hold, loaded as F3 loads it.
Level loaded(const std::vector<std::uint8_t>& bytes)
{
    Level level;
    const DecodedProject decoded = decode_project(bytes);
    EXPECT_TRUE(decoded.project.has_value()) << decoded.error.reason;
    if (decoded.project)
        apply_project(*decoded.project, level);
    return level;
}

// The level in a recovery copy.
Level recovered(const RecoveryFile& copy)
{
    Level level;
    EXPECT_EQ(read_recovery_copy(copy, level).why(), "") << copy.copy;
    return level;
}

std::string last_line(const std::string& text)
{
    const std::size_t start = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
    return start == std::string::npos ? text : text.substr(start + 1);
}

std::size_t line_count(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

void set_written(const fs::path& path, std::time_t when)
{
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

constexpr const char* KEYS = "d Space Right s Space F10 F8 \"ABC\" z t F1 \"SKY\" Enter \"ME\" Enter";

TEST_F(RecoveryRunner, KeysRunningOutKeepTheCopyAndRecoverBringsItBack)
{
    const ProcessResult first = run({"--keys", KEYS});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out.substr(first.out.size() - std::string(KEPT_LINE).size()), KEPT_LINE);
    const std::vector<std::uint8_t> expected = saved_after(KEYS);
    ASSERT_FALSE(expected.empty());
    const RecoveryFile kept = only_copy();
    EXPECT_EQ(read_bytes(kept.copy), expected) << "the copy holds the level in the project file's format";
    EXPECT_EQ(state_files(), (std::vector<std::string>{kept.copy.filename(), kept.note.filename()}));
    for (const auto& entry : fs::directory_iterator(work))
        EXPECT_NE(entry.path().extension(), ".OBJ") << "nothing written in the working folder";

    // Started from the copy: the same level, still unsaved, so the copy stays,
    // the recovered session's own now, while the changes are not in a
    // project file...
    const ProcessResult again = run({"--recover", "--keys", "Right"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out.substr(again.out.size() - std::string(KEPT_LINE).size()), KEPT_LINE);
    const RecoveryFile taken = only_copy();
    EXPECT_NE(taken.copy, kept.copy);
    EXPECT_EQ(read_bytes(taken.copy), expected);
    // ...and goes once they are.
    const ProcessResult saved = run({"--recover", "--keys", "F2 \"MINE\" Enter"});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out.find(KEPT_LINE), std::string::npos);
    EXPECT_EQ(read_bytes(work / "MINE.OBJ"), expected);
    EXPECT_EQ(state_files(), std::vector<std::string>{});
}

TEST_F(RecoveryRunner, NoCopyAfterACleanSaveOrAnUndoBackToIt)
{
    for (const char* keys : {"d Space F2 \"SAVED\" Enter", "d Space Ctrl+Z", "d Space F2 \"S\" Enter Del Ctrl+Z",
                             "Right Down a", "F3 \"SAVED\" Enter"}) {
        SCOPED_TRACE(keys);
        const ProcessResult run_result = run({"--keys", keys});
        EXPECT_EQ(run_result.status, 0) << run_result.err;
        EXPECT_EQ(run_result.out.find(KEPT_LINE), std::string::npos);
        EXPECT_EQ(run_result.out.substr(run_result.out.size() - 2), "\n\n");
        EXPECT_EQ(state_files(), std::vector<std::string>{});
    }
    // A copy from an earlier session: said at start, with how to list it,
    // and left alone by later sessions, whatever they do.
    run({"--keys", "d Space"});
    const RecoveryFile earlier = only_copy();
    const std::vector<std::uint8_t> earlier_bytes = read_bytes(earlier.copy);
    ASSERT_FALSE(earlier_bytes.empty());
    for (const char* keys : {"Space Right", "d d Space Ctrl+Z", "s Space F2 \"S2\" Enter"}) {
        SCOPED_TRACE(keys);
        const ProcessResult notice = run({"--keys", keys});
        EXPECT_EQ(notice.err,
                  "This folder has 1 recovery copy of unsaved changes: editor_headless --list-recovery lists it, "
                  "editor_headless --recover brings it back.\n");
        EXPECT_EQ(notice.out.find(KEPT_LINE), std::string::npos);
        EXPECT_EQ(only_copy().copy, earlier.copy);
        EXPECT_EQ(read_bytes(earlier.copy), earlier_bytes);
    }
}

TEST_F(RecoveryRunner, RecoverWithoutASoundCopyRefusesInOneLine)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> copy;  // empty: no copy at all
        const char* says;
    };
    const Case cases[] = {
        {"no copy", {}, "No recovery copy of unsaved changes for "},
        {"an earlier version's copy, damaged", {3, 'A', 0}, "is damaged (cut short in the author)"},
        {"damaged", {3, 'A', 0}, "is damaged (cut short in the author)"},
        {"empty", {0xFF}, "is damaged (stage count 255, not 1-20)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(state);
        if (!c.copy.empty()) {
            fs::create_directories(file.folder);
            const fs::path path = std::string(c.what).starts_with("an earlier")
                                      ? file.folder / (recovery_folder_key(here) + ".OBJ")
                                      : file.copy;
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(c.copy.data()), static_cast<std::streamsize>(c.copy.size()));
        }
        const ProcessResult refused = run({"--recover", "--keys", "d Space", "--png", "shot.png"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "") << "no farewell: the editor never started";
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(work / "shot.png"));
        if (!c.copy.empty()) {
            ASSERT_EQ(copies().size(), 1u);
            EXPECT_EQ(read_bytes(copies()[0].file.copy), c.copy) << "a damaged copy is left for a person to look at";
        }
    }
}

TEST_F(RecoveryRunner, AStateFolderThatCannotBeWrittenIsSaidOnceAndTheEditorGoesOn)
{
    // Root is stopped by a file where the folder should be; the user nobody
    // also by a folder that is not theirs.
    struct Case {
        const char* what;
        std::vector<std::string> prefix;
        const char* why;
    };
    const Case cases[] = {
        {"a file in the way", {}, "Not a directory"},
        {"not the user's folder",
         {"setpriv", "--reuid=" + std::to_string(NOBODY), "--regid=" + std::to_string(NOBODY), "--clear-groups"},
         "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prefix.empty()) {
            fs::remove_all(state);
            std::ofstream(state) << "a file";
        } else {
            // The working folder is theirs, the state folder root's.
            fs::remove_all(state);
            fs::create_directories(state / "skyvane");
            ASSERT_EQ(::chown(work.c_str(), NOBODY, NOBODY), 0);
        }
        const ProcessResult result =
            run({"--keys", "d Space Right Space Right Space", "--every-frame", "--raw", "f.raw"}, c.prefix);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out.find(KEPT_LINE), std::string::npos) << "no copy is claimed";
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "[" << result.err << "]";
        EXPECT_NE(result.err.find(c.why), std::string::npos) << result.err;
        // Shown once, on the frame after the first change, in the bottom row.
        const std::string news = std::string("no recovery copy: ") + c.why;
        int frames = 0;
        int frames_with_news = 0;
        for (const auto& entry : fs::directory_iterator(work)) {
            if (entry.path().extension() != ".raw")
                continue;
            ++frames;
            const std::vector<std::uint8_t> raw = read_bytes(entry.path());
            ASSERT_EQ(raw.size(), 64768u);
            // The row's first character cell: ink in colour 13 where 'n' has it.
            bool pink = false;
            for (int y = 190; y < 198; ++y)
                for (int x = 0; x < 8; ++x)
                    pink = pink || raw[y * 320 + x] == 13;
            frames_with_news += pink ? 1 : 0;
        }
        EXPECT_EQ(frames, 7);
        EXPECT_EQ(frames_with_news, 1);
        for (const auto& entry : fs::directory_iterator(work))
            if (entry.path().extension() == ".raw")
                fs::remove(entry.path());
        EXPECT_EQ(state_files(), std::vector<std::string>{});
    }
}

// Two sessions one after the other, both quitting unsaved: two copies, each
// its session's level exactly; a recovered session that saves removes its
// copy and only that.
TEST_F(RecoveryRunner, SessionsOneAfterTheOtherKeepACopyEach)
{
    const std::string first_keys = "d Space Right Space Right Space F10 F8 z";
    const std::string second_keys = "s s Space F1 \"TWO\" Enter Enter";
    ASSERT_EQ(run({"--keys", first_keys}).status, 0);
    const ProcessResult second = run({"--keys", second_keys});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(last_line(second.out), KEPT_LINE) << "the newest: --recover with no number";
    const std::vector<std::uint8_t> first_file = saved_after(first_keys);
    const std::vector<std::uint8_t> second_file = saved_after(second_keys);
    ASSERT_NE(first_file, second_file);

    std::vector<RecoveryCopy> both = copies();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(read_bytes(both[0].file.copy), second_file);
    EXPECT_EQ(read_bytes(both[1].file.copy), first_file);
    EXPECT_EQ(recovered(both[0].file), loaded(second_file));
    EXPECT_EQ(recovered(both[1].file), loaded(first_file));

    const ProcessResult listed = run({"--list-recovery"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "");
    ASSERT_EQ(line_count(listed.out), 2u) << listed.out;
    EXPECT_TRUE(listed.out.starts_with("1  ")) << listed.out;
    EXPECT_NE(listed.out.find("  1 stage, 1 cell\n2  "), std::string::npos) << listed.out;
    EXPECT_TRUE(listed.out.ends_with("  2 stages, 3 cells\n")) << listed.out;

    // The older one, recovered and left as it was: still number 2.
    const ProcessResult looked = run({"--recover", "2", "--keys", "Right Right"});
    EXPECT_EQ(looked.status, 0) << looked.err;
    EXPECT_EQ(last_line(looked.out), "Your unsaved changes are kept: editor_headless --recover 2 brings them back.\n");
    both = copies();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(read_bytes(both[1].file.copy), first_file);

    // Recovered and saved: that copy goes, the other stays as it was.
    const RecoveryFile untouched = both[0].file;
    const ProcessResult saved = run({"--recover", "2", "--keys", "F2 \"FIRST\" Enter"});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(read_bytes(work / "FIRST.OBJ"), first_file);
    ASSERT_EQ(copies().size(), 1u);
    EXPECT_EQ(copies()[0].file.copy, untouched.copy);
    EXPECT_EQ(read_bytes(untouched.copy), second_file);

    // Recovered, changed, and brought back to what it was saved as: gone too.
    ASSERT_EQ(run({"--recover", "--keys", "F2 \"SECOND\" Enter Del Ctrl+Z"}).status, 0);
    EXPECT_EQ(read_bytes(work / "SECOND.OBJ"), second_file);
    EXPECT_EQ(state_files(), std::vector<std::string>{});
    const ProcessResult none = run({"--list-recovery"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "no recovery copies\n");
}

// Sessions in one folder at the same time each keep their own copy.
TEST_F(RecoveryRunner, SessionsAtTheSameTimeKeepACopyEach)
{
    const std::vector<std::string> scripts = {"d Space", "d d Space Right Space", "s Space F10",
                                              "a Space F1 \"AT\" Enter Enter"};
    std::string together;
    std::set<std::vector<std::uint8_t>> expected;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        together += shell_quoted(headless_runner_path()) + " --keys " + shell_quoted(scripts[i] + " Right*300") +
                    " >out" + std::to_string(i) + ".txt 2>&1 & ";
        expected.insert(saved_after(scripts[i] + " Right*300"));
    }
    const ProcessResult all =
        run_process(work, {"env", "XDG_STATE_HOME=" + state.string(), "sh", "-c", together + "wait"});
    EXPECT_EQ(all.status, 0) << all.err;
    std::set<std::vector<std::uint8_t>> kept;
    for (const RecoveryCopy& copy : copies())
        kept.insert(read_bytes(copy.file.copy));
    EXPECT_EQ(copies().size(), scripts.size());
    EXPECT_EQ(kept, expected);
}

TEST_F(RecoveryRunner, DiscardRecoveryShowsWhatItRemoves)
{
    for (const char* keys : {"d Space", "d d Space Right Space", "s Space F10"})
        ASSERT_EQ(run({"--keys", keys}).status, 0);
    const std::vector<RecoveryCopy> three = copies();
    ASSERT_EQ(three.size(), 3u);
    const std::vector<std::string> listed = lines_of(run({"--list-recovery"}).out);
    ASSERT_EQ(listed.size(), 3u);

    const ProcessResult one = run({"--discard-recovery", "2"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "Removing " + listed[1] + "\n");
    std::vector<RecoveryCopy> left = copies();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].file.copy, three[0].file.copy);
    EXPECT_EQ(left[1].file.copy, three[2].file.copy);
    EXPECT_FALSE(fs::exists(three[1].file.note));

    struct Refusal {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Refusal refusals[] = {
        {{"--discard-recovery", "3"}, 1, "no recovery copy 3: this folder has 2"},
        {{"--discard-recovery", "0"}, 2, "usage"},
        {{"--discard-recovery", "some"}, 2, "usage"},
        {{"--discard-recovery"}, 2, "usage"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.args.back());
        const ProcessResult refused = run(r.args);
        EXPECT_EQ(refused.status, r.status);
        EXPECT_NE(refused.err.find(r.says), std::string::npos) << refused.err;
        EXPECT_EQ(copies().size(), 2u);
    }

    const ProcessResult all = run({"--discard-recovery", "all"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(line_count(all.out), 2u) << all.out;
    EXPECT_TRUE(all.out.starts_with("Removing 1  ")) << all.out;
    EXPECT_NE(all.out.find("\nRemoving 2  "), std::string::npos) << all.out;
    EXPECT_EQ(state_files(), std::vector<std::string>{});
    const ProcessResult none = run({"--discard-recovery", "all"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "no recovery copies\n");
}

// Copies whose folder is gone go once they are 30 days old, said in one
// line at start; a copy whose folder is there stays however old it is.
TEST_F(RecoveryRunner, OnlyOldCopiesOfVanishedFoldersArePruned)
{
    const std::time_t now = std::time(nullptr);
    const std::time_t day = 24 * 60 * 60;
    const fs::path gone = scratch.path / "gone";
    const Level level;
    const RecoveryFile old_gone = recovery_file_for(state / "skyvane", gone, "20250101-000000-1");
    const RecoveryFile young_gone = recovery_file_for(state / "skyvane", gone, "20250101-000000-2");
    const RecoveryFile old_here = recovery_file_for(state / "skyvane", here, "20250101-000000-3");
    for (const auto& [copy, age] : {std::pair{old_gone, 31 * day}, {young_gone, 29 * day}, {old_here, 400 * day}}) {
        ASSERT_EQ(write_recovery_copy(copy, level).why(), "");
        set_written(copy.copy, now - age);
    }
    const ProcessResult started = run({"--keys", "Right"});
    EXPECT_EQ(started.status, 0);
    EXPECT_EQ(started.err,
              "Removed 1 recovery copy older than 30 days of folders that no longer exist: " + gone.string() +
                  "\n"
                  "This folder has 1 recovery copy of unsaved changes: editor_headless --list-recovery "
                  "lists it, editor_headless --recover brings it back.\n");
    EXPECT_FALSE(fs::exists(old_gone.copy));
    EXPECT_FALSE(fs::exists(old_gone.note));
    EXPECT_TRUE(fs::exists(young_gone.copy));
    EXPECT_TRUE(fs::exists(old_here.copy));
    EXPECT_EQ(run({"--keys", "Right"}).err.find("Removed"), std::string::npos) << "said once";

    // Listing and discarding prune nothing.
    set_written(young_gone.copy, now - 31 * day);
    run({"--list-recovery"});
    run({"--discard-recovery", "all"});
    EXPECT_TRUE(fs::exists(young_gone.copy));
}

// A damaged copy is listed as damaged and never started from: --recover
// takes the newest sound one.
TEST_F(RecoveryRunner, ADamagedCopyIsListedButNotOffered)
{
    ASSERT_EQ(run({"--keys", "d Space"}).status, 0);
    const std::vector<std::uint8_t> sound = read_bytes(only_copy().copy);
    fs::create_directories(file.folder);
    std::ofstream(file.copy, std::ios::binary) << "\x03"
                                                  "A";
    set_written(file.copy, std::time(nullptr) + 60);

    const ProcessResult listed = run({"--list-recovery"});
    EXPECT_EQ(listed.status, 0);
    ASSERT_EQ(line_count(listed.out), 2u) << listed.out;
    const std::string newest = listed.out.substr(0, listed.out.find('\n'));
    EXPECT_TRUE(newest.ends_with("  damaged: cut short in the title")) << listed.out;
    EXPECT_TRUE(listed.out.ends_with("  1 stage, 1 cell\n")) << listed.out;

    const ProcessResult refused = run({"--recover", "1", "--keys", "F2 \"NO\" Enter"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "The recovery copy " + file.copy.string() +
                               " is damaged (cut short in the title); nothing was loaded.\n");
    EXPECT_FALSE(fs::exists(work / "NO.OBJ"));
    const ProcessResult far = run({"--recover", "3"});
    EXPECT_EQ(far.status, 1);
    EXPECT_EQ(far.err,
              "No recovery copy 3 for " + here.string() + ": it has 2; editor_headless --list-recovery lists them.\n");

    const ProcessResult newest_sound = run({"--recover", "--keys", "F2 \"YES\" Enter"});
    EXPECT_EQ(newest_sound.status, 0) << newest_sound.err;
    EXPECT_EQ(read_bytes(work / "YES.OBJ"), sound);
    ASSERT_EQ(copies().size(), 1u);
    EXPECT_TRUE(copies()[0].damaged) << "left for a person to look at";
}

}  // namespace
