// Writing through a temporary file and a rename, and reading a whole file:
// what lands on disk, and the words a failure comes with.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "level/project_file.h"
#include "level/safe_file.h"
#include "tests/files/file_calls.h"
#include "tests/files/files_fixture.h"

namespace fs = std::filesystem;

using SafeFileTest = FilesTest;

TEST_F(SafeFileTest, ReplacesAFileWholeAndLeavesNoTemporaryFile)
{
    // The second write is shorter than the first, so the file must be replaced whole, not
    // overwritten in place. An empty Bytes still produces a file of size 0.
    const Bytes first = {1, 2, 3, 4, 5};
    const Bytes second = {9};
    ASSERT_TRUE(write_file_safely("A.BIN", first).ok());
    EXPECT_EQ(read_bytes("A.BIN"), first);
    ASSERT_TRUE(write_file_safely("A.BIN", second).ok());
    EXPECT_EQ(read_bytes("A.BIN"), second);
    ASSERT_TRUE(write_file_safely("EMPTY", Bytes{}).ok());
    EXPECT_EQ(fs::file_size("EMPTY"), 0u);
    // Only the two written names remain: no temporary file with REPLACEMENT_SUFFIX survives a
    // successful write.
    EXPECT_EQ(folder_listing(), (std::vector<std::string>{"A.BIN", "EMPTY"}));
}

// A save survives a power cut once it has said so: each file is synced
// before it is renamed into place, and the folder after the rename, as the
// recovery copy is.
TEST_F(SafeFileTest, EveryFileOfASaveIsSyncedBeforeItsRenameAndTheFolderAfter)
{
    // The log records a file's fsync under its absolute path and its rename under the relative
    // name, so syncs are looked for as here + "/" + temp.
    const std::string here = fs::current_path().string();
    level.stage_count = 2;
    std::vector<FileCall> calls;
    {
        const FileCallLog log;
        ASSERT_TRUE(save_level_as(level, "L").ok());
        calls = log.calls();
    }
    // Two stages make the save write L.000 and L.001. The files are checked in the order of this
    // list.
    const std::vector<std::string> files = {"L.OBJ", "L.TMP", "L.000", "L.001", "MKLVL.BAT"};
    std::size_t at = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string temp = file + REPLACEMENT_SUFFIX;
        const auto is = [&](const char* what, const std::string& path) {
            return [=](const FileCall& call) { return call.what == what && call.path == path; };
        };
        const auto synced = std::find_if(calls.begin() + at, calls.end(), is("fsync", here + "/" + temp));
        ASSERT_NE(synced, calls.end()) << "the file is not synced";
        const auto renamed = std::find_if(synced, calls.end(), is("rename", file));
        ASSERT_NE(renamed, calls.end()) << "not renamed after its sync";
        EXPECT_EQ(renamed->from, temp);
        const auto folder_synced = std::find_if(renamed, calls.end(), is("fsync", here));
        ASSERT_NE(folder_synced, calls.end()) << "the folder is not synced after the rename";
        // The next file's search starts at this rename, so its sync must come after the previous
        // file's rename. This also checks that the files are written in the listed order.
        at = static_cast<std::size_t>(renamed - calls.begin());
    }
}

TEST_F(SafeFileTest, AFailedWriteSaysWhyAndLeavesWhatWasThere)
{
    write_bytes("plain", Bytes{7});
    fs::create_directory("FOLDER");
    struct Case {
        const char* path;
        const char* why;
    };
    // A directory as the target, a path through a regular file, and a missing folder. The expected
    // words are the system's error text.
    const Case cases[] = {
        {"FOLDER", "Is a directory"},
        {"plain/X", "Not a directory"},
        {"MISSING/X", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const Result<void> result = write_file_safely(c.path, Bytes{1, 2});
        EXPECT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.why(), c.why) << c.path;
    }
    // After the failures no temporary file is left, FOLDER stays empty, and plain keeps its one
    // byte.
    EXPECT_EQ(folder_listing(), (std::vector<std::string>{"FOLDER", "plain"}));
    EXPECT_TRUE(fs::is_empty("FOLDER"));
    EXPECT_EQ(read_bytes("plain"), Bytes{7});
}

TEST_F(SafeFileTest, ReadsAWholeFileOrSaysWhyNot)
{
    const Bytes content = {0, 1, 2, 0xFF, 0x1A};
    write_bytes("FILE", content);
    write_bytes("EMPTY", Bytes{});
    fs::create_directory("FOLDER");
    // Starting with two bytes shows that a read replaces the buffer's contents rather than
    // appending to them.
    Bytes bytes = {42, 42};

    ASSERT_TRUE(read_whole_file("FILE", bytes).ok());
    EXPECT_EQ(bytes, content);
    ASSERT_TRUE(read_whole_file("EMPTY", bytes).ok());
    EXPECT_TRUE(bytes.empty());

    struct Case {
        const char* path;
        const char* why;
    };
    // A missing file and a folder get the reader's own words. A path through a regular file gets
    // the system's text.
    const Case cases[] = {
        {"MISSING", "no such file"},
        {"FOLDER", "is a folder"},
        {"FILE/X", "Not a directory"},
    };
    for (const Case& c : cases) {
        const Result<void> result = read_whole_file(c.path, bytes);
        EXPECT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.why(), c.why) << c.path;
    }
}
