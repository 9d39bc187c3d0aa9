// A save that fails at any of its files: what stays on disk, and the editor
// state. The failures are made so that they stop root too: a directory where
// a file must go, and a file-size limit for write errors.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "editor/file_commands.h"
#include "level/build_files.h"
#include "level/project_file.h"
#include "tests/files/child_process.h"
#include "tests/files/files_fixture.h"

namespace fs = std::filesystem;

namespace {

// A batch file from an earlier save, with a CR LF ending. Each failed save must leave it as it
// was, unless the batch itself is the blocked file.
const Bytes OLD_BATCH = {'o', 'l', 'd', '\r', '\n'};

// Every regular file of the current folder with its bytes; directories as "<dir>".
std::map<std::string, Bytes> folder_contents()
{
    std::map<std::string, Bytes> contents;
    for (const std::string& name : folder_listing()) {
        // A directory maps to the bytes of "<dir>", so a blocking directory can sit in the same
        // map as the files.
        contents[name] = fs::is_directory(name) ? Bytes{'<', 'd', 'i', 'r', '>'} : read_bytes(name);
    }
    return contents;
}

void set_three_stage_level(Editor& editor)
{
    editor.level.stage_count = 3;
    editor.level.title = "T";
    for (int s = 0; s < 3; ++s)
        fill_stage(editor.level, s, 20 + s, s, 1, s);
    // The stage, cursor and scroll positions are set away from their defaults, so
    // expect_same_model would notice a failed save that changed them.
    editor.state.current_stage = 2;
    editor.state.cursor_column = 30;
    editor.state.scroll_column = 15;
    editor.state.cursor_row = 4;
}

}  // namespace

using SaveFailureTest = FilesTest;

TEST_F(SaveFailureTest, StopsAtTheFirstFileThatCannotBeCreated)
{
    struct Case {
        const char* blocked;
        std::vector<std::string> written;  // complete files of this save, besides the old batch
    };
    // The save writes its files in this order. Blocking one with a directory stops the save there,
    // leaving the earlier files complete and the later ones unwritten.
    const Case cases[] = {
        {"L.OBJ", {}},
        {"L.TMP", {"L.OBJ"}},
        {"L.000", {"L.OBJ", "L.TMP"}},
        {"L.002", {"L.OBJ", "L.TMP", "L.000", "L.001"}},
        {"MKLVL.BAT", {"L.OBJ", "L.TMP", "L.000", "L.001", "L.002"}},
    };
    // What a save that succeeds writes, to compare the pieces with.
    set_three_stage_level(editor);
    const Level before = level;
    const EditorState state = editor_state;
    ASSERT_TRUE(save_level_as(level, "L").ok());
    const std::map<std::string, Bytes> good = folder_contents();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        // Each case starts from an empty folder, so only this case's files are compared.
        for (const std::string& name : folder_listing())
            fs::remove_all(name);
        if (std::string(c.blocked) != "MKLVL.BAT")
            write_bytes("MKLVL.BAT", OLD_BATCH);
        fs::create_directory(c.blocked);
        level = before;
        editor_state = state;

        const Result<void> result = save_level_named(editor, "L");
        EXPECT_FALSE(result.ok());
        // The reason names the file that failed, then the system's text.
        EXPECT_EQ(result.why(), std::string(c.blocked) + ": Is a directory");
        expect_same_model(before, state);

        std::map<std::string, Bytes> expected;
        for (const std::string& name : c.written)
            expected[name] = good.at(name);
        // The blocked name stays a directory: no file of the save replaces it.
        expected[c.blocked] = Bytes{'<', 'd', 'i', 'r', '>'};
        if (std::string(c.blocked) != "MKLVL.BAT")
            expected["MKLVL.BAT"] = OLD_BATCH;
        EXPECT_EQ(folder_contents(), expected);
    }
}

