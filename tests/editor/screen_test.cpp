// What the editor shows: tile sheet, picker, stage view, marker, scroll bar,
// panel, cursors and the text prompt, checked pixel by pixel.
#include <cstdio>
#include <string>

#include "editor/editor.h"
#include "editor/prompt.h"
#include "editor/screen.h"
#include "editor/screen_layout.h"
#include "gfx/frame_buffer.h"
#include "gfx/shapes.h"
#include "level/level.h"
#include "lib/key_script.h"
#include "platform/bios.h"
#include "platform/far_memory.h"
#include "tests/editor/editor_fixture.h"

namespace {

using EditorScreen = EditorTest;

// One expected panel row: its top pixel row, the text's foreground colour and the whole text,
// label included.
struct PanelLine {
    int y;
    std::uint8_t fg;
    std::string text;
};

::testing::AssertionResult rest_is_panel(const HeadlessFrame& shown, int x, int y)
{
    // Scans an 8-pixel-high strip from column x to the right edge of the 320-pixel-wide frame,
    // indexing pixels as y * 320 + x, and reports the first pixel that differs from the panel
    // colour.
    for (int r = 0; r < 8; ++r)
        for (int px = x; px < 320; ++px)
            if (shown.pixels[(y + r) * 320 + px] != COLOUR_PANEL)
                return ::testing::AssertionFailure() << "pixel (" << px << ", " << y + r << ") is not panel colour";
    return ::testing::AssertionSuccess();
}

// The six panel lines and, right of each text, nothing but the panel colour.
void expect_panel(const EditorTest& test, const HeadlessFrame& shown, const std::vector<PanelLine>& lines)
{
    // Each line's text is checked at PANEL_TEXT_X on the background colour; the strip after it
    // starts 8 pixels per character in.
    for (const PanelLine& line : lines) {
        EXPECT_TRUE(test.shows_text(shown, PANEL_TEXT_X, line.y, line.fg, COLOUR_BACKGROUND, line.text));
        EXPECT_TRUE(rest_is_panel(shown, 8 * static_cast<int>(line.text.size()), line.y)) << line.text;
    }
}

// Builds the six rows from their values. The labels carry their own padding, so a title of "50%"
// becomes "TITLE:  50%". The first four rows use the stage colour and the last two the position
// colour.
std::vector<PanelLine> panel(const std::string& time, const std::string& task, const std::string& title,
                             const std::string& author, const std::string& position, const std::string& width)
{
    return {{TIME_LINE_Y, COLOUR_STAGE_LINES, "TIME: " + time + " sec"},
            {TASK_LINE_Y, COLOUR_STAGE_LINES, "TASK: " + task},
            {TITLE_LINE_Y, COLOUR_STAGE_LINES, "TITLE:  " + title},
            {AUTHOR_LINE_Y, COLOUR_STAGE_LINES, "AUTHOR: " + author},
            {POSITION_LINE_Y, COLOUR_POSITION_LINES, "POS:   " + position},
            {WIDTH_LINE_Y, COLOUR_POSITION_LINES, "WIDTH: " + width}};
}

// Both corners are inclusive, so (0, 64, 127, 64) checks a single row of 128 pixels.
bool filled(const HeadlessFrame& shown, int x1, int y1, int x2, int y2, std::uint8_t colour)
{
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (shown.pixels[y * 320 + x] != colour)
                return false;
    return true;
}

// With no keys, the frame shows the untouched start state: the panel values, the stage view, the
// scroll bar, the picker and both cursors.
TEST_F(EditorScreen, FreshStartFrame)
{
    run_keys("");
    const HeadlessFrame& shown = frame();
    expect_panel(*this, shown, panel("0", "NONE", "(null)", "(null)", "0  STAGE: 1 / 1", "15"));
    // The rows between and below the panel lines are panel colour too.
    EXPECT_TRUE(filled(shown, 0, 132, 319, 139, 16));
    // This band runs to row 199, the last row of the 200-row frame.
    EXPECT_TRUE(filled(shown, 0, 156, 319, 199, 16));

    // The stage cursor covers cell (0, 0), so row 0 of the tile check below starts at cell 1.
    EXPECT_TRUE(shows_cursor(shown, 0, 0, 0, 13));
    for (int r = 0; r < 8; ++r) {
        for (int i = r == 0 ? 1 : 0; i < 15; ++i)
            EXPECT_TRUE(shows_tile(shown, 8 * i, 8 * r, 0));
        // Only seven pixels of the 16th cell are shown, x 120 to 126. Each is compared with tile
        // 0's pixel at 4 + 8 * row + column, skipping the tile's four header bytes.
        for (int y = 8 * r; y < 8 * r + 8; ++y)
            for (int x = 120; x < 127; ++x)
                EXPECT_EQ(shown.pixels[y * 320 + x], tile_sheet[0][4 + 8 * (y % 8) + x - 120]);
    }
    // Column 127, the 16th cell's last pixel column, shows colour 4 over the eight tile rows
    // instead of tile 0's pixels.
    EXPECT_TRUE(filled(shown, 127, 0, 127, 63, 4));  // a stage of 16 columns ends in the view
    EXPECT_TRUE(filled(shown, 0, 64, 127, 64, 0));
    // Rows 65 to 71 hold the scroll bar: colour 3 over x 0 to 7, with colour 11 for the rest up to
    // x 127.
    EXPECT_TRUE(filled(shown, 0, 65, 7, 71, 3));
    EXPECT_TRUE(filled(shown, 8, 65, 127, 71, 11));

    // The picker's cursor covers tile 0. The other tiles fill a grid ten cells wide from x 150;
    // for example, tile 37 lands at x 150 + 8 * 7 = 206, y 8 * 3 = 24.
    EXPECT_TRUE(shows_cursor(shown, 150, 0, 0, 12));
    for (int t = 1; t < 110; ++t)
        EXPECT_TRUE(shows_tile(shown, 150 + 8 * (t % 10), 8 * (t / 10), t));

    // Areas nobody draws on keep the background.
    EXPECT_TRUE(filled(shown, 0, 72, 149, 99, 0));
    // This is the gap between the stage view's right edge and the picker.
    EXPECT_TRUE(filled(shown, 128, 0, 149, 99, 0));
    EXPECT_TRUE(filled(shown, 230, 0, 319, 99, 0));
    // The 110 picker tiles fill eleven rows, ending at y 87, so rows 88 to 99 under the picker
    // stay clear.
    EXPECT_TRUE(filled(shown, 150, 88, 229, 99, 0));
}

TEST_F(EditorScreen, AreasNobodyDrawsOnKeepTheBackgroundThroughABusySession)
{
    run_keys(
        "s*10 d*9 Right*40 Down*7 Space 7 F10 F8 z t +*5 End F1 \"TITLE\" Enter \"AUTHOR\" Enter "
        "F2 \"BUSY\" Enter F3 \"BUSY\" Enter F7 PgUp*3");
    // Streaming the rectangle's corners names which background area failed.
    for (const ScreenRect& area : BACKGROUND_AREAS)
        EXPECT_TRUE(filled(frame(), area.x1, area.y1, area.x2, area.y2, COLOUR_BACKGROUND))
            << area.x1 << "," << area.y1 << " - " << area.x2 << "," << area.y2;
}

TEST_F(EditorScreen, FirstFrameIsPresentedInGraphicsMode)
{
    run_keys("");
    // Mode 0x13 is the 320 x 200, 256-colour VGA mode.
    EXPECT_EQ(headless_mode(), 0x13);
    // The DAC holds the tile sheet's palette, its bytes shifted to six bits.
    const std::vector<std::uint8_t> pcx = read_bytes("TILS.PCX");
    // The palette is taken from the file's last 768 bytes. The size check also requires room for a
    // 128-byte header ahead of it.
    ASSERT_GE(pcx.size(), 768u + 128u);
    // The DAC holds six bits per component, so each file byte is shifted right by two; for
    // example, 0xFC becomes 63.
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(frame().dac[i], pcx[pcx.size() - 768 + i] >> 2) << i;
}

TEST_F(EditorScreen, LetterTilesAreGlyphsOnColour15)
{
    // The 30 characters are expected at tiles 110 to 139, in this order.
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,?!";
    for (int i = 0; i < 30; ++i)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                // The font keeps 16 bytes per character after two leading bytes, one byte per
                // pixel row, with the most significant bit as the leftmost pixel. For 'A' (65),
                // row r is byte 2 + 1040 + r. A set bit becomes colour 0 and a clear bit becomes
                // colour 15.
                const bool set = (font[2 + 16 * static_cast<std::uint8_t>(letters[i]) + r] & (0x80 >> c)) != 0;
                ASSERT_EQ(tile_sheet[110 + i][4 + 8 * r + c], set ? 0 : 15) << letters[i];
            }
    // Every tile is an 8 x 8 Block.
    for (const TileBlock& tile : tile_sheet) {
        // Each tile starts with two little-endian 16-bit values, both 7, which is why pixel reads
        // elsewhere start at index 4.
        EXPECT_EQ(tile[0] | tile[1] << 8, 7);
        EXPECT_EQ(tile[2] | tile[3] << 8, 7);
    }
}

