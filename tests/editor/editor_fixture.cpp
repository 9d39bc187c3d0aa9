// editor_fixture.cpp -- shared set-up and frame checks of the editor tests.
#include "tests/editor/editor_fixture.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "gfx/frame_buffer.h"
#include "lib/key_script.h"
#include "platform/bios.h"

// The path comes from a macro set when the tests are built; run_in and LoneRunner both start the
// runner from here.
const char* headless_runner_path() { return EDITOR_HEADLESS_PATH; }

// Each single quote ends the quoted text, adds an escaped quote and starts quoting again, so a'b
// becomes 'a'\''b'. Every other byte stays literal inside the quotes, spaces and dollar signs
// included.
std::string shell_quoted(const std::string& word)
{
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

ProcessResult run_process(const std::filesystem::path& dir, const std::vector<std::string>& command)
{
    // The whole command goes to std::system as one shell line, so every word, the folder included,
    // is quoted. The cd makes relative paths in the arguments, and the two output files, resolve
    // inside dir.
    std::string line = "cd " + shell_quoted(dir.string()) + " &&";
    for (const std::string& word : command)
        line += " " + shell_quoted(word);
    // Standard input is empty, so a program that waits for input gets end of file at once. Both
    // output files land in dir after the cd.
    line += " </dev/null >stdout.txt 2>stderr.txt";
    const int raw = std::system(line.c_str());
    const auto text_of = [](const std::filesystem::path& file) {
        const std::vector<std::uint8_t> bytes = read_bytes(file);
        return std::string(bytes.begin(), bytes.end());
    };
    // std::system returns a wait status. A normal exit gives its own code. A death by a signal
    // gives 128 plus the signal, as a shell reports it, so signal 11 gives 139.
    ProcessResult run{WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), text_of(dir / "stdout.txt"),
                      text_of(dir / "stderr.txt")};
    // Both files are read before they are removed, so a test that expects dir to be empty
    // afterwards still finds it empty.
    std::filesystem::remove(dir / "stdout.txt");
    std::filesystem::remove(dir / "stderr.txt");
    return run;
}

void EditorTest::SetUp()
{
    // The assets are copied and the font is read while the old folder is still current. home is
    // saved before the move so that TearDown can go back.
    copy_assets(folder.path);
    font = read_bytes(folder.path / "STD.FNT");
    // shows_text reads glyph rows at 2 + 16 * ch + r. Two leading bytes plus 256 glyphs of 16
    // bytes make 2 + 4096 = 4098.
    ASSERT_EQ(font.size(), 4098u);
    home = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    restart();
}

