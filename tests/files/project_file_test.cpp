// The project file: its bytes, save then load, and every file load refuses.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/file_commands.h"
#include "level/project_file.h"
#include "tests/files/files_fixture.h"

namespace fs = std::filesystem;

namespace {

// The eleven bytes every head carries right after the author's terminator; the expected files and
// hand_project both use them, so the size sums below count eleven for them.
const Bytes RESERVED = {0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x00, 0x00, 0x00};

// What the writers append, behind bytes already there.
const Bytes BEFORE = {0xEE, 0xEE};

// Checks that the two bytes placed in front survived, then returns only what came after them, so a
// writer that clears or overwrites its buffer fails here instead of passing.
Bytes appended(const Bytes& out)
{
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 2), BEFORE) << "a writer changed what was there";
    return Bytes(out.begin() + 2, out.end());
}

Bytes stage_record_bytes(const Level& level, int stage)
{
    Bytes out = BEFORE;
    write_stage_record(out, level, stage);
    return appended(out);
}

Bytes level_head_bytes(const Level& level)
{
    Bytes out = BEFORE;
    write_level_head(out, level);
    return appended(out);
}

// A project file put together by hand, independent of the writer.
struct HandStage {
    int width;
    std::uint8_t time_and_task;
    std::uint8_t tile;  // every tile of the stage
};

// Byte layout: a count byte, the title, 0, the author, 0, the reserved bytes, then per stage a
// width byte, a time/task byte and the tiles. The count is taken apart from stages.size(), so a
// test can write a count that disagrees with the records that follow.
Bytes hand_project(int count, const std::string& title, const std::string& author, const std::vector<HandStage>& stages)
{
    Bytes bytes = {static_cast<std::uint8_t>(count)};
    bytes.insert(bytes.end(), title.begin(), title.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), author.begin(), author.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), RESERVED.begin(), RESERVED.end());
    for (const HandStage& stage : stages) {
        // The width goes in as one byte, so widths up to 255 (such as the 200 used below) can be
        // written, though load refuses them.
        bytes.push_back(static_cast<std::uint8_t>(stage.width));
        bytes.push_back(stage.time_and_task);
        // Eight tile bytes per column, all equal to stage.tile; width 16 gives 128 tile bytes.
        bytes.insert(bytes.end(), static_cast<std::size_t>(8 * stage.width), stage.tile);
    }
    return bytes;
}

// A level that differs from whatever a test saves in every field.
void fill_other_level(Level& level)
{
    // Every field is set away from the saved values, so a field the loader forgot to write shows
    // up as a mismatch.
    level.stage_count = 20;
    level.title = "OLD TITLE";
    level.author = "OLD AUTHOR";
    for (int s = 0; s < MAX_STAGES; ++s)
        fill_stage(level, s, 100, 5, 2, 99);
}

}  // namespace

using ProjectFileTest = FilesTest;

// 144 = 1 count byte + 2 terminators + 11 reserved bytes + 2 record bytes + 128 tiles. The default
// level has one stage of width 16, time and task 0 and all tiles 0.
TEST_F(ProjectFileTest, OneEmptyStageIs144BytesWithUnsetTextsAsEmpty)
{
    ASSERT_TRUE(save_level_as(level, "L").ok());
    const Bytes file = read_bytes("L.OBJ");
    Bytes expected = {0x01, 0x00, 0x00};
    expected.insert(expected.end(), RESERVED.begin(), RESERVED.end());
    expected.push_back(0x10);
    expected.push_back(0x00);
    expected.insert(expected.end(), 128, 0x00);
    EXPECT_EQ(file.size(), 144u);
    EXPECT_EQ(file, expected);
}

// Unset and empty texts are both written as just their 0 terminator.
TEST_F(ProjectFileTest, HeadHoldsCountTitleAuthorAndReservedRecord)
{
    level.stage_count = 7;
    level.title = "AB";
    level.author = "XYZ";
    Bytes expected = {7, 'A', 'B', 0, 'X', 'Y', 'Z', 0};
    expected.insert(expected.end(), RESERVED.begin(), RESERVED.end());
    EXPECT_EQ(level_head_bytes(level), expected);

    // An empty title and an author with no value must give the same bytes.
    level.title = "";
    level.author.reset();
    expected = {7, 0, 0};
    expected.insert(expected.end(), RESERVED.begin(), RESERVED.end());
    EXPECT_EQ(level_head_bytes(level), expected);
}