TEST_F(EditorScreen, PickerCursorMovesAndRestoresTheCellItLeft)
{
    // Ten moves down and nine right reach picker row 10, column 9: tile 10 * 10 + 9 = 109, at x
    // 150 + 72 = 222, y 80.
    run_keys("s*10 d*9");
    EXPECT_TRUE(shows_cursor(frame(), 222, 80, 109, 12));
    EXPECT_TRUE(shows_tile(frame(), 150, 0, 0));
    // The cells the cursor passed over, such as 108 to the left and 99 above, show their own tiles
    // again.
    EXPECT_TRUE(shows_tile(frame(), 214, 80, 108));
    EXPECT_TRUE(shows_tile(frame(), 222, 72, 99));
    run_keys("a w");
    EXPECT_TRUE(shows_cursor(frame(), 214, 72, 98, 12));
    EXPECT_TRUE(shows_tile(frame(), 222, 80, 109));
}

TEST_F(EditorScreen, StageCursorFollowsTheViewColumn)
{
    // Column 15, row 7 of the stage is screen cell x 120, y 56.
    run_keys("Right*15 Down*7");
    EXPECT_TRUE(shows_cursor(frame(), 120, 56, 0, 13));
    EXPECT_TRUE(shows_tile(frame(), 0, 0, 0));
    // The cursor stays at x 120 while the view scrolls, so only the Left that follows moves it, to
    // 112.
    run_keys("Right*4");  // the view scrolls, the cursor stays in its last column
    EXPECT_TRUE(shows_cursor(frame(), 120, 56, 0, 13));
    run_keys("Left");
    EXPECT_TRUE(shows_cursor(frame(), 112, 56, 0, 13));
}