void EditorTest::restart()
{
    headless_reset();
    // The static runs init_graphics only on the first restart in the process, and later restarts
    // reuse its result. headless_reset above is what gives each start a fresh machine.
    static const GraphicsStart graphics = init_graphics();
    ASSERT_EQ(graphics, GraphicsStart::Ready);
    set_clip(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    clear_buffer(0);
    // The mode is set after the clip and the clear, so every start runs in mode 0x13 from the same
    // blank buffer.
    bios_video(0x0013);
    reset_model();
    // start_session runs last, so it sees the reset model and the cleared screen.
    ASSERT_EQ(start_session(editor), StartUpFailure::None);
}

void EditorTest::reset_model()
{
    level = Level{};
    editor_state = EditorState{};
    editor.selection.reset();
    editor.clipboard = Clipboard{};
    // level and editor_state are references into editor, so the assignments above reset the editor
    // itself. begin_work then starts the undo history at this empty state.
    show_work(editor, begin_work(editor.work, editor.level));
}

void EditorTest::set_busy_model()
{
    reset_model();
    level.stage_count = 3;
    level.title = "OLD";
    level.author = "ME";
    // Every slot up to MAX_STAGES is filled, not only the three that are counted, so commands that
    // reach past the count still change something.
    for (int s = 0; s < MAX_STAGES; ++s) {
        level.stages[s] = Stage{static_cast<std::uint8_t>(20 + s), static_cast<std::int16_t>(s), 0};
        // Tile codes run from 1 to 100 and are never 0. At stage 1, column 20, row 4, where the
        // cursor is put, 7 + 60 + 4 = 71 gives tile 72.
        for (int c = 0; c < GRID_COLUMNS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r)
                level.grid[s][c][r] = static_cast<TileCode>(1 + (s * 7 + c * 3 + r) % 100);
    }
    // Stage 1 is overwritten after the loop, so it alone gets these values while the others keep
    // their loop values.
    level.stages[1] = Stage{40, 5, 1};
    editor_state.current_stage = 1;
    editor_state.cursor_column = 20;
    editor_state.cursor_row = 4;
    editor_state.scroll_column = 10;
    editor_state.picker_x = 4;
    editor_state.picker_y = 3;
    editor_state.previous_picker_x = 4;
    editor_state.previous_picker_y = 3;
    editor_state.selected_tile = 34;
    show_work(editor, begin_work(editor.work, editor.level));
}

void EditorTest::TearDown() { std::filesystem::current_path(home); }

TurnResult EditorTest::run_keys(std::string_view script)
{
    std::vector<HostEvent> keys;
    std::string error;
    // A script that does not parse fails the test without stopping it, and the loop below runs
    // whatever keys were queued.
    EXPECT_TRUE(parse_key_script(script, keys, error)) << error;
    push_script_keys(keys);
    TurnResult result = TurnResult::Continue;
    // One turn can use several keys, so turns run until the queue is empty. With an empty script
    // no turn runs and the result is Continue.
    while (headless_keys_left() > 0) {
        result = editor_turn(editor);
        if (result == TurnResult::Closed) {
            ADD_FAILURE() << "the keys of \"" << script << "\" ran out inside a prompt";
            break;
        }
    }
    // One more frame is drawn after the last turn, so frame() shows the final state.
    editor_draw_frame(editor);
    return result;
}

const HeadlessFrame& EditorTest::frame() const { return headless_frames().back(); }

// Frames are 320 pixels wide and stored row after row, so (x, y) is at y * 320 + x.
std::uint8_t EditorTest::pixel(int x, int y) const { return frame().pixels[y * 320 + x]; }

::testing::AssertionResult EditorTest::shows_text(const HeadlessFrame& shown, int x, int y, std::uint8_t fg,
                                                  std::uint8_t bg, std::string_view text) const
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<std::uint8_t>(text[i]);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                // Each glyph row is one byte, with its leftmost pixel in the top bit. For 'A'
                // (65), row 0 is font[2 + 1040] = font[1042]. Only the first 8 of a glyph's 16
                // rows are compared.
                const bool set = (font[2 + 16 * ch + r] & (0x80 >> c)) != 0;
                const int px = x + 8 * static_cast<int>(i) + c;
                const int got = shown.pixels[(y + r) * 320 + px];
                // The first pixel that differs ends the check, and the message names the character
                // and the screen pixel.
                if (got != (set ? fg : bg))
                    return ::testing::AssertionFailure()
                           << "\"" << text << "\" at (" << x << ", " << y << "): character " << i << " pixel (" << px
                           << ", " << y + r << ") is " << got << ", not " << int(set ? fg : bg);
            }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EditorTest::shows_tile(const HeadlessFrame& shown, int x, int y, int tile) const
{
    // A tile's 64 pixels start at index 4 of its entry, row by row, and the cell must match every
    // one of them.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (shown.pixels[(y + r) * 320 + x + c] != tile_sheet[tile][4 + 8 * r + c])
                return ::testing::AssertionFailure() << "cell at (" << x << ", " << y << ") differs from tile " << tile
                                                     << " at pixel (" << x + c << ", " << y + r << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EditorTest::shows_cursor(const HeadlessFrame& shown, int x, int y, int tile,
                                                    std::uint8_t colour) const
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // Only the outer ring of the cell must be in the cursor colour. The six by six pixels
            // inside must still match the tile.
            const bool border = r == 0 || r == 7 || c == 0 || c == 7;
            const int want = border ? colour : tile_sheet[tile][4 + 8 * r + c];
            const int got = shown.pixels[(y + r) * 320 + x + c];
            if (got != want)
                return ::testing::AssertionFailure() << "cursor cell at (" << x << ", " << y << "): pixel (" << x + c
                                                     << ", " << y + r << ") is " << got << ", not " << want;
        }
    return ::testing::AssertionSuccess();
}
