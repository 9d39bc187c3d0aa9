// F2 and F3 as the user meets them: the name typed into the bottom-line prompt.
#include <array>
#include <filesystem>
#include <string>

#include "editor/file_commands.h"
#include "gfx/font.h"
#include "gfx/frame_buffer.h"
#include "level/project_file.h"
#include "platform/host_headless.h"
#include "tests/files/files_fixture.h"

namespace fs = std::filesystem;

namespace {

// 8 x 8 glyphs that are solid blocks, so every character shows in its colour.
std::array<std::uint8_t, FONT_SIZE> block_font()
{
    // Every glyph byte is 0xFF, so each character cell is drawn solid in the text colour.
    std::array<std::uint8_t, FONT_SIZE> font;
    font.fill(0xFF);
    // The first two bytes are set to 8, matching the 8 x 8 glyphs.
    font[0] = 8;
    font[1] = 8;
    return font;
}

class PromptTest : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        headless_reset();
        headless_keep_all_frames(true);
        // Static, so init_graphics runs once per test process rather than once per test.
        static bool graphics_ready = false;
        if (!graphics_ready) {
            init_graphics();
            graphics_ready = true;
        }
        // Static, so the font's storage outlives SetUp whatever set_font does with the pointer.
        static const auto font = block_font();
        set_font(font.data());
    }
};

// 0 when the command did its work, -1 when it refused; keys that ran out
// inside the prompt fail the test.
int result_of(const std::optional<Result<void>>& result)
{
    // An empty optional means the prompt was still waiting when the keys ran out.
    EXPECT_TRUE(result.has_value()) << "the keys ran out inside the prompt";
    return result && result->ok() ? 0 : -1;
}

}  // namespace

TEST_F(PromptTest, SaveAsksOnTheBottomLineInColour13ForEightCharacters)
{
    // Ten letters are typed, but only the first eight are kept in the name; no key is left over
    // afterwards.
    headless_push_text("ABCDEFGHIJ\r");
    ASSERT_EQ(result_of(save_level(editor)), 0);
    EXPECT_EQ(headless_keys_left(), 0u);
    EXPECT_TRUE(fs::is_regular_file("ABCDEFGH.OBJ"));

    const HeadlessFrame& first = headless_frames().at(0);
    // Pixels are row * 320 + column. Three 8 x 8 glyphs span columns 0 to 23 and rows 190 to 197,
    // so (23, 197) is the last pixel of the third glyph, and row 189 must not be lit.
    EXPECT_EQ(first.pixels[190 * 320 + 0], 13);  // "NM:" from (0, 190)
    EXPECT_EQ(first.pixels[197 * 320 + 23], 13);
    EXPECT_NE(first.pixels[189 * 320 + 0], 13);
}

TEST_F(PromptTest, TypedNameDecidesWhatIsSaved)
{
    struct Case {
        const char* keys;
        int result;
        std::vector<std::string> files;
    };
    // A good save writes four files; the backspace in "AB\bC" deletes the B. Names that are empty,
    // contain a space or contain a dot save nothing.
    const Case cases[] = {
        {"L1\r", 0, {"L1.000", "L1.OBJ", "L1.TMP", "MKLVL.BAT"}},
        {"AB\bC\r", 0, {"AC.000", "AC.OBJ", "AC.TMP", "MKLVL.BAT"}},
        {"\r", -1, {}},
        {"A B\r", -1, {}},
        {"X.Y\r", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The folder is emptied before each case, so each listing shows only that case's files.
        for (const std::string& name : folder_listing())
            fs::remove(name);
        headless_push_text(c.keys);
        EXPECT_EQ(result_of(save_level(editor)), c.result);
        EXPECT_EQ(headless_keys_left(), 0u);
        EXPECT_EQ(folder_listing(), c.files);
    }
}

TEST_F(PromptTest, LoadReadsTheTypedName)
{
    level.title = "SAVED";
    ASSERT_TRUE(save_level_as(level, "L1").ok());
    level.title = "CHANGED";
    editor_state.current_stage = 0;
    const Level before = level;
    const EditorState state = editor_state;

    // An empty name is refused and leaves the level and the editor state unchanged.
    headless_push_text("\r");
    EXPECT_EQ(result_of(load_level(editor)), -1);
    expect_same_model(before, state);

    headless_push_text("L1\r");
    EXPECT_EQ(result_of(load_level(editor)), 0);
    EXPECT_EQ(level.title, "SAVED");
    EXPECT_EQ(headless_keys_left(), 0u);
}

TEST_F(PromptTest, KeysRunningOutInsideThePromptSaveAndLoadNothing)
{
    level.title = "KEPT";
    const Level before = level;
    const EditorState state = editor_state;
    headless_push_text("HALF");
    // When the keys run out mid-name, save returns no result and writes no file; load likewise
    // changes nothing.
    EXPECT_FALSE(save_level(editor).has_value());
    EXPECT_EQ(folder_listing(), std::vector<std::string>{});
    headless_push_text("HALF");
    EXPECT_FALSE(load_level(editor).has_value());
    expect_same_model(before, state);
}