TEST_F(EditorScreen, StageViewShowsTheScrolledColumnsOfTheCurrentStage)
{
    level.stage_count = 2;
    for (int column = 0; column < GRID_COLUMNS; ++column)
        for (int row = 0; row < GRID_ROWS; ++row) {
            // Stage 0 gets a diagonal pattern, so each shown cell tells which column it came from.
            // Stage 1 is all tile 33.
            level.grid[0][column][row] = static_cast<TileCode>((column + row) % 110);
            level.grid[1][column][row] = 33;
        }
    run_keys("+*40 Down*7 Right*40");  // view from column 25, the stage goes on
    ASSERT_EQ(editor_state.scroll_column, 25);
    // Screen cell (i, r) shows stage column 25 + i; for example, i = 3, r = 2 gives tile 30. Cell
    // (15, 7) is skipped because the stage cursor sits there after Down*7 and the last Right.
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 16; ++i)
            if (r != 7 || i != 15) {
                EXPECT_TRUE(shows_tile(frame(), 8 * i, 8 * r, (25 + i + r) % 110));
            }
    run_keys("F8");
    // F8 switches the view to stage 1, so its uniform tile 33 appears in any cell.
    EXPECT_TRUE(shows_tile(frame(), 64, 32, 33));
}

TEST_F(EditorScreen, UnknownCodesDrawAVisibleCheckerInsteadOfATile)
{
    // Codes 150 and 255 land at screen x 24 and x 32 on row y 16.
    level.grid[0][3][2] = 150;
    level.grid[0][4][2] = 255;
    run_keys("");
    for (const int x : {24, 32}) {
        // The two checker colours are read from the cell itself: its top-left pixel and the pixel
        // two to the right.
        const std::uint8_t first = pixel(x, 16);
        const std::uint8_t second = pixel(x + 2, 16);
        EXPECT_NE(first, second);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                EXPECT_EQ(pixel(x + c, 16 + r), ((r / 2 + c / 2) % 2 == 0) ? first : second);
    }
    // The next cell, (5, 2), still shows tile 0, so the checker stays inside its own cell.
    EXPECT_TRUE(shows_tile(frame(), 40, 16, 0));
}

