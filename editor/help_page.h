// help_page.h -- the help pages: every key with the other keys that do the
// same, and every mouse action, on two screens in the editor's font (40
// columns x 25 rows of 8 x 8 glyphs) and colours. The top row of each says
// how to turn to the other page and how to close them.
//
// A page covers the whole frame buffer; keep a ScreenCopy from before it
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
constexpr int HELP_PAGE_COUNT = 2;

// A page, row by row, in a small markup: {keys} are drawn in cyan,
// (other keys) in pink with their brackets, ^HEADINGS^ in yellow and the
// words between in off-white. Row 0 is the title, on a band of panel colour.
using HelpPageText = std::array<std::string_view, HELP_ROWS>;
extern const std::array<HelpPageText, HELP_PAGE_COUNT> HELP_PAGES;

// One run of a row in one colour, from a text column.
struct HelpSpan {
    int column;
    std::uint8_t colour;
    std::string text;
};
std::vector<HelpSpan> help_row_spans(std::string_view row);

// A row as it is shown, markup removed.
std::string help_row_text(std::string_view row);

// Draws the whole of page `page` (0 the first) into the frame buffer (no flip).
void draw_help_page(int page = 0);

// F12: shows the first page. PgDn turns to the next page and PgUp back (at
// the last or the first page they stay); any other key or a press of a
// mouse button closes the pages and does nothing else (Escape included),
// and the picture under them comes back into the frame buffer. Moving the
// pointer, releasing a button and the wheel leave the page up. False when
// the keyboard closed meanwhile.
bool show_help_page();

// The frame buffer's picture, to put back after the page.
struct ScreenCopy {
    std::vector<std::uint8_t> pixels;
};
ScreenCopy copy_screen();
void restore_screen(const ScreenCopy& copy);
