// screen.cpp -- the editor's picture: tile sheet and picker, stage view,
// scroll bar, panel, cursors, and the one-line text prompt.
#include "editor/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "editor/editor.h"
#include "editor/files/data_files.h"
#include "editor/level.h"
#include "gfx/font.h"
#include "gfx/frame_buffer.h"
#include "gfx/pcx.h"
#include "gfx/shapes.h"
#include "platform/far_memory.h"

std::array<std::uint8_t*, 150> tile_sheet{};

namespace {

constexpr int TILE_SIZE = 8;
constexpr int TILE_BLOCK_BYTES = 70;     // 4-byte header, 64 pixels, 2 to spare
constexpr int SHEET_COLUMNS = 10;
constexpr int PICKER_X = 150;
constexpr int PICKER_ROWS = 11;

constexpr std::uint8_t COLOUR_BACKGROUND = 0;
constexpr std::uint8_t COLOUR_THUMB = 3;
constexpr std::uint8_t COLOUR_MARKER = 4;
constexpr std::uint8_t COLOUR_TRACK = 11;
constexpr std::uint8_t COLOUR_PICKER_CURSOR = 12;
constexpr std::uint8_t COLOUR_STAGE_CURSOR = 13;
constexpr std::uint8_t COLOUR_LETTER_TILE = 15;
constexpr std::uint8_t COLOUR_PANEL = 16;

// The font lives for the whole run; a restarted start-up reads it again in place.
std::array<std::uint8_t, FONT_SIZE> font_image;

[[noreturn]] void fail_start_up(const char* line)
{
    text_mode();
    std::fputs(line, stdout);
    std::exit(1);
}

// The defined line stays alone on the standard output; where the file was
// looked for goes to the error output.
[[noreturn]] void fail_to_load(const DataFileSearch& search, const char* line)
{
    std::fprintf(stderr, "%s\n", describe_search(search).c_str());
    fail_start_up(line);
}

// Cell codes a loaded file may bring that have no tile: a loud checker, so
// the user sees something is wrong there.
void draw_unknown_tile(int x, int y)
{
    for (int r = 0; r < TILE_SIZE; r += 2)
        for (int c = 0; c < TILE_SIZE; c += 2) {
            const std::uint8_t colour = ((r + c) / 2) % 2 == 0 ? COLOUR_MARKER : COLOUR_LETTER_TILE;
            fill_rect(colour, static_cast<std::int16_t>(x + c), static_cast<std::int16_t>(y + r),
                      static_cast<std::int16_t>(x + c + 1), static_cast<std::int16_t>(y + r + 1));
        }
}

void draw_picker_cell(int column, int row)
{
    draw_tile(row * SHEET_COLUMNS + column, PICKER_X + TILE_SIZE * column, TILE_SIZE * row);
}

void draw_stage_view()
{
    const int stage = editor_state.current_stage;
    for (int r = 0; r < GRID_ROWS; ++r)
        for (int i = 0; i < VIEW_COLUMNS; ++i) {
            const int column = editor_state.scroll_column + i;
            // A view a loaded file pushed off the grid shows unknown cells.
            const int code = column >= 0 && column < GRID_COLUMNS ? level.grid[stage][column][r] : TILE_COUNT;
            draw_tile(code, TILE_SIZE * i, TILE_SIZE * r);
        }
}

void draw_scroll_bar(const Stage& stage)
{
    fill_rect(COLOUR_TRACK, 0, 65, 127, 71);
    // A width of 0 can only come from a file; the thumb then rests at the end.
    const int thumb = stage.width == 0
                          ? 127
                          : std::max(0, static_cast<std::int16_t>(editor_state.cursor_column * 128) / stage.width);
    if (thumb < 121)
        fill_rect(COLOUR_THUMB, static_cast<std::int16_t>(thumb), 65, static_cast<std::int16_t>(thumb + 7), 71);
    else
        fill_rect(COLOUR_THUMB, 120, 65, 127, 71);
}

const char* text_or_null(const std::optional<std::string>& text) { return text ? text->c_str() : "(null)"; }

void draw_panel(const Stage& stage)
{
    fill_rect(COLOUR_PANEL, 0, 100, 319, 199);
    draw_text(COLOUR_TRACK, COLOUR_BACKGROUND, "POS:   %d  STAGE: %d / %d", 0, 140, editor_state.cursor_column,
              editor_state.current_stage + 1, level.stage_count);
    draw_text(COLOUR_TRACK, COLOUR_BACKGROUND, "WIDTH: %d", 0, 148, stage.width - 1);
    draw_text(COLOUR_PICKER_CURSOR, COLOUR_BACKGROUND, "TIME: %d sec", 0, 100, stage.time * 4);
    draw_text(COLOUR_PICKER_CURSOR, COLOUR_BACKGROUND, "TASK: %s", 0, 108, task_name(stage.task));
    draw_text(COLOUR_PICKER_CURSOR, COLOUR_BACKGROUND, "TITLE:  %s", 0, 116, text_or_null(level.title));
    draw_text(COLOUR_PICKER_CURSOR, COLOUR_BACKGROUND, "AUTHOR: %s", 0, 124, text_or_null(level.author));
}

}  // namespace

