// The build inputs and MKLVL.BAT that every save leaves beside the project file.
#include <filesystem>
#include <string>

#include "level/build_files.h"
#include "level/project_file.h"
#include "tests/files/files_fixture.h"

namespace fs = std::filesystem;

using BuildFilesTest = FilesTest;

namespace {

// Copies the bytes one for one into a string, so a batch file can be compared as text with its CR
// LF endings.
std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Returns the count bytes that start at from; from + count must not pass the end of bytes, since
// no bounds are checked.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

}  // namespace

TEST_F(BuildFilesTest, HeaderOfEmptyTextsIs16Bytes)
{
    ASSERT_TRUE(save_level_as(level, "L").ok());
    // By the rule the next test checks, the .TMP file is 04 00 followed by the project's head,
    // which is 14 bytes when title and author are empty: 2 + 14 = 16.
    const Bytes expected = {0x04, 0x00, 0x01, 0x00, 0x00, 0x2D, 0x2D, 0x2D,
                            0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x00, 0x00, 0x00};
    EXPECT_EQ(read_bytes("L.TMP"), expected);
}

TEST_F(BuildFilesTest, HeaderAndStageFilesAreThePiecesOfTheProjectFile)
{
    level.stage_count = 3;
    level.title = "SKY";
    level.author = "VANE!";
    const int widths[] = {16, 128, 45};
    for (int s = 0; s < 3; ++s)
        fill_stage(s, widths[s], 10 + s, s, s);
    ASSERT_TRUE(save_level_as(level, "PIECES").ok());

    const Bytes project = read_bytes("PIECES.OBJ");
    // The project's head is 14 bytes that do not depend on the texts, plus one byte per letter of
    // "SKY" and "VANE!", 22 bytes in all.
    const std::size_t head = 14 + 3 + 5;
    Bytes header = {0x04, 0x00};
    const Bytes level_head = slice(project, 0, head);
    header.insert(header.end(), level_head.begin(), level_head.end());
    EXPECT_EQ(read_bytes("PIECES.TMP"), header);

    std::size_t at = head;
    for (int s = 0; s < 3; ++s) {
        // Each stage record is a width byte, a time-and-task byte and 8 tile codes per column, so
        // widths 16, 128 and 45 give 130, 1026 and 362 bytes.
        const std::size_t record = 2 + 8 * static_cast<std::size_t>(widths[s]);
        EXPECT_EQ(read_bytes("PIECES.00" + std::to_string(s)), slice(project, at, record)) << "stage " << s;
        at += record;
    }
    // The head and the three records, 22 + 130 + 1026 + 362 = 1540 bytes, account for the whole
    // project file.
    EXPECT_EQ(at, project.size());
}

TEST_F(BuildFilesTest, ThreeStagesSavedAsL1)
{
    level.stage_count = 3;
    ASSERT_TRUE(save_level_as(level, "L1").ok());
    // The listing is sorted and covers the whole fresh folder, so a save leaves exactly these
    // files and nothing else.
    const std::vector<std::string> expected_files = {"L1.000", "L1.001", "L1.002", "L1.OBJ", "L1.TMP", "MKLVL.BAT"};
    EXPECT_EQ(folder_listing(), expected_files);
    const std::string batch = text_of(read_bytes("MKLVL.BAT"));
    // 138 is 118 fixed characters plus 2 for each of the ten places where the base name "L1"
    // appears; the last-save test uses the same count.
    EXPECT_EQ(batch.size(), 138u);
    EXPECT_EQ(batch,
              "KZ.EXE L1.KZ L1.0??\r\n"
              "COPY /B L1.TMP+L1.KZ /B L1.BIN\r\n"
              "VARPACK L1.BIN 86 Skyvane level file\r\n"
              "DEL L1.0??\r\n"
              "DEL L1.TMP\r\n"
              "DEL L1.BIN\r\n"
              "DEL L1.KZ\r\n");
}

TEST_F(BuildFilesTest, StageIndexHasTwoDigitsAfterTheZero)
{
    level.stage_count = 20;
    for (int s = 0; s < 20; ++s)
        fill_stage(s, 16 + s, 0, 0, s);
    ASSERT_TRUE(save_level_as(level, "N").ok());
    for (int s = 0; s < 20; ++s) {
        char name[16];
        // Stage s is written to N.0 followed by s in two digits, so stage 10 goes to N.010 and not
        // to N.10.
        std::snprintf(name, sizeof name, "N.0%02d", s);
        EXPECT_EQ(fs::file_size(name), 2u + 8 * (16 + s)) << name;
    }
    // The first byte of a stage file is the stage's width, here 16 + 10.
    EXPECT_EQ(read_bytes("N.010")[0], 26);  // stage 10, width 26
    // Only stage_count files are written, so 20 stages stop at N.019.
    EXPECT_FALSE(fs::exists("N.020"));
}

TEST_F(BuildFilesTest, FewerStagesLeaveTheEarlierStageFiles)
{
    level.stage_count = 5;
    fill_stage(4, 60, 0, 0, 4);
    ASSERT_TRUE(save_level_as(level, "L").ok());
    const Bytes old_stage_4 = read_bytes("L.004");
    // A save with three stages neither deletes nor rewrites L.003 and L.004 from the five-stage
    // save.
    level.stage_count = 3;
    ASSERT_TRUE(save_level_as(level, "L").ok());
    EXPECT_TRUE(fs::exists("L.003"));
    EXPECT_EQ(read_bytes("L.004"), old_stage_4);
}

TEST_F(BuildFilesTest, TheBatchBuildsTheLastSave)
{
    ASSERT_TRUE(save_level_as(level, "FIRST").ok());
    ASSERT_TRUE(save_level_as(level, "SECOND").ok());
    const std::string batch = text_of(read_bytes("MKLVL.BAT"));
    // MKLVL.BAT is replaced on each save, not appended to, so it names only the last base name.
    EXPECT_EQ(batch.find("FIRST"), std::string::npos);
    EXPECT_EQ(batch.substr(0, 32), "KZ.EXE SECOND.KZ SECOND.0??\r\nCOP");
    // "SECOND" has six letters and appears ten times: 118 + 60 = 178.
    EXPECT_EQ(batch.size(), 118u + 10 * 6);
}

TEST_F(BuildFilesTest, WritersFailOnAPathThroughARegularFile)
{
    // Because plain is a regular file, plain/L cannot be created, and the listing shows that no
    // partial output was left beside it.
    write_bytes("plain", Bytes{1});
    EXPECT_FALSE(write_build_inputs(level, "plain/L").ok());
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"plain"});
}