TEST_F(ProjectFileTest, TimeAndTaskShareOneByte)
{
    struct Case {
        int time, task;
        std::uint8_t byte;
    };
    // Time fills the low six bits and task the top two, so byte = time + 64 * task; for example 30
    // + 64 * 1 = 94 = 0x5E, and 63 + 64 * 3 = 255 = 0xFF.
    const Case cases[] = {{30, 1, 0x5E}, {63, 3, 0xFF}, {0, 2, 0x80}, {63, 0, 0x3F}, {0, 0, 0x00}};
    for (const Case& c : cases) {
        level.stages[0].time = static_cast<std::int16_t>(c.time);
        level.stages[0].task = static_cast<std::int16_t>(c.task);
        EXPECT_EQ(stage_record_bytes(level, 0)[1], c.byte) << "time " << c.time << " task " << c.task;
    }
    // The same cases read back from hand-made files, to test the split in the loader too.
    for (const Case& c : cases) {
        write_bytes("T.OBJ", hand_project(1, "", "", {{16, c.byte, 0}}));
        ASSERT_TRUE(load_level_from("T", level).ok());
        EXPECT_EQ(level.stages[0].time, c.time) << "byte " << int(c.byte);
        EXPECT_EQ(level.stages[0].task, c.task) << "byte " << int(c.byte);
    }
}

// A tile's record index is 2 + 8 * column + row. Column 16, row 7 gives 2 + 128 + 7 = 137, the
// last of 138 bytes, so the 0xDD at column 17 is never written.
TEST_F(ProjectFileTest, TilesGoColumnByColumnAndOnlyUpToTheWidth)
{
    level.stages[2].width = 17;
    level.grid[2][0][7] = 0xAA;
    level.grid[2][1][0] = 0xBB;
    level.grid[2][16][7] = 0xCC;
    level.grid[2][17][0] = 0xDD;  // beyond the width
    const Bytes record = stage_record_bytes(level, 2);
    ASSERT_EQ(record.size(), 2u + 8 * 17);
    EXPECT_EQ(record[0], 17);
    EXPECT_EQ(record[2 + 7], 0xAA);  // 8th tile byte: column 0, row 7
    EXPECT_EQ(record[2 + 8], 0xBB);  // 9th: column 1, row 0
    EXPECT_EQ(record.back(), 0xCC);  // last: column 16, row 7
}

struct RoundTripCase {
    const char* label;
    int stage_count;
    std::optional<std::string> title, author;
    int first_width, width_step;  // stage s has width first_width + s * width_step
};

// Lets gtest name each parameter by its label in test output.
void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.label; }

class ProjectRoundTrip : public FilesTest, public ::testing::WithParamInterface<RoundTripCase> {};

// After loading over a level that differs everywhere, the stages the file holds must match what
// was saved. Stages past its count, columns past a loaded stage's width and the extra grid slot
// keep what they held. Of the editor state, only the current stage changes, and it goes to 0.
TEST_P(ProjectRoundTrip, LoadGivesBackWhatWasSavedAndKeepsTheRest)
{
    const RoundTripCase& c = GetParam();
    level.stage_count = static_cast<std::int16_t>(c.stage_count);
    level.title = c.title;
    level.author = c.author;
    for (int s = 0; s < c.stage_count; ++s) {
        fill_stage(s, c.first_width + s * c.width_step, (s * 7) % 64, s % 4, s + 1);
    }
    const Level saved = level;
    ASSERT_TRUE(save_level_as(level, "ROUND").ok());

    fill_other_level(level);
    editor_state.current_stage = 4;
    editor_state.cursor_column = 120;
    editor_state.cursor_row = 6;
    editor_state.scroll_column = 105;
    const Level before = level;
    ASSERT_TRUE(load_level_named(editor, "ROUND").ok());

    EXPECT_EQ(level.stage_count, c.stage_count);
    // Texts saved unset come back as empty strings.
    EXPECT_EQ(level.title, c.title.value_or(""));
    EXPECT_EQ(level.author, c.author.value_or(""));
    for (int s = 0; s < MAX_STAGES; ++s) {
        const bool loaded = s < c.stage_count;
        const Level& from = loaded ? saved : before;
        const int width = from.stages[s].width;
        EXPECT_EQ(level.stages[s].width, width) << "stage " << s;
        EXPECT_EQ(level.stages[s].time, from.stages[s].time) << "stage " << s;
        EXPECT_EQ(level.stages[s].task, from.stages[s].task) << "stage " << s;
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            // Columns beyond a loaded stage's width keep what they held.
            const Level& tiles = loaded && column < width ? saved : before;
            ASSERT_EQ(level.grid[s][column], tiles.grid[s][column]) << "stage " << s << " column " << column;
        }
    }
    // The grid has a slot at index MAX_STAGES, past every stage; a load must leave it alone.
    EXPECT_EQ(level.grid[MAX_STAGES], before.grid[MAX_STAGES]);
    EXPECT_EQ(editor_state.current_stage, 0);
    EXPECT_EQ(editor_state.cursor_column, 120);
    EXPECT_EQ(editor_state.cursor_row, 6);
    EXPECT_EQ(editor_state.scroll_column, 105);
}

