// screen_layout.h -- where everything the editor shows stands, and in which
// colours: the one place the view and its tests take the screen's
// rectangles from.
//
// 320 x 200 pixels, (0, 0) at the top left; every rectangle is inclusive.
// Colours are palette indices of the tile sheet's palette.
#pragma once

#include <cstdint>

#include "editor/editing.h"

struct ScreenRect {
    std::int16_t x1, y1, x2, y2;
    constexpr int width() const { return x2 - x1 + 1; }
    constexpr int height() const { return y2 - y1 + 1; }
};

struct ScreenPoint {
    std::int16_t x, y;
};

// ---- Colours ---------------------------------------------------------------
constexpr std::uint8_t COLOUR_BACKGROUND = 0;  // screen, text backgrounds, letters of the letter tiles
constexpr std::uint8_t COLOUR_THUMB = 3;
constexpr std::uint8_t COLOUR_END_MARKER = 4;
constexpr std::uint8_t COLOUR_TRACK = 11;          // also the position and width lines
constexpr std::uint8_t COLOUR_PICKER_CURSOR = 12;  // also the time, task, title and author lines
constexpr std::uint8_t COLOUR_STAGE_CURSOR = 13;   // also the file-name prompt
constexpr std::uint8_t COLOUR_LETTER_TILE = 15;    // paper of the letter tiles; title and author prompts
constexpr std::uint8_t COLOUR_PANEL = 16;
// The same indices by what they colour.
constexpr std::uint8_t COLOUR_STAGE_LINES = COLOUR_PICKER_CURSOR;  // time, task, title, author
constexpr std::uint8_t COLOUR_POSITION_LINES = COLOUR_TRACK;       // position, width
constexpr std::uint8_t COLOUR_TITLE_PROMPT = COLOUR_LETTER_TILE;   // title and author prompts
constexpr std::uint8_t COLOUR_FILE_NAME_PROMPT = COLOUR_STAGE_CURSOR;
constexpr std::uint8_t COLOUR_SELECTION = COLOUR_PICKER_CURSOR;  // the outline of selected cells

// ---- Tiles -----------------------------------------------------------------
constexpr int TILE_SIZE = 8;  // a tile is 8 x 8 pixels, as is a glyph of STD.FNT

// The tiles themselves, cut from TILS.PCX with the letters drawn in, and the
// checker of codes without a tile: level/tile_art.h.

// ---- Stage view, end marker, scroll bar --------------------------------------
constexpr ScreenRect STAGE_VIEW = {0, 0, VIEW_COLUMNS* TILE_SIZE - 1, GRID_ROWS* TILE_SIZE - 1};
// Drawn at the view's right edge while the stage ends within the view.
constexpr ScreenRect END_MARKER = {STAGE_VIEW.x2, STAGE_VIEW.y1, STAGE_VIEW.x2, STAGE_VIEW.y2};
constexpr ScreenRect SCROLL_BAR = {0, 65, STAGE_VIEW.x2, 71};
constexpr int THUMB_WIDTH = 8;
// The thumb starts at cursor_column * SCROLL_BAR.width() / width, but never
// right of here.
constexpr int LAST_THUMB_X = SCROLL_BAR.x2 - THUMB_WIDTH + 1;

// ---- Tile picker ---------------------------------------------------------------
constexpr ScreenRect PICKER = {150, 0, 150 + PICKER_COLUMNS* TILE_SIZE - 1, PICKER_ROWS* TILE_SIZE - 1};

// ---- Information panel -----------------------------------------------------------
constexpr ScreenRect PANEL = {0, 100, 319, 199};
constexpr std::int16_t PANEL_TEXT_X = 0;
constexpr std::int16_t TIME_LINE_Y = 100;
constexpr std::int16_t TASK_LINE_Y = 108;
constexpr std::int16_t TITLE_LINE_Y = 116;
constexpr std::int16_t AUTHOR_LINE_Y = 124;
constexpr std::int16_t POSITION_LINE_Y = 140;
constexpr std::int16_t WIDTH_LINE_Y = 148;

// ---- Prompts -------------------------------------------------------------------
// A prompt draws "NM:" at its point and the typed text three cells right of it.
constexpr int PROMPT_LABEL_CELLS = 3;
constexpr ScreenPoint FILE_NAME_PROMPT = {0, 190};
// Over the value parts of the title and author lines ("TITLE:  " is 8 cells).
constexpr ScreenPoint TITLE_PROMPT = {8 * TILE_SIZE, TITLE_LINE_Y};
constexpr ScreenPoint AUTHOR_PROMPT = {8 * TILE_SIZE, AUTHOR_LINE_Y};
// A finished prompt clears the bottom band of the screen.
constexpr ScreenRect PROMPT_CLEARED_BAND = {0, 180, 319, 199};

// ---- News ----------------------------------------------------------------------
// What F2 or F3 came to, until the next key: a line on the file-name
// prompt's row, in its colours, at most a screen's width of characters.
constexpr ScreenPoint NEWS_LINE = FILE_NAME_PROMPT;
constexpr std::uint8_t COLOUR_NEWS = COLOUR_FILE_NAME_PROMPT;
constexpr int NEWS_COLUMNS = (PANEL.x2 + 1) / TILE_SIZE;

// ---- Never drawn after start-up: these keep the background colour -------------------
constexpr ScreenRect BACKGROUND_AREAS[] = {
    {0, STAGE_VIEW.y2 + 1, STAGE_VIEW.x2, SCROLL_BAR.y1 - 1},  // the row between view and scroll bar
    {0, SCROLL_BAR.y2 + 1, PICKER.x1 - 1, PANEL.y1 - 1},       // below the scroll bar
    {STAGE_VIEW.x2 + 1, 0, PICKER.x1 - 1, PANEL.y1 - 1},       // between view and picker
    {PICKER.x2 + 1, 0, PANEL.x2, PANEL.y1 - 1},                // right of the picker
    {PICKER.x1, PICKER.y2 + 1, PICKER.x2, PANEL.y1 - 1},       // below the picker
};
