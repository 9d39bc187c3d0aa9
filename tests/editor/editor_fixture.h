// editor_fixture.h -- the editor on the headless host inside a test: a fresh
// folder holding STD.FNT and TILS.PCX, key scripts run through the real loop,
// and checks of the frames it shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "platform/host_headless.h"
#include "tests/support/test_support.h"

// A scratch folder of the editor tests, its path as a plain member.
struct TempFolder {
    ScratchFolder scratch{"editor"};
    const std::filesystem::path& path = scratch.path();
};

// Each test starts the editor afresh in its own folder (the current folder
// while the test runs). The frame buffer is taken once per process, as the
// program takes it; each start after that is a fresh machine in mode 0x13.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // A fresh machine and session, started up again (cases of one table).
    void restart();

    // The level and the cursors back to the start, without a new start-up,
    // with no selection and an empty clipboard; the undo history begins there.
    void reset_model();

    // A session where every command changes something: stage 2 of 3, the
    // cursor inside a scrolled view of a 40-column stage, the picker inside
    // the sheet, tiles in every cell (beyond the widths and in the slots past
    // the count too), title and author set. The undo history begins here.
    void set_busy_model();

    // Queues the keys of a key script, runs turns until they are used up and
    // then draws and flips the frame that shows the result. The result of
    // the last turn. Keys that run out inside a prompt fail the test: the
    // script did not finish what it started.
    TurnResult run_keys(std::string_view script);

    // The last presented frame and one of its pixels.
    const HeadlessFrame& frame() const;
    std::uint8_t pixel(int x, int y) const;

    // The text as STD.FNT's 8 x 8 glyphs in fg on bg with its top-left at (x, y).
    ::testing::AssertionResult shows_text(const HeadlessFrame& shown, int x, int y, std::uint8_t fg, std::uint8_t bg,
                                          std::string_view text) const;
    // The 8 x 8 cell at (x, y) holds tile t of the tile sheet.
    ::testing::AssertionResult shows_tile(const HeadlessFrame& shown, int x, int y, int tile) const;
    // The 8 x 8 cell at (x, y) is tile t under a cursor: its border pixels in
    // colour, the six by six inside the tile's own.
    ::testing::AssertionResult shows_cursor(const HeadlessFrame& shown, int x, int y, int tile,
                                            std::uint8_t colour) const;

    std::vector<std::uint8_t> font;
    std::filesystem::path home;
    TempFolder folder;

    Editor editor;
    Level& level = editor.level;
    EditorState& editor_state = editor.state;
    const TileSheet& tile_sheet = editor.tiles;
};

// Path of the headless runner, for tests that run it as a process.
const char* headless_runner_path();

// A word as the shell reads it back unchanged, in single quotes.
std::string shell_quoted(const std::string& word);

struct ProcessResult {
    int status;       // exit status, or 128 + signal number
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs command (the program, then its arguments) in dir with an empty
// standard input. Its output passes through two files in dir, removed again.
ProcessResult run_process(const std::filesystem::path& dir, const std::vector<std::string>& command);