// The cases cover unset texts, the upper limits (20 stages, width 128, 99-character texts) and a
// title holding printf conversion specifiers, which must be stored as plain characters.
INSTANTIATE_TEST_SUITE_P(
    Levels, ProjectRoundTrip,
    ::testing::Values(RoundTripCase{"one_stage_unset_texts", 1, std::nullopt, std::nullopt, 16, 0},
                      RoundTripCase{"three_stages", 3, "CASTLE", "ME", 16, 17},
                      RoundTripCase{"twenty_stages", 20, std::string(25, 'T'), std::string(30, 'a'), 16, 5},
                      RoundTripCase{"width_128", 2, "%s%d", "", 128, 0},
                      RoundTripCase{"texts_of_99", 1, std::string(99, 'x'), std::string(99, 'y'), 112, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// A three-stage file loaded over five stages leaves stages 3 and 4 in memory, so raising the count
// again shows them unchanged.
TEST_F(ProjectFileTest, ThreeStageFileOverFiveStagesKeepsStagesFourAndFive)
{
    level.stage_count = 3;
    ASSERT_TRUE(save_level_as(level, "THREE").ok());
    level.stage_count = 5;
    fill_stage(3, 40, 1, 1, 3);
    fill_stage(4, 50, 2, 2, 4);
    const Level before = level;
    ASSERT_TRUE(load_level_from("THREE", level).ok());
    EXPECT_EQ(level.stage_count, 3);
    level.stage_count = 5;  // F10 twice
    for (int s : {3, 4}) {
        EXPECT_EQ(level.stages[s].width, before.stages[s].width);
        EXPECT_EQ(level.grid[s], before.grid[s]);
    }
}

TEST_F(ProjectFileTest, AcceptsEveryValueTheModelCanHoldAtItsEdges)
{
    // Task 3 and codes of 140 and more are data; 20 stages, widths 16 and 128
    // and 99-character texts are the limits.
    struct Case {
        const char* label;
        Bytes file;
    };
    std::vector<HandStage> twenty(20, HandStage{16, 0xC0, 149});
    twenty[19] = {128, 0xFF, 255};
    const Case cases[] = {
        {"task 3, code 255", hand_project(1, "", "", {{16, 0xFF, 255}})},
        {"twenty stages", hand_project(20, "T", "A", twenty)},
        {"texts of 99", hand_project(1, std::string(99, 'x'), std::string(99, 'y'), {{128, 0, 140}})},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh model, so what one case loaded cannot make a later one
        // pass.
        reset_model();
        write_bytes("E.OBJ", c.file);
        ASSERT_TRUE(load_level_from("E", level).ok()) << c.label;
        // Checks the last stage's time/task byte, found 8 * width + 1 bytes from the file's end,
        // and its last tile, column width - 1, row 7, which is the file's final byte.
        const int last = level.stage_count - 1;
        EXPECT_EQ(level.stages[last].time + 64 * level.stages[last].task,
                  c.file[c.file.size() - 8 * level.stages[last].width - 1])
            << c.label;
        EXPECT_EQ(level.grid[last][level.stages[last].width - 1][7], c.file.back()) << c.label;
    }
}

// Each file breaks one rule: count 0 or 21, width outside 16 to 128, a zero width after a good
// stage, a text too long to end within 99 characters, or no bytes at all. Each must be refused
// with both the level and the editor state as they were.
TEST_F(ProjectFileTest, RefusesUnsoundFilesAndChangesNothing)
{
    struct Case {
        const char* label;
        Bytes file;
    };
    const std::string hundred(100, 'z');
    const Case cases[] = {
        {"no stages", hand_project(0, "", "", {})},
        {"21 stages", hand_project(21, "", "", std::vector<HandStage>(21, HandStage{16, 0, 1}))},
        {"width 15", hand_project(1, "", "", {{15, 0, 1}})},
        {"width 129", hand_project(1, "", "", {{129, 0, 1}})},
        {"width 0 in stage 2", hand_project(2, "", "", {{16, 0, 1}, {0, 0, 1}})},
        {"title without terminator", hand_project(1, hundred, "", {{16, 0, 1}})},
        {"author without terminator", hand_project(1, "", hundred, {{16, 0, 1}})},
        {"empty file", {}},
    };
    level.stage_count = 2;
    level.title = "KEEP";
    fill_stage(0, 30, 3, 1, 7);
    editor_state.current_stage = 1;
    editor_state.cursor_column = 20;
    editor_state.scroll_column = 10;
    const Level before = level;
    const EditorState state = editor_state;
    // All cases reuse BAD.OBJ, overwriting it each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write_bytes("BAD.OBJ", c.file);
        EXPECT_FALSE(load_level_named(editor, "BAD").ok());
        expect_same_model(before, state);
    }
}

// Every strict prefix of a real file, from 0 bytes up to one short, must be refused without
// touching the model.
TEST_F(ProjectFileTest, RefusesEveryTruncationOfARealFile)
{
    level.stage_count = 3;
    level.title = "TITLE";
    level.author = "AUTHOR";
    for (int s = 0; s < 3; ++s)
        fill_stage(s, 16 + s, s, 1, s);
    ASSERT_TRUE(save_level_as(level, "FULL").ok());
    const Bytes full = read_bytes("FULL.OBJ");
    // 14 head bytes (count, "TITLE", 0, "AUTHOR", 0) + 11 reserved + three 2-byte record heads + 8
    // * (16 + 17 + 18) tiles = 439.
    ASSERT_EQ(full.size(), 14u + 11 + 3 * 2 + 8 * (16 + 17 + 18));

    fill_other_level(level);
    editor_state.current_stage = 3;
    const Level before = level;
    const EditorState state = editor_state;
    for (std::size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        write_bytes("CUT.OBJ", Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
        ASSERT_FALSE(load_level_named(editor, "CUT").ok());
        expect_same_model(before, state);
        // Stops at the first failing length, so the output does not fill with hundreds of repeats.
        if (HasFailure())
            break;
    }
    // The whole file does load, so every refusal above came from the cut and not from the content.
    write_bytes("CUT.OBJ", full);
    EXPECT_TRUE(load_level_from("CUT", level).ok());
}

TEST_F(ProjectFileTest, LoadWithoutAReadableFileChangesNothing)
{
    fs::create_directory("DIR.OBJ");
    write_bytes("plain", Bytes{1, 2, 3});
    fill_stage(0, 20, 1, 1, 1);
    editor_state.cursor_column = 7;
    const Level before = level;
    const EditorState state = editor_state;
    // An empty name, a missing file, a folder named DIR.OBJ, and a path that runs through the
    // plain file "plain".
    for (const char* name : {"", "MISSING", "DIR", "plain/X"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(load_level_named(editor, name).ok());
        expect_same_model(before, state);
    }
}

TEST_F(ProjectFileTest, SaveRefusesNamesTheBatchFileCannotCarry)
{
    level.stage_count = 2;
    editor_state.current_stage = 1;
    editor_state.cursor_column = 30;
    editor_state.scroll_column = 20;
    const Level before = level;
    const EditorState state = editor_state;
    for (const char* name :
         {"", "A B", "A+B", "A&B", "A|B", "A<B", "A>B", "A^B", "A%B", "A.B", "A/B", "A\\B", "A?", "A*", "A\"B", " "}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(save_level_named(editor, name).ok());
        expect_same_model(before, state);
    }
    // No refused name left any file behind in the folder.
    EXPECT_TRUE(folder_listing().empty());
}

TEST_F(ProjectFileTest, SaveKeepsTheTypedNameAndPutsTheEditorOnTheFirstStage)
{
    level.stage_count = 3;
    fill_stage(1, 40, 9, 2, 5);
    editor_state.current_stage = 2;
    editor_state.cursor_column = 40;
    editor_state.scroll_column = 25;
    editor_state.cursor_row = 6;
    editor_state.picker_x = 3;
    const Level before = level;
    EditorState expected = editor_state;
    // Saving puts the stage, the cursor column and the scroll column at 0; the cursor row and
    // picker_x stay as they were.
    expected.current_stage = 0;
    expected.cursor_column = 0;
    expected.scroll_column = 0;
    for (const char* name : {"castle", "ABCDEFGH", "a_b-9"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(save_level_named(editor, name).ok());
        // The name is used as typed, lower case included, with .OBJ added.
        EXPECT_TRUE(fs::is_regular_file(std::string(name) + ".OBJ"));
        expect_same_model(before, expected);
    }
    // No .new file is left beside the saved file.
    EXPECT_FALSE(fs::exists("castle.OBJ.new"));
}

TEST_F(ProjectFileTest, LoadHoldsNamesToTheRuleOfSaving)
{
    ASSERT_TRUE(save_level_as(level, "GOOD").ok());
    const Bytes good = read_bytes("GOOD.OBJ");
    struct Case {
        const char* name;
        bool safe;
    };
    // Nine characters are one too many; spaces, dots, plus signs, percent signs and path parts are
    // refused.
    const Case cases[] = {
        {"castle", true}, {"ABCDEFGH", true}, {"a_b-9", true}, {"", false},          {"A B", false},
        {"A.B", false},   {"A+B", false},     {"../A", false}, {"ABCDEFGHI", false}, {"A%B", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_safe_level_name(c.name), c.safe);
        // No file is written for the empty name or for "../A"; the other unsafe names get a real
        // file, so their refusal cannot come from a missing file.
        if (*c.name != 0 && std::string(c.name) != "../A")
            write_bytes(std::string(c.name) + ".OBJ", good);
        level.title = "UNCHANGED";
        const Result<void> result = load_level_from(c.name, level);
        EXPECT_EQ(result.ok(), c.safe);
        // GOOD.OBJ was saved from the default level, whose title loads as empty; a refused load
        // must leave "UNCHANGED" in place.
        EXPECT_EQ(level.title, c.safe ? "" : "UNCHANGED");
        if (!c.safe) {
            // A refused name gives the name rule as its reason, even when a file by that name
            // exists.
            EXPECT_EQ(result.why(), NAME_RULE);
        }
        EXPECT_EQ(save_level_as(level, c.name).ok(), c.safe);
    }
}

TEST_F(ProjectFileTest, AFailedLoadSaysWhyInAFewWords)
{
    fs::create_directory("DIR.OBJ");
    // A count of 3 and one title character with no terminator after it, so the file ends inside
    // the title.
    write_bytes("CUT.OBJ", Bytes{3, 'A'});
    // The message numbers stages from 1, so the second record is "stage 2".
    write_bytes("WIDE.OBJ", hand_project(2, "", "", {{16, 0, 1}, {200, 0, 1}}));
    struct Case {
        const char* name;
        std::string why;
    };
    const Case cases[] = {
        {"MISSING", "no such file"},
        {"DIR", "is a folder"},
        {"CUT", "cut short in the title"},
        {"WIDE", "stage 2 width 200, not 16-128"},
        {"A.B", NAME_RULE},
    };
    for (const Case& c : cases) {
        const Result<void> result = load_level_from(c.name, level);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.why(), c.why) << c.name;
    }
}

// Save and load act only on the Level passed in; the editor's own level and state stay untouched.
TEST_F(ProjectFileTest, SaveAndLoadWorkOnTheLevelTheyAreGiven)
{
    auto mine = std::make_unique<Level>(level);
    mine->stage_count = 2;
    mine->title = "MINE";
    fill_stage(0, 40, 1, 1, 3);  // the editor's own level differs
    const Level editors = level;
    ASSERT_TRUE(save_level_as(*mine, "MINE").ok());
    auto loaded = std::make_unique<Level>(editors);
    ASSERT_TRUE(load_level_from("MINE", *loaded).ok());
    EXPECT_EQ(loaded->stage_count, 2);
    EXPECT_EQ(loaded->title, "MINE");
    EXPECT_EQ(loaded->stages[0].width, mine->stages[0].width);
    EXPECT_EQ(loaded->grid[0][0], mine->grid[0][0]);
    expect_same_model(editors, editor_state);
}