TEST_F(SaveFailureTest, AProjectFileTooLargeToWriteLeavesTheLastGoodSave)
{
    ASSERT_TRUE(save_level_as(level, "L").ok());  // one empty stage: 144 bytes
    const std::map<std::string, Bytes> last_good = folder_contents();

    set_three_stage_level(editor);
    level.stages[1].width = 128;
    const Level before = level;
    const EditorState state = editor_state;
    // A project file of 144 bytes fits under 1000 bytes, but this three-stage level with a
    // 128-wide stage does not. The very first file, L.OBJ, therefore fails.
    const int status = run_with_file_size_limit(1000, [&] {
        const Result<void> result = save_level_named(editor, "L");
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.why(), "L.OBJ: File too large");
        expect_same_model(before, state);
    });
    EXPECT_EQ(status, 0);
    // The folder still equals the earlier save byte for byte, so the failed write left no partial
    // or temporary file.
    EXPECT_EQ(folder_contents(), last_good);
}

TEST_F(SaveFailureTest, ABatchFileTooLargeToWriteLeavesTheOldOne)
{
    write_bytes("MKLVL.BAT", OLD_BATCH);
    editor_state.cursor_column = 9;
    editor_state.scroll_column = 3;
    const Level before = level;
    const EditorState state = editor_state;
    // 144-byte project file and 130-byte stage file fit; the batch of an
    // eight-letter name is 198 bytes.
    const int status = run_with_file_size_limit(150, [&] {
        const Result<void> result = save_level_named(editor, "ABCDEFGH");
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.why(), "MKLVL.BAT: File too large");
        expect_same_model(before, state);
    });
    EXPECT_EQ(status, 0);
    // The project, temporary and stage files of the new name are complete. Only the batch, 198
    // bytes against a 150-byte limit, failed, and it kept its old bytes.
    const std::vector<std::string> expected = {"ABCDEFGH.000", "ABCDEFGH.OBJ", "ABCDEFGH.TMP", "MKLVL.BAT"};
    EXPECT_EQ(folder_listing(), expected);
    EXPECT_EQ(read_bytes("MKLVL.BAT"), OLD_BATCH);
    EXPECT_EQ(fs::file_size("ABCDEFGH.OBJ"), 144u);
}

TEST_F(SaveFailureTest, AStageFileCutShortIsRemoved)
{
    level.stage_count = 2;
    level.stages[0].width = 16;   // 130 bytes
    level.stages[1].width = 128;  // 1,026 bytes
    // Under a 500-byte limit, S.000 is written whole and S.001 fails part-way. The listing shows
    // the cut-short S.001 is removed, while S.TMP and S.000 stay.
    const int status = run_with_file_size_limit(500, [this] {
        const Result<void> result = write_build_inputs(level, "S");
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.why(), "S.001: File too large");
    });
    EXPECT_EQ(status, 0);
    const std::vector<std::string> expected = {"S.000", "S.TMP"};
    EXPECT_EQ(folder_listing(), expected);
    EXPECT_EQ(fs::file_size("S.000"), 130u);
}

TEST_F(SaveFailureTest, AReadOnlyProjectFileIsNotReplaced)
{
    ASSERT_TRUE(save_level_as(level, "L").ok());
    const std::map<std::string, Bytes> last_good = folder_contents();
    fs::permissions("L.OBJ", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The folder stays writable, so a write through a temporary file and a rename could still
    // succeed. The expected failure shows the save respects the read-only mode of L.OBJ itself.
    fs::permissions(folder, fs::perms::all);  // the folder itself stays open to writing

    level.stage_count = 2;
    const Level before = level;
    const EditorState state = editor_state;
    const int status = in_child([&] {
        // Runs as nobody in a child process, since root would not be stopped by the read-only
        // mode.
        become_nobody();
        const Result<void> result = save_level_named(editor, "L");
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.why(), "L.OBJ: Permission denied");
        expect_same_model(before, state);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(folder_contents(), last_good);
}
