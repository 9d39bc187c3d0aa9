// session.h -- one run of the editor as one record: the level, the cursors,
// and what start-up loaded (the tile sheet and the font).
//
// main() makes one Editor and hands it by reference to the start-up, the
// loop, the commands, the screen and the file commands; a test or a fuzz
// target makes its own. The level and the cursors are plain values that can
// be copied and compared; the record itself stays where it was made, since
// the graphics library keeps a pointer to its font.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "editor/editing.h"
#include "editor/mouse_stroke.h"
#include "editor/regions.h"
#include "editor/unsaved_work.h"
#include "gfx/font.h"

// One tile: an 8 x 8 Block in far memory (4 bytes of size, 64 pixels), given
// back when the session ends.
struct FarBlockRelease {
    void operator()(std::uint8_t* block) const;
};
using TileBlock = std::unique_ptr<std::uint8_t[], FarBlockRelease>;

// The tiles cut from TILS.PCX at start-up, indexed by TileCode.
using TileSheet = std::array<TileBlock, TILE_COUNT>;

// Why a start-up ended before the first frame; main() prints the line that
// start_up_failure_line() gives and ends with status 1.
enum class StartUpFailure {
    None,
    FrameBufferMemory,  // no far memory for the frame buffer
    NoWindow,           // the host cannot show the picture
    Font,               // STD.FNT missing or short
    TileSheet,          // TILS.PCX cannot be opened
    TileMemory,         // no far memory for a tile
};

// What lives as long as the session. Whatever else a session keeps (an undo
// history, a recovery copy, a line of news, a help page, a drag under way)
// belongs here too.
struct Editor {
    Level level;
    EditorState state;
    TileSheet tiles;
    std::array<std::uint8_t, FONT_SIZE> font{};  // STD.FNT, the current font while the session runs
    UnsavedWork work;                            // undo history, recovery copy, window title
    std::string news;                            // a line for the bottom row until the next key: what F2 or F3 came to
    MouseStroke stroke;                          // the mouse button held down, and where it went
    std::optional<Selection> selection;          // cells selected with Shift, while no other command ends it
    Clipboard clipboard;  // what Ctrl+C, Ctrl+X or a picker stamp took; kept through F3 and stage changes

    Editor() = default;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
};

// Shows what the undo bookkeeping (unsaved_work.h) came to: a new window
// title through the host, a line on the error output, a line of news.
void show_work(Editor& editor, const WorkDisplay& display);
