// The mouse through the editor's real loop: every action against the same
// session edited with the keys it stands for, compared with == on the level
// and the cursors; drags fast and slow; the mouse inside a prompt; and the
// help page, which leaves the screen as it found it.
#include <string>
#include <vector>

#include "editor/help_page.h"
#include "platform/host_headless.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/model_print.h"

namespace {

using EditorMouse = EditorTest;

// The centre pixel of a view cell (view column, row) and of a picker cell.
std::string view_pixel(int column, int row)
{
    return std::to_string(8 * column + 4) + "," + std::to_string(8 * row + 4);
}
std::string picker_pixel(int column, int row)
{
    return std::to_string(150 + 8 * column + 4) + "," + std::to_string(8 * row + 4);
}

// A key script: `keys` once, then `step` and `keys` again n times.
std::string repeated(const std::string& keys, const std::string& step, int n)
{
    std::string script = keys;
    for (int i = 0; i < n; ++i)
        script += " " + step + " " + keys;
    return script;
}

struct MouseCase {
    std::string what;
    std::string mouse;  // a script with mouse tokens
    std::string keys;   // the keys it stands for
};

std::vector<MouseCase> mouse_cases()
{
    const std::string tile_57 = "d*7 s*5";  // picker on tile 57
    return {
        {"left click in the view places the tile", "click:" + view_pixel(5, 3), "Right*5 Down*3 Space"},
        {"left click in the picker selects", "click:" + picker_pixel(3, 2), "d*3 s*2"},
        {"picker corners", "click:150,0 click:229,87", "d*9 s*10"},
        {"picked, then placed", "click:" + picker_pixel(3, 2) + " click:" + view_pixel(15, 7),
         "d*3 s*2 Right*15 Down*7 Space"},
        {"a click left of the cursor", "Right*9 Down*5 click:" + view_pixel(2, 1), "Right*9 Down*5 Left*7 Up*4 Space"},
        {"right click clears", "d s l Down l rclick:" + view_pixel(4, 0) + " rclick:" + view_pixel(6, 1),
         "d s l Down l Up Right*4 Del Right*2 Down Del"},
        {"middle click picks the tile into the picker", tile_57 + " Right*2 Space a*7 w*5 mclick:" + view_pixel(2, 0),
         tile_57 + " Right*2 Space a*7 w*5 d*7 s*5"},
        {"middle click in the picker selects", "mclick:" + picker_pixel(8, 9), "d*8 s*9"},
        {"a paired tile picks the tile stored", "d*9 s*6 Space a*9 w*6 mclick:" + view_pixel(0, 0),
         "d*9 s*6 Space a*9 w*6 d*8 s*6"},  // 69 is stored as 68
        {"a letter tile picks nothing", "d*4 \"Q\" mclick:" + view_pixel(0, 0), "d*4 \"Q\""},
        {"the pairs of 76 along a drag", "d*6 s*7 drag:4,4,36,4", "d*6 s*7 " + repeated("Space", "Right", 4)},
        {"103 at the view's last column", "s*10 d*3 click:" + view_pixel(15, 2), "s*10 d*3 Right*15 Down*2 Space"},
        {"fast drag along a row", "d*3 drag:4,12,100,12", "d*3 Down " + repeated("Space", "Right", 12)},
        {"slow drag along a row", "d*3 drag:4,12,100,12,96", "d*3 Down " + repeated("Space", "Right", 12)},
        {"fast diagonal drag", "d drag:4,4,60,60", "d " + repeated("Space", "Right Down", 7)},
        {"slow diagonal drag", "d drag:4,4,60,60,200", "d " + repeated("Space", "Right Down", 7)},
        {"steep drag upwards", "d drag:" + view_pixel(2, 7) + "," + view_pixel(3, 0),
         "d Right*2 Down*7 Space Up Space Up Space Up Space Right Up Space Up Space Up Space Up Space"},
        {"right drag clears a filled row", "d l rdrag:" + view_pixel(0, 0) + "," + view_pixel(15, 0),
         "d l " + repeated("Del", "Right", 15)},
        {"a drag that leaves the view paints up to its edge", "d drag:100,20,200,20",
         "d Right*12 Down*2 " + repeated("Space", "Right", 3)},
        {"a press outside the view paints nothing on the way in", "d drag:140,20,20,20", "d"},
        {"a drag from the picker selects along it", "drag:" + picker_pixel(0, 0) + "," + picker_pixel(4, 6), "d*4 s*6"},
        {"a drag of the middle button only picks", "d mdrag:4,4,60,4", "d a"},
        {"the wheel down is Right", "wheel:3", "Right*3"},
        {"the wheel past the view widens the stage", "wheel:20 wheel:-5", "Right*20 Left*5"},
        {"the wheel to the grid's end", "wheel:200", "Right*200"},
        {"the wheel up at the start", "wheel:-2", "Left*2"},
        {"a click in a scrolled view", "Right*20 click:" + view_pixel(0, 0), "Right*20 Left*15 Space"},
        {"the scroll bar's middle", "+*24 click:64,68", "+*24 Right*20"},
        {"the scroll bar's end", "+*24 click:127,65", "+*24 Right*39"},
        {"the scroll bar's start", "+*24 End click:0,71", "+*24 End Left*39"},
        {"the scroll bar of a narrow stage", "click:70,68", "Right*8"},
        {"a drag along the scroll bar", "+*24 drag:0,68,127,68,10", "+*24 Right*39"},
        {"a drag from the scroll bar paints nothing", "+*24 drag:60,68,60,20", "+*24 Right*19"},
        {"a click where nothing is", "d click:140,30 click:319,199 click:60,64 click:60,72 rclick:180,20", "d"},
        {"keys and mouse mixed", "d click:" + view_pixel(1, 1) + " Right Space wheel:2 d click:" + view_pixel(6, 1),
         "d Right Down Space Right Space Right*2 d Right*2 Space"},
        {"clicks inside the title prompt do nothing",
         "F1 \"AB\" click:" + view_pixel(3, 3) + " wheel:4 \"C\" Enter drag:4,4,60,60 \"D\" Enter",
         "F1 \"ABC\" Enter \"D\" Enter"},
        {"clicks inside the file-name prompt do nothing", "F2 \"LV\" rclick:4,4 mclick:4,4 Enter d",
         "F2 \"LV\" Enter d"},
    };
}

TEST_F(EditorMouse, EachActionLeavesWhatItsKeysLeave)
{
    for (const MouseCase& c : mouse_cases()) {
        SCOPED_TRACE(c.what + ": " + c.mouse);
        restart();
        run_keys(c.keys);
        const Level want_level = level;
        const EditorState want_state = editor_state;
        restart();
        run_keys(c.mouse);
        EXPECT_EQ(level, want_level);
        EXPECT_EQ(editor_state, want_state);
    }
}

// The cases above would pass if the mouse did nothing where the keys do
// nothing; these see the level change.
TEST_F(EditorMouse, PaintingChangesTheLevel)
{
    run_keys("d*3 drag:4,12,100,12");
    for (int column = 0; column <= 12; ++column)
        EXPECT_EQ(level.grid[0][column][1], 3) << column;
    EXPECT_EQ(level.grid[0][13][1], 0);
    EXPECT_EQ(editor_state.cursor_column, 12);
    EXPECT_EQ(editor_state.cursor_row, 1);
    run_keys("rdrag:" + view_pixel(2, 1) + "," + view_pixel(4, 1));
    for (int column = 0; column <= 12; ++column)
        EXPECT_EQ(level.grid[0][column][1], column >= 2 && column <= 4 ? 0 : 3) << column;
}

// A fast drag moves the pointer far between two events; no cell of the
// line between them is missed, however the line runs.
TEST_F(EditorMouse, FastDragsLeaveNoGaps)
{
    struct Drag {
        int x1, y1, x2, y2;
    };
    const Drag drags[] = {{4, 4, 124, 60}, {124, 4, 4, 60}, {60, 60, 68, 4}, {0, 63, 127, 0}};
    for (const Drag& d : drags) {
        SCOPED_TRACE(std::to_string(d.x1) + "," + std::to_string(d.y1) + " to " + std::to_string(d.x2) + "," +
                     std::to_string(d.y2));
        restart();
        run_keys("d drag:" + std::to_string(d.x1) + "," + std::to_string(d.y1) + "," + std::to_string(d.x2) + "," +
                 std::to_string(d.y2));
        const std::vector<CellPosition> line = cells_between({d.x1 / 8, d.y1 / 8}, {d.x2 / 8, d.y2 / 8});
        int painted = 0;
        for (int column = 0; column < 16; ++column)
            for (int row = 0; row < 8; ++row)
                painted += level.grid[0][column][row] == 1;
        EXPECT_EQ(painted, static_cast<int>(line.size()));
        for (const CellPosition& cell : line)
            EXPECT_EQ(level.grid[0][cell.column][cell.row], 1) << cell.column << "," << cell.row;
    }
}

// Keys pressed while a button is held act at once, and the drag goes on.
TEST_F(EditorMouse, KeysDuringADrag)
{
    run_keys("d");
    headless_push_mouse({MouseAction::press, MouseButton::left, 4, 4, 0});
    headless_push_extended(SCAN_RIGHT);  // the cursor moves on: column 1
    headless_push_key('d');              // tile 2 from here on
    headless_push_mouse({MouseAction::move, MouseButton::none, 28, 4, 0});
    headless_push_mouse({MouseAction::release, MouseButton::left, 28, 4, 0});
    run_keys("");
    EXPECT_EQ(level.grid[0][0][0], 1);
    for (int column = 1; column <= 3; ++column)
        EXPECT_EQ(level.grid[0][column][0], 2) << column;
    EXPECT_EQ(editor_state.cursor_column, 3);
}

// A drag that leaves the view and comes back elsewhere: the cells on the
// way out and in are painted, none outside.
TEST_F(EditorMouse, ADragThatLeavesTheViewAndComesBack)
{
    run_keys("d Right*14 Down Space Right Space Down Down Space Left Space");
    const Level want = level;
    restart();
    run_keys("d");
    headless_push_mouse({MouseAction::press, MouseButton::left, 116, 12, 0});  // cell (14, 1)
    headless_push_mouse({MouseAction::move, MouseButton::none, 200, 12, 0});
    headless_push_mouse({MouseAction::move, MouseButton::none, 200, 28, 0});
    headless_push_mouse({MouseAction::move, MouseButton::none, 116, 28, 0});  // cell (14, 3)
    headless_push_mouse({MouseAction::release, MouseButton::left, 116, 28, 0});
    run_keys("");
    EXPECT_EQ(level, want);
}

// A release the editor never saw (it went to a prompt) ends the drag: a
// later move with no button down paints nothing.
TEST_F(EditorMouse, ADragEndsWhenItsButtonWasLetGoInAPrompt)
{
    run_keys("d");
    headless_push_mouse({MouseAction::press, MouseButton::left, 4, 4, 0});
    headless_push_extended(SCAN_F1);
    headless_push_mouse({MouseAction::release, MouseButton::left, 4, 4, 0});
    run_keys("Enter Enter");
    headless_push_mouse({MouseAction::move, MouseButton::none, 60, 4, 0});
    run_keys("");
    EXPECT_EQ(level.grid[0][0][0], 1);
    for (int column = 1; column < 16; ++column)
        EXPECT_EQ(level.grid[0][column][0], 0) << column;
    EXPECT_FALSE(editor.stroke.active());
}

// A second button pressed during a drag starts nothing of its own.
TEST_F(EditorMouse, OneStrokeAtATime)
{
    run_keys("d l");
    headless_push_mouse({MouseAction::press, MouseButton::right, 4, 4, 0});
    headless_push_mouse({MouseAction::press, MouseButton::left, 12, 4, 0});
    headless_push_mouse({MouseAction::move, MouseButton::none, 20, 4, 0});
    headless_push_mouse({MouseAction::release, MouseButton::left, 20, 4, 0});
    headless_push_mouse({MouseAction::move, MouseButton::none, 28, 4, 0});
    headless_push_mouse({MouseAction::release, MouseButton::right, 28, 4, 0});
    run_keys("");
    for (int column = 0; column < 16; ++column)
        EXPECT_EQ(level.grid[0][column][0], column <= 3 ? 0 : 1) << column;
}

// One press-drag-release is one undo step, however many cells it painted;
// undo brings the view back to where the press found it.
TEST_F(EditorMouse, OneStrokeIsOneUndoStep)
{
    run_keys("d Right*3 Down*2");
    const Level start = level;
    const EditorState place = editor_state;
    run_keys("drag:4,4,60,60");
    const Level painted = level;
    ASSERT_NE(painted, start);
    EXPECT_EQ(editor.work.history.undo_count(), 1u);
    run_keys("rdrag:4,4,60,4 click:" + view_pixel(9, 1));
    EXPECT_EQ(editor.work.history.undo_count(), 3u);
    run_keys("Ctrl+Z Ctrl+Z");
    EXPECT_EQ(level, painted);
    run_keys("Ctrl+Z");
    EXPECT_EQ(level, start);
    EXPECT_EQ(editor_state.cursor_column, place.cursor_column);
    EXPECT_EQ(editor_state.cursor_row, place.cursor_row);
    run_keys("Ctrl+Y");
    EXPECT_EQ(level, painted);
    EXPECT_EQ(editor_state.cursor_column, 7);
    EXPECT_EQ(editor_state.cursor_row, 7);
}

// A left drag along row 0 from column 0 over column 4, then the keys that
// push_keys queues, then on to column 12 with the button still down, and
// the release there.
template <typename PushKeys>
void push_drag_interrupted_by(PushKeys push_keys)
{
    headless_push_mouse({MouseAction::press, MouseButton::left, 4, 4, 0});
    headless_push_mouse({MouseAction::move, MouseButton::none, 36, 4, 0});
    push_keys();
    headless_push_mouse({MouseAction::move, MouseButton::none, 100, 4, 0});
    headless_push_mouse({MouseAction::release, MouseButton::left, 100, 4, 0});
}

// Ctrl+Z during a drag takes back the whole drag so far, and the drag ends:
// moving on with the button down paints nothing more.
TEST_F(EditorMouse, UndoDuringADragEndsIt)
{
    run_keys("d");
    const Level start = level;
    push_drag_interrupted_by([] { headless_push_key(KEY_CTRL_Z); });
    run_keys("");
    EXPECT_EQ(level, start);
    EXPECT_FALSE(editor.stroke.active());
    run_keys("Ctrl+Y");
    for (int column = 0; column < 16; ++column)
        EXPECT_EQ(level.grid[0][column][0], column <= 4 ? 1 : 0) << column;
}

// F12 during a drag ends it, as Ctrl+Z does: the drag so far is one undo
// step, and moving on with the button down paints nothing more.
TEST_F(EditorMouse, HelpDuringADragEndsIt)
{
    run_keys("d");
    const Level start = level;
    push_drag_interrupted_by([] {
        headless_push_extended(SCAN_F12);
        headless_push_key(KEY_ESCAPE);  // closes the page and does nothing else
    });
    EXPECT_EQ(run_keys(""), TurnResult::Continue);
    EXPECT_FALSE(editor.stroke.active());
    EXPECT_EQ(headless_title(), "*Skyvane level editor");
    for (int column = 0; column < 16; ++column)
        EXPECT_EQ(level.grid[0][column][0], column <= 4 ? 1 : 0) << column;
    EXPECT_EQ(editor.work.history.undo_count(), 1u);
    run_keys("Ctrl+Z");
    EXPECT_EQ(level, start);
}

std::vector<std::uint8_t> shown_pixels(const HeadlessFrame& frame)
{
    return {frame.pixels.begin(), frame.pixels.end()};
}

// F12 shows the page; any key or click closes it and does nothing else,
// and the screen is then exactly as before, the picker cursor included.
TEST_F(EditorMouse, HelpPageLeavesTheScreenAsItFoundIt)
{
    const char* closers[] = {"Esc",
                             "x",
                             "Space",
                             "Right",
                             "F12",
                             "F1",
                             "A",
                             "click:44,28",
                             "rclick:4,4",
                             "mclick:180,20",
                             "move:10,10 wheel:3 drag:4,4,60,4"};
    for (const char* closer : closers) {
        SCOPED_TRACE(closer);
        restart();
        run_keys("d*4 s*3 Right*20 Down*2 Space +*3");
        const std::vector<std::uint8_t> before = shown_pixels(frame());
        const Level level_before = level;
        const EditorState state_before = editor_state;
        headless_keep_all_frames(true);
        EXPECT_EQ(run_keys(std::string("F12 ") + closer), TurnResult::Continue);
        headless_keep_all_frames(false);
        EXPECT_TRUE(shown_pixels(frame()) == before);
        EXPECT_EQ(level, level_before);
        EXPECT_EQ(editor_state, state_before);
        // The page was on the screen in between.
        bool page_shown = false;
        for (const HeadlessFrame& shown : headless_frames())
            page_shown = page_shown || shows_text(shown, 0, 8, 12, 0, "MOVING");
        EXPECT_TRUE(page_shown);
    }
}

// Moving the pointer, the wheel and releasing a button leave the page up.
TEST_F(EditorMouse, OnlyAKeyOrAPressClosesTheHelpPage)
{
    headless_push_extended(SCAN_F12);
    headless_push_mouse({MouseAction::move, MouseButton::none, 10, 10, 0});
    headless_push_mouse({MouseAction::wheel, MouseButton::none, 10, 10, 2});
    headless_push_mouse({MouseAction::release, MouseButton::left, 10, 10, 0});
    EXPECT_EQ(editor_turn(editor), TurnResult::Closed);  // still waiting when the input ran out
    EXPECT_TRUE(shows_text(frame(), 0, 8, 12, 0, "MOVING"));
    EXPECT_EQ(editor_state.cursor_column, 0);
}

// The ordinary character of F12's code is no help key.
TEST_F(EditorMouse, OnlyTheExtendedKeyShowsHelp)
{
    run_keys("d");
    const std::vector<std::uint8_t> before = shown_pixels(frame());
    headless_keep_all_frames(true);
    run_keys("0x86");
    for (const HeadlessFrame& shown : headless_frames())
        EXPECT_TRUE(shown_pixels(shown) == before);
    headless_keep_all_frames(false);
}

}  // namespace
