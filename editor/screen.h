// screen.h -- everything the editor shows, and its one text prompt.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The 150 tiles cut from TILS.PCX at start-up, each a 70-byte Block.
extern std::array<std::uint8_t*, 150> tile_sheet;

// Start-up: STD.FNT becomes the current font; TILS.PCX gives the palette and
// the tiles, and the picker is drawn. Either failing ends the program
// (text mode, one line, status 1).
void load_font();
void load_tile_sheet();

void update_picker_cursor();
void draw_screen();
void draw_stage_cursor();

// One line of text entry at (x, y) behind the label "NM:". Returns 0..max_length
// characters in 32..126. Enter ends it; it cannot be cancelled.
std::string prompt_text(std::int16_t x, std::int16_t y, std::int16_t colour, std::int16_t max_length);

void enter_title_and_author();
