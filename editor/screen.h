// screen.h -- everything the editor shows, and its one text prompt.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The 150 tiles cut from TILS.PCX at start-up, each a 70-byte Block.
extern std::array<std::uint8_t*, 150> tile_sheet;

constexpr const char* FONT_FILE = "STD.FNT";
constexpr const char* TILE_SHEET_FILE = "TILS.PCX";

// Start-up: STD.FNT becomes the current font; TILS.PCX gives the palette and
// the tiles, and the picker is drawn. Each is found as data_files.h says;
// either failing ends the program (text mode, one line, status 1).
void load_font();
void load_tile_sheet();

// The same from files a tool names: false, and nothing ended, when the font
// cannot be read whole or the sheet is no picture the PCX reader takes.
bool load_font_file(const char* path);
bool load_tile_sheet_file(const char* path);

// A cell of code `code` with its top-left pixel at (x, y), as the stage view
// draws it: the tile, or for a code the sheet does not hold a checker.
void draw_tile(int code, int x, int y);

void update_picker_cursor();
void draw_screen();
void draw_stage_cursor();

// One line of text entry at (x, y) behind the label "NM:". Returns 0..max_length
// characters in 32..126. Enter ends it; it cannot be cancelled.
std::string prompt_text(std::int16_t x, std::int16_t y, std::int16_t colour, std::int16_t max_length);

void enter_title_and_author();