TEST_F(EditorScreen, ThumbFollowsTheCursor)
{
    struct Case {
        const char* script;
        int x;
    };
    const Case cases[] = {
        {"", 0}, {"Right*15", 120}, {"Right*127", 120}, {"+*48 Right*32", 64}, {"+*48 Right*31", 62},
    };
    // Each case restarts the fixture, then checks the thumb's span and the track on each side. A
    // side is skipped when the thumb touches that end of the bar.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        restart();
        run_keys(c.script);
        const ScreenRect& bar = SCROLL_BAR;
        EXPECT_TRUE(filled(frame(), c.x, bar.y1, c.x + THUMB_WIDTH - 1, bar.y2, COLOUR_THUMB));
        if (c.x > bar.x1) {
            EXPECT_TRUE(filled(frame(), bar.x1, bar.y1, c.x - 1, bar.y2, COLOUR_TRACK));
        }
        if (c.x < LAST_THUMB_X) {
            EXPECT_TRUE(filled(frame(), c.x + THUMB_WIDTH, bar.y1, bar.x2, bar.y2, COLOUR_TRACK));
        }
    }
}

TEST_F(EditorScreen, ZeroWidthFromAFileParksTheThumbAtTheEnd)
{
    // The width is set directly rather than through keys, and the frame is drawn without running a
    // turn.
    level.stages[0].width = 0;
    editor_draw_frame(editor);
    EXPECT_TRUE(filled(frame(), LAST_THUMB_X, SCROLL_BAR.y1, SCROLL_BAR.x2, SCROLL_BAR.y2, COLOUR_THUMB));
    EXPECT_TRUE(filled(frame(), SCROLL_BAR.x1, SCROLL_BAR.y1, LAST_THUMB_X - 1, SCROLL_BAR.y2, COLOUR_TRACK));
}

