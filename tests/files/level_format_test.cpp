// The level format in memory: where and why the decoder refuses bytes, what
// it hands back, and what applying it to a level changes.
#include <memory>
#include <string>
#include <vector>

#include "level/level_format.h"
#include "tests/files/files_fixture.h"

namespace {

// Three stages of widths 16, 17 and 18 under the title "TITLE" and the author
// "AUTHOR". Byte by byte:
//   0 count | 1-5 title, 6 end | 7-12 author, 13 end | 14-24 reserved
//   stage 1:  25 width, 26 time and task, 27-154 tiles
//   stage 2: 155 width, 156 time and task, 157-292 tiles
//   stage 3: 293 width, 294 time and task, 295-438 tiles
constexpr std::size_t STAGE_AT[] = {25, 155, 293};
// The size is a 25-byte head plus stage records of 2 + 8 × width bytes: 25 + 130 + 138 + 146 =
// 439.
constexpr std::size_t SOUND_SIZE = 439;

// The stages get widths 16 to 18, times 0, 10 and 20, and tasks 0 to 2; tile codes s * 50 + c + r
// differ per stage, so a misplaced stage would show.
std::unique_ptr<Level> three_stage_level()
{
    auto made = std::make_unique<Level>();
    made->stage_count = 3;
    made->title = "TITLE";
    made->author = "AUTHOR";
    for (int s = 0; s < 3; ++s) {
        made->stages[s] =
            Stage{static_cast<std::uint8_t>(16 + s), static_cast<std::int16_t>(10 * s), static_cast<std::int16_t>(s)};
        for (int c = 0; c < GRID_COLUMNS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r)
                made->grid[s][c][r] = static_cast<TileCode>(s * 50 + c + r);
    }
    return made;
}

// Encodes afresh on each call, so each helper edits its own copy.
Bytes sound_file() { return encode_project(*three_stage_level()); }

// Keeps the first length bytes; every length used here is at most SOUND_SIZE, so nothing is
// padded.
Bytes cut(std::size_t length)
{
    Bytes bytes = sound_file();
    bytes.resize(length);
    return bytes;
}

Bytes operator+(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// offset must lie inside the file.
Bytes with_byte(std::size_t offset, std::uint8_t value)
{
    Bytes bytes = sound_file();
    bytes[offset] = value;
    return bytes;
}

// The file with its title (at byte 1) replaced by text and its end.
Bytes with_title(const std::string& text, bool ended)
{
    Bytes bytes = sound_file();
    Bytes head = {bytes[0]};
    head.insert(head.end(), text.begin(), text.end());
    if (ended)
        head.push_back(0);
    // Drops the count byte and the 6 bytes of "TITLE" and its end, then puts back the count, the
    // new text and the optional end, so the author and everything after it stay as encoded.
    bytes.erase(bytes.begin(), bytes.begin() + 7);
    bytes.insert(bytes.begin(), head.begin(), head.end());
    return bytes;
}

}  // namespace

TEST(LevelFormat, TheSoundFileIsLaidOutAsTheTablesSay)
{
    const Bytes bytes = sound_file();
    ASSERT_EQ(bytes.size(), SOUND_SIZE);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(bytes[STAGE_AT[s]], 16 + s) << "stage " << s + 1;
}

TEST(LevelFormat, RefusesWithTheOffsetAndAShortReason)
{
    struct Case {
        const char* label;
        Bytes bytes;
        std::size_t offset;
        std::string reason;
    };
    // A title of TEXT_AREA letters fills the whole area in which the decoder looks for the title's
    // end.
    const std::string hundred(TEXT_AREA, 'x');
    // For a cut file the offset is its length, where the bytes ran out, while a bad count or width
    // is reported at its own byte. Count 4 reads all three stages and fails only at 439, inside
    // stage 4. A 100-letter title is refused at byte 1 whether or not a 0 follows it, and after a
    // 10-letter title ending at byte 11 the author starts at byte 12.
    const Case cases[] = {
        {"nothing", cut(0), 0, "empty file"},
        {"only the count", cut(1), 1, "cut short in the title"},
        {"inside the title", cut(4), 4, "cut short in the title"},
        {"title of 99, then the end of file", cut(1) + Bytes(99, 'x'), 100, "cut short in the title"},
        {"behind the title's end", cut(7), 7, "cut short in the author"},
        {"behind the author's end", cut(14), 14, "cut short in the head"},
        {"one reserved byte short", cut(24), 24, "cut short in the head"},
        {"no width", cut(25), 25, "cut short in stage 1"},
        {"no time and task", cut(26), 26, "cut short in stage 1"},
        {"no tiles", cut(27), 27, "cut short in stage 1"},
        {"one tile short", cut(154), 154, "cut short in stage 1"},
        {"before stage 2", cut(155), 155, "cut short in stage 2"},
        {"one byte short", cut(SOUND_SIZE - 1), SOUND_SIZE - 1, "cut short in stage 3"},
        {"count 0", with_byte(0, 0), 0, "stage count 0, not 1-20"},
        {"count 21", with_byte(0, 21), 0, "stage count 21, not 1-20"},
        {"count 255", with_byte(0, 255), 0, "stage count 255, not 1-20"},
        {"count 4 of 3 stages", with_byte(0, 4), SOUND_SIZE, "cut short in stage 4"},
        {"stage 1 width 15", with_byte(STAGE_AT[0], 15), STAGE_AT[0], "stage 1 width 15, not 16-128"},
        {"stage 1 width 0", with_byte(STAGE_AT[0], 0), STAGE_AT[0], "stage 1 width 0, not 16-128"},
        {"stage 2 width 129", with_byte(STAGE_AT[1], 129), STAGE_AT[1], "stage 2 width 129, not 16-128"},
        {"stage 3 width 200", with_byte(STAGE_AT[2], 200), STAGE_AT[2], "stage 3 width 200, not 16-128"},
        {"title of 100", with_title(hundred, true), 1, "title has no end"},
        {"title of 100, no end at all", with_title(hundred, false), 1, "title has no end"},
        {"author without end", with_title(hundred.substr(0, 10) + '\0' + hundred, false), 12, "author has no end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const DecodedProject decoded = decode_project(c.bytes);
        ASSERT_FALSE(decoded.project.has_value());
        EXPECT_EQ(decoded.error.offset, c.offset);
        EXPECT_EQ(decoded.error.reason, c.reason);
        // Each reason must fit in 30 characters on the status line, while found and expected carry
        // the detail.
        EXPECT_LE(decoded.error.reason.size(), 30u) << "too long for the status line";
        EXPECT_FALSE(decoded.error.found.empty());
        EXPECT_FALSE(decoded.error.expected.empty());
    }
}

TEST(LevelFormat, SaysWhatItFoundAndWhatItExpected)
{
    struct Case {
        Bytes bytes;
        std::string found, expected;
    };
    const Case cases[] = {
        {with_byte(STAGE_AT[2], 200), "200", "16 to 128"},
        {with_byte(0, 0), "0", "1 to 20"},
        {cut(154), "end of file after 154 bytes", "128 tile codes of stage 1, 127 left"},
        {cut(26), "end of file after 26 bytes", "stage 1's time and task"},
        {with_title(std::string(TEXT_AREA, 'x'), true), "100 bytes without 0x00", "0x00 within 100 bytes"},
    };
    for (const Case& c : cases) {
        const DecodeError error = decode_project(c.bytes).error;
        EXPECT_EQ(error.found, c.found) << error.reason;
        EXPECT_EQ(error.expected, c.expected) << error.reason;
    }
}

TEST(LevelFormat, DecodesWhatWasEncodedAndViewsItsBytes)
{
    // The 128 padding bytes after the last stage are ignored, so size stays 439.
    const Bytes bytes = sound_file() + Bytes(128, 0x1A);  // transfer programs pad files
    const DecodedProject decoded = decode_project(bytes);
    ASSERT_TRUE(decoded.project.has_value()) << decoded.error.reason;
    const ProjectFile& project = *decoded.project;
    EXPECT_EQ(project.stage_count, 3);
    EXPECT_EQ(project.title, "TITLE");
    EXPECT_EQ(project.author, "AUTHOR");
    EXPECT_EQ(project.size, SOUND_SIZE);
    for (int s = 0; s < 3; ++s) {
        const StageRecord& stage = project.stages[s];
        EXPECT_EQ(stage.offset, STAGE_AT[s]);
        EXPECT_EQ(stage.width, 16 + s);
        EXPECT_EQ(stage.time(), 10 * s);
        EXPECT_EQ(stage.task(), s);
        // The tiles point into bytes, so bytes must outlive the decoded project.
        EXPECT_EQ(stage.tiles.data(), bytes.data() + STAGE_AT[s] + 2) << "tiles are a view, not a copy";
        // Each stage holds 8 codes per column: 128, 136 and 144.
        EXPECT_EQ(stage.tiles.size(), 8u * (16 + s));
    }
}

TEST(LevelFormat, ApplyingChangesOnlyWhatTheFileHolds)
{
    const auto saved = three_stage_level();
    const Bytes bytes = encode_project(*saved);
    const DecodedProject decoded = decode_project(bytes);
    ASSERT_TRUE(decoded.project.has_value());

    // Starts as a copy of the saved level, then the count, title, tiles and stage fields are
    // changed, so only what apply_project writes can match saved again.
    auto target = std::make_unique<Level>(*saved);
    target->stage_count = 5;
    target->title.reset();
    for (int s = 0; s < STAGE_SLOTS; ++s)
        for (auto& column : target->grid[s])
            column.fill(static_cast<TileCode>(200 + s));
    for (int s = 0; s < MAX_STAGES; ++s)
        target->stages[s] = Stage{100, 7, 2};
    const auto before = std::make_unique<Level>(*target);

    apply_project(*decoded.project, *target);
    EXPECT_EQ(target->stage_count, 3);
    EXPECT_EQ(target->title, "TITLE");
    EXPECT_EQ(target->author, "AUTHOR");
    // The count, title and author come from the file, and stages 3 and 4 keep {100, 7, 2}.
    for (int s = 0; s < STAGE_SLOTS; ++s) {
        const bool loaded = s < 3;
        // Stage fields are checked only for slots below MAX_STAGES, while grid slots go up to
        // STAGE_SLOTS.
        if (s < MAX_STAGES) {
            const Stage& expected = loaded ? saved->stages[s] : before->stages[s];
            EXPECT_EQ(target->stages[s].width, expected.width) << "stage " << s;
            EXPECT_EQ(target->stages[s].time, expected.time) << "stage " << s;
            EXPECT_EQ(target->stages[s].task, expected.task) << "stage " << s;
        }
        for (int c = 0; c < GRID_COLUMNS; ++c) {
            // Only columns below the stage's width come from the file: stage 0, of width 16, loads
            // columns 0 to 15 and keeps the 200s from column 16 on.
            const bool from_file = loaded && c < saved->stages[s].width;
            ASSERT_EQ(target->grid[s][c], (from_file ? *saved : *before).grid[s][c]) << "slot " << s << " column " << c;
        }
    }
    // Encoding writes only stage_count stages and each stage's width columns, so the untouched
    // remainder leaves the bytes equal.
    EXPECT_EQ(encode_project(*target), bytes);
}
