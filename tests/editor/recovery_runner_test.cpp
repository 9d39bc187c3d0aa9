// The recovery copy through the headless runner as a process: kept when the
// keys run out with unsaved changes, gone after a clean save or an undo back
// to it, brought back with --recover, refused when missing or damaged, and
// a state folder that cannot be written, said once.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "editor/recovery_file.h"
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
        file = recovery_file_for(state / "skyvane", fs::canonical(work));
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
    fs::path state;
    RecoveryFile file;
};

constexpr const char* KEYS = "d Space Right s Space F10 F8 \"ABC\" z t F1 \"SKY\" Enter \"ME\" Enter";

TEST_F(RecoveryRunner, KeysRunningOutKeepTheCopyAndRecoverBringsItBack)
{
    const ProcessResult first = run({"--keys", KEYS});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out.substr(first.out.size() - std::string(KEPT_LINE).size()), KEPT_LINE);
    const std::vector<std::uint8_t> expected = saved_after(KEYS);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(read_bytes(file.copy), expected) << "the copy holds the level in the project file's format";
    EXPECT_EQ(state_files(), (std::vector<std::string>{file.copy.filename(), file.note.filename()}));
    for (const auto& entry : fs::directory_iterator(work))
        EXPECT_NE(entry.path().extension(), ".OBJ") << "nothing written in the working folder";

    // Started from the copy: the same level, still unsaved, so the copy stays
    // while the changes are not in a project file...
    const ProcessResult again = run({"--recover", "--keys", "Right"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out.substr(again.out.size() - std::string(KEPT_LINE).size()), KEPT_LINE);
    EXPECT_EQ(read_bytes(file.copy), expected);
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
        EXPECT_FALSE(fs::exists(file.copy));
    }
    // A copy from an earlier session: said at start, and kept by a session
    // that changes nothing; the first change replaces it, and an undo back
    // to the start then leaves nothing unsaved.
    run({"--keys", "d Space"});
    const std::vector<std::uint8_t> earlier = read_bytes(file.copy);
    ASSERT_FALSE(earlier.empty());
    const ProcessResult notice = run({"--keys", "Space Right"});
    EXPECT_EQ(std::count(notice.err.begin(), notice.err.end(), '\n'), 1) << notice.err;
    EXPECT_NE(notice.err.find("editor_headless --recover"), std::string::npos) << notice.err;
    EXPECT_EQ(notice.out.find(KEPT_LINE), std::string::npos);
    EXPECT_EQ(read_bytes(file.copy), earlier);
    run({"--keys", "d d Space Ctrl+Z"});
    EXPECT_FALSE(fs::exists(file.copy));
}

TEST_F(RecoveryRunner, RecoverWithoutASoundCopyRefusesInOneLine)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> copy;   // empty: no copy at all
        const char* says;
    };
    const Case cases[] = {
        {"no copy", {}, "No recovery copy of unsaved changes for "},
        {"damaged", {3, 'A', 0}, "is damaged (cut short in the author)"},
        {"empty", {0xFF}, "is damaged (stage count 255, not 1-20)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(state);
        if (!c.copy.empty()) {
            fs::create_directories(file.folder);
            std::ofstream(file.copy, std::ios::binary)
                .write(reinterpret_cast<const char*>(c.copy.data()), static_cast<std::streamsize>(c.copy.size()));
        }
        const ProcessResult refused = run({"--recover", "--keys", "d Space", "--png", "shot.png"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "") << "no farewell: the editor never started";
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(work / "shot.png"));
        if (!c.copy.empty()) {
            EXPECT_EQ(read_bytes(file.copy), c.copy) << "a damaged copy is left for a person to look at";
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
        EXPECT_FALSE(fs::exists(file.copy));
    }
}

}  // namespace
