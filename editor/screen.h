// screen.h -- everything the editor shows: the tile sheet and its picker,
// the stage view, the end-of-stage marker, the scroll bar, the information
// panel and the two cursors. Where each stands: screen_layout.h.
#pragma once

#include <string>

#include "editor/session.h"
#include "level/data_files.h"

// Start-up, in this order. load_font: STD.FNT becomes the current font.
// load_tile_sheet: TILS.PCX gives the palette and the tiles (the letter rows
// drawn over), and the picker is drawn. Each file is found as data_files.h
// says. Each returns StartUpFailure::None or what failed; the display is
// then still in graphics mode, and where the file was looked for is on the
// error output.
StartUpFailure load_font(Editor& editor);
StartUpFailure load_tile_sheet(Editor& editor);

// The same from files a tool names: false when the font cannot be read whole,
// or the sheet is no picture the PCX reader takes (or memory for its tiles
// is short).
bool load_font_file(Editor& editor, const char* path);
bool load_tile_sheet_file(Editor& editor, const char* path);

// A cell of code `code` with its top-left pixel at (x, y), as the stage view
// draws it: the tile, or for a code the sheet does not hold a checker.
void draw_tile(const TileSheet& tiles, int code, int x, int y);

// The picker cursor from where the last frame drew it to where it is now.
void update_picker_cursor(const Editor& editor);

// Stage view, end-of-stage marker, scroll bar and panel.
void draw_screen(const Editor& editor);
void draw_stage_cursor(const Editor& editor);

// The outline of a selection's cells on the border pixels of the rectangle
// they make in the view, cut off at the view's edges: a side the view does
// not show is not drawn.
void draw_selection(const Editor& editor, const Selection& selection);

// A line of news (NEWS_LINE): its first NEWS_COLUMNS characters.
void draw_news_line(const std::string& text);