void draw_tile(int code, int x, int y)
{
    if (code >= 0 && code < TILE_COUNT)
        put_block(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), tile_sheet[code]);
    else
        draw_unknown_tile(x, y);
}

bool load_font_file(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    const std::size_t got = std::fread(font_image.data(), 1, font_image.size(), file);
    std::fclose(file);
    if (got != font_image.size())
        return false;
    set_font(font_image.data());
    return true;
}

void load_font()
{
    const DataFileSearch font = find_data_file(FONT_FILE);
    if (!font.found() || !load_font_file(font.path.c_str()))
        fail_to_load(font, "Couldn't read STD.FNT!\n");
}

void load_tile_sheet()
{
    const DataFileSearch sheet = find_data_file(TILE_SHEET_FILE);
    if (!sheet.found() || !load_tile_sheet_file(sheet.path.c_str()))
        fail_to_load(sheet, "Couldn't open .PCX file!\n");
}

bool load_tile_sheet_file(const char* path)
{
    clear_buffer(COLOUR_BACKGROUND);
    if (load_pcx_to_screen(0, 0, path, -1) == -1)
        return false;
    draw_text(COLOUR_BACKGROUND, COLOUR_LETTER_TILE, "ABCDEFGHIJ", 0, 88);
    draw_text(COLOUR_BACKGROUND, COLOUR_LETTER_TILE, "KLMNOPQRST", 0, 96);
    draw_text(COLOUR_BACKGROUND, COLOUR_LETTER_TILE, "UVWXYZ.,?!", 0, 104);
    for (int t = 0; t < TILE_COUNT; ++t) {
        // Taken once per process; a restarted start-up cuts into the same blocks.
        if (tile_sheet[t] == nullptr)
            tile_sheet[t] = static_cast<std::uint8_t*>(far_alloc(TILE_BLOCK_BYTES));
        if (tile_sheet[t] == nullptr)
            fail_start_up("Not enough memory for the tile sheet\n");
        const int x = TILE_SIZE * (t % SHEET_COLUMNS);
        const int y = TILE_SIZE * (t / SHEET_COLUMNS);
        grab_block(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + 7),
                   static_cast<std::int16_t>(y + 7), tile_sheet[t]);
    }
    clear_buffer(COLOUR_BACKGROUND);
    for (int r = 0; r < PICKER_ROWS; ++r)
        for (int c = 0; c < SHEET_COLUMNS; ++c)
            draw_picker_cell(c, r);
    return true;
}

void update_picker_cursor()
{
    const EditorState& s = editor_state;
    draw_picker_cell(s.previous_picker_x, s.previous_picker_y);
    draw_rect(COLOUR_PICKER_CURSOR, static_cast<std::int16_t>(PICKER_X + TILE_SIZE * s.picker_x),
              static_cast<std::int16_t>(TILE_SIZE * s.picker_y),
              static_cast<std::int16_t>(PICKER_X + 7 + TILE_SIZE * s.picker_x),
              static_cast<std::int16_t>(TILE_SIZE * s.picker_y + 7));
}

void draw_screen()
{
    const Stage& stage = level.stages[editor_state.current_stage];
    draw_stage_view();
    if (stage.width <= editor_state.scroll_column + VIEW_COLUMNS)
        draw_line(COLOUR_MARKER, 127, 0, 127, 63);
    draw_scroll_bar(stage);
    draw_panel(stage);
}

void draw_stage_cursor()
{
    const int x = TILE_SIZE * (editor_state.cursor_column - editor_state.scroll_column);
    const int y = TILE_SIZE * editor_state.cursor_row;
    draw_rect(COLOUR_STAGE_CURSOR, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
              static_cast<std::int16_t>(x + 7), static_cast<std::int16_t>(y + 7));
}

std::string prompt_text(std::int16_t x, std::int16_t y, std::int16_t colour, std::int16_t max_length)
{
    const auto fg = static_cast<std::uint8_t>(colour);
    const auto entry_x = static_cast<std::int16_t>(x + 24);
    std::string typed;
    draw_text(fg, COLOUR_BACKGROUND, "NM:", x, y);
    for (;;) {
        draw_text(fg, COLOUR_BACKGROUND, "%s_", entry_x, y, typed.c_str());
        flip();
        const std::int16_t c = read_char();
        if (c >= 32 && c <= 126) {
            if (static_cast<int>(typed.size()) < max_length)
                typed.push_back(static_cast<char>(c));
        } else if (c == 8 && !typed.empty()) {
            draw_text(fg, COLOUR_BACKGROUND, "    ", static_cast<std::int16_t>(entry_x + 8 * typed.size()), y);
            flip();
            typed.pop_back();
        } else if (c == 13) {
            break;
        }
    }
    fill_rect(COLOUR_BACKGROUND, 0, 180, 319, 199);
    flip();
    return typed;
}

void enter_title_and_author()
{
    level.title.reset();
    level.author.reset();
    level.title = prompt_text(64, 116, COLOUR_LETTER_TILE, 25);
    level.author = prompt_text(64, 124, COLOUR_LETTER_TILE, 30);
}
