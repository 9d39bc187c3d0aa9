// help_page.h -- the help page: every key with the other keys that do the
// same, and every mouse action, on one screen in the editor's font (40
// columns x 25 rows of 8 x 8 glyphs) and colours.
//
// The page covers the whole frame buffer; keep a ScreenCopy from before it
// and put it back afterwards, and the picture is exactly as it was (the tile
// picker included, which the editor otherwise draws only when it moves).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int HELP_COLUMNS = 40;
constexpr int HELP_ROWS = 25;

// The page, row by row, in a small markup: {keys} are drawn in cyan,
// (other keys) in pink with their brackets, ^HEADINGS^ in yellow and the
// words between in off-white. Row 0 is the title, on a band of panel colour.
extern const std::array<std::string_view, HELP_ROWS> HELP_TEXT;

// One run of a row in one colour, from a text column.
struct HelpSpan {
    int column;
    std::uint8_t colour;
    std::string text;
};
std::vector<HelpSpan> help_row_spans(std::string_view row);

// A row as it is shown, markup removed.
std::string help_row_text(std::string_view row);

// Draws the whole page into the frame buffer (no flip).
void draw_help_page();

// F12: shows the page until a key or a mouse button is pressed, which does
// nothing else (Escape included), then puts the picture under it back into
// the frame buffer. Moving the pointer, releasing a button and the wheel
// leave the page up. False when the keyboard closed meanwhile.
bool show_help_page();

// The frame buffer's picture, to put back after the page.
struct ScreenCopy {
    std::vector<std::uint8_t> pixels;
};
ScreenCopy copy_screen();
void restore_screen(const ScreenCopy& copy);