TEST_F(EditorScreen, EndOfStageMarker)
{
    struct Case {
        const char* script;
        bool marked;
    };
    const Case cases[] = {
        {"", true},         {"+", false},
        {"Right*16", true}, {"+*20 Right*20", false},
        {"+*20 End", true}, {"+*20 End Home", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        restart();
        // Every column of stage 0 is filled with tile 5, so an unmarked column shows a known
        // pixel: tile 5's rightmost one, at 4 + 8 * (y % 8) + 7.
        for (auto& column : level.grid[0])
            column.fill(5);
        run_keys(c.script + std::string(" Down*7"));  // keep the stage cursor off the top row
        // The loop stops one tile short of the marker's bottom, which leaves out row 7, where
        // Down*7 put the stage cursor.
        for (int y = END_MARKER.y1; y <= END_MARKER.y2 - TILE_SIZE; ++y)
            EXPECT_EQ(pixel(END_MARKER.x1, y), c.marked ? COLOUR_END_MARKER : tile_sheet[5][4 + 8 * (y % 8) + 7]) << y;
    }
}

TEST_F(EditorScreen, PanelShowsTheCurrentStage)
{
    run_keys("u t t F10 F8 z t Right*20");
    expect_panel(*this, frame(), panel("4", "COLLECT SKYVANE", "(null)", "(null)", "20  STAGE: 2 / 2", "20"));
    run_keys("F7");
    expect_panel(*this, frame(), panel("252", "TASK 2", "(null)", "(null)", "0  STAGE: 1 / 2", "15"));
    // Changing stage 0's task directly, with no key, shows up on the panel once stage 1 is viewed
    // again.
    level.stages[0].task = 3;
    run_keys("F8 F9");  // stage 2 of 1 after dropping it while current
    // After F9 the panel reads stage 2 of 1, and the following F7 brings it back to 1 of 1.
    expect_panel(*this, frame(), panel("4", "COLLECT SKYVANE", "(null)", "(null)", "0  STAGE: 2 / 1", "20"));
    run_keys("F7");
    expect_panel(*this, frame(), panel("252", "TASK 3", "(null)", "(null)", "0  STAGE: 1 / 1", "15"));
}

TEST_F(EditorScreen, TitleAndAuthorEntry)
{
    // Every frame is kept so that frames drawn while typing can be searched afterwards.
    headless_keep_all_frames(true);
    run_keys("F1 \"50%\" Enter \"Ann\" Enter");
    EXPECT_EQ(level.title, "50%");
    EXPECT_EQ(level.author, "Ann");
    expect_panel(*this, frame(), panel("0", "NONE", "50%", "Ann", "0  STAGE: 1 / 1", "15"));

    // While typing, the label and the text with its caret stand over the title's value.
    const std::vector<HeadlessFrame>& frames = headless_frames();
    bool seen = false;
    for (const HeadlessFrame& shown : frames)
        seen = seen ||
               shows_text(shown, TITLE_PROMPT.x, TITLE_PROMPT.y, COLOUR_TITLE_PROMPT, COLOUR_BACKGROUND, "NM:50%_");
    EXPECT_TRUE(seen);

    headless_keep_all_frames(false);
    run_keys("F1 Enter Enter");
    EXPECT_EQ(level.title, "");
    EXPECT_EQ(level.author, "");
    // An empty entry clears both fields, and the panel then shows nothing after the labels, where
    // a fresh start shows "(null)".
    expect_panel(*this, frame(), panel("0", "NONE", "", "", "0  STAGE: 1 / 1", "15"));
}

TEST_F(EditorScreen, PromptLabelCoversTheOldValue)
{
    run_keys("F1 \"ABCDEF\" Enter \"X\" Enter");
    // Clearing the headless state here keeps the frames of the first entry out of the list below.
    headless_reset();
    headless_keep_all_frames(true);
    run_keys("F1 Enter Enter");
    // The turn's frame, then the title prompt's first one.
    ASSERT_GE(headless_frames().size(), 2u);
    const HeadlessFrame& asking = headless_frames()[1];
    EXPECT_TRUE(shows_text(asking, PANEL_TEXT_X, TITLE_LINE_Y, COLOUR_STAGE_LINES, COLOUR_BACKGROUND, "TITLE:  "));
    EXPECT_TRUE(shows_text(asking, TITLE_PROMPT.x, TITLE_PROMPT.y, COLOUR_TITLE_PROMPT, COLOUR_BACKGROUND, "NM:_"));
    // The old title starts at x 64, after the eight-character label, so x 96 is where its fifth
    // letter, E, sits. Finding "EF" there shows that the four cells of "NM:_" covered only "ABCD".
    EXPECT_TRUE(shows_text(asking, 96, TITLE_LINE_Y, COLOUR_STAGE_LINES, COLOUR_BACKGROUND, "EF"));
}

struct PromptCase {
    const char* script;
    int max_length;
    const char* result;
};

// Results follow from the cases. The length cap drops the ninth letter, and later typing continues
// from the cap. Backspace on empty text does nothing. Control bytes and bytes from 0x7F up are
// dropped. Scan codes come through as characters, for example F1 as ';'. With a cap of 3, the
// first Enter ends the prompt and "y" is never read.
const PromptCase PROMPT_CASES[] = {
    {"Enter", 8, ""},
    {"\"ABCDEFGHI\" Enter", 8, "ABCDEFGH"},
    {"\"ABCDEFGHI\" Backspace \"IJ\" Enter", 8, "ABCDEFGI"},
    {"Backspace Backspace \"a\" Enter", 8, "a"},
    {"\"ab\" Backspace*5 \"c\" Enter", 8, "c"},
    {"Esc Tab 0x1F 0x7F 0x80 0xFF \"~ \" Enter", 8, "~ "},
    {"Left Home Del Enter", 8, "KGS"},  // the scan codes arrive as characters of their own
    {"F1 F10 Enter", 8, ";D"},
    {"\"%s%d\" Enter", 30, "%s%d"},
    {"\"x\" Enter \"y\" Enter", 3, "x"},
};

TEST_F(EditorScreen, PromptTakesPrintableCharactersUpToItsLength)
{
    for (const PromptCase& c : PROMPT_CASES) {
        SCOPED_TRACE(c.script);
        std::vector<HostEvent> keys;
        std::string error;
        // The script is parsed into host events and queued, so prompt_text reads them as if typed.
        ASSERT_TRUE(parse_key_script(c.script, keys, error));
        headless_reset();
        push_script_keys(keys);
        EXPECT_EQ(prompt_text(FILE_NAME_PROMPT.x, FILE_NAME_PROMPT.y, COLOUR_FILE_NAME_PROMPT,
                              static_cast<std::int16_t>(c.max_length)),
                  c.result);
    }
}

TEST_F(EditorScreen, PromptDrawsLabelCaretAndBlanksOnBackspace)
{
    clear_buffer(COLOUR_PANEL);
    headless_reset();
    headless_keep_all_frames(true);
    // "AB%", then key 8 (backspace) and key 13 (Enter), give frames for the empty prompt, one per
    // letter, the blanking, and the moved caret.
    headless_push_text("AB%");
    headless_push_key(8);
    headless_push_key(13);
    EXPECT_EQ(prompt_text(16, 150, 13, 8), "AB");
    const std::vector<HeadlessFrame>& frames = headless_frames();
    ASSERT_GE(frames.size(), 6u);
    EXPECT_TRUE(shows_text(frames[0], 16, 150, 13, 0, "NM:_"));
    // Frame 3 is the third letter, after frame 0's empty prompt.
    EXPECT_TRUE(shows_text(frames[3], 16, 150, 13, 0, "NM:AB%_"));
    // Backspace blanks the caret's cell and the three after it, then the caret moves back.
    EXPECT_TRUE(shows_text(frames[4], 16, 150, 13, 0, "NM:AB%    "));
    EXPECT_TRUE(shows_text(frames[5], 16, 150, 13, 0, "NM:AB_    "));
    // Only cells from x 16 to 95 (ten cells: "NM:AB%" and four blanks) were drawn; the panel
    // colour on both sides is untouched.
    EXPECT_TRUE(filled(frames[5], 0, 150, 15, 157, COLOUR_PANEL));
    EXPECT_TRUE(filled(frames[5], 16 + 8 * 10, 150, 319, 157, COLOUR_PANEL));
    // Enter clears the bottom band and shows it.
    const ScreenRect& band = PROMPT_CLEARED_BAND;
    EXPECT_TRUE(filled(frames.back(), band.x1, band.y1, band.x2, band.y2, COLOUR_BACKGROUND));
    // The band starts lower than the prompt row, so the panel colour above it survives on the
    // left.
    EXPECT_TRUE(filled(frames.back(), 0, 150, 15, band.y1 - 1, COLOUR_PANEL));
}

// The start-up says what failed and leaves the display in text mode; main()
// prints the line and ends with status 1 (the runner's tests see that).
TEST_F(EditorScreen, TileMemoryShortEndsTheStartUp)
{
    // A separate Editor keeps the fixture's own session out of the failing start-up.
    Editor second;
    headless_reset();
    // Entering mode 0x13 first means a text mode of 0x03 afterwards shows the failure path
    // switched back.
    bios_video(0x0013);
    // Only the next far allocation fails: the tile sheet's.
    far_memory_fail_next(1);
    EXPECT_EQ(start_session(second), StartUpFailure::TileMemory);
    EXPECT_EQ(headless_mode(), 0x03);
    EXPECT_EQ(start_up_failure_line(StartUpFailure::TileMemory), "Not enough memory for the tile sheet\n");
}

TEST_F(EditorScreen, FrameBufferMemoryShortEndsTheStartUpBeforeAnyModeSwitch)
{
    Editor second;
    headless_reset();
    // No mode switch is made here: the frame buffer allocation fails first, and the mode is
    // expected to still be 0x03.
    far_memory_fail_next(1);
    EXPECT_EQ(editor_start_up(second), StartUpFailure::FrameBufferMemory);
    EXPECT_EQ(headless_mode(), 0x03);
    EXPECT_EQ(start_up_failure_line(StartUpFailure::FrameBufferMemory), "Not enough memory for doublebuffer\n");
}

}  // namespace
