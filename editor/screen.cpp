// screen.cpp -- the editor's picture: tile sheet and picker, stage view,
// scroll bar, panel and cursors.
#include "editor/screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "editor/screen_layout.h"
#include "gfx/font.h"
#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "gfx/shapes.h"
#include "level/data_files.h"
#include "level/tile_art.h"
#include "platform/far_memory.h"

namespace {

constexpr int TILE_BLOCK_BYTES = 70;  // 4-byte header, 64 pixels, 2 to spare
constexpr int TILE_LAST_PIXEL = TILE_SIZE - 1;
static_assert(TILE_SIZE == TILE_PIXELS && FONT_SIZE == FONT_BYTES);
static_assert(COLOUR_BACKGROUND == LETTER_TILE_INK && COLOUR_LETTER_TILE == LETTER_TILE_PAPER);
static_assert(UNKNOWN_TILE_COLOURS[0] == COLOUR_END_MARKER && UNKNOWN_TILE_COLOURS[1] == COLOUR_LETTER_TILE);

std::int16_t i16(int value) { return static_cast<std::int16_t>(value); }

// An 8 x 8 Block of the cell: its header words width - 1 and height - 1, then its pixels.
constexpr void fill_tile_block(std::uint8_t* block, const TileCell& cell)
{
    block[0] = TILE_LAST_PIXEL;
    block[1] = 0;
    block[2] = TILE_LAST_PIXEL;
    block[3] = 0;
    for (std::size_t i = 0; i < cell.size(); ++i)
        block[4 + i] = cell[i];
}

// A block of the checker that codes without a tile show (tile_art.h).
const std::array<std::uint8_t, TILE_BLOCK_BYTES> UNKNOWN_TILE_BLOCK = [] {
    std::array<std::uint8_t, TILE_BLOCK_BYTES> block{};
    fill_tile_block(block.data(), UNKNOWN_TILE);
    return block;
}();

void draw_picker_cell(const TileSheet& tiles, int column, int row)
{
    draw_tile(tiles, row * PICKER_COLUMNS + column, PICKER.x1 + TILE_SIZE * column, PICKER.y1 + TILE_SIZE * row);
}

void draw_stage_view(const Editor& editor)
{
    const int stage = editor.state.current_stage;
    for (int r = 0; r < GRID_ROWS; ++r)
        for (int i = 0; i < VIEW_COLUMNS; ++i) {
            const int column = editor.state.scroll_column + i;
            // A view a loaded file pushed off the grid shows unknown cells.
            const int code = column >= 0 && column < GRID_COLUMNS ? editor.level.grid[stage][column][r] : TILE_COUNT;
            draw_tile(editor.tiles, code, STAGE_VIEW.x1 + TILE_SIZE * i, STAGE_VIEW.y1 + TILE_SIZE * r);
        }
}

void draw_scroll_bar(const Stage& stage, const EditorState& state)
{
    fill_rect(COLOUR_TRACK, SCROLL_BAR.x1, SCROLL_BAR.y1, SCROLL_BAR.x2, SCROLL_BAR.y2);
    // In 16-bit arithmetic, as the thumb always was. A width of 0 can only
    // come from a file; the thumb then rests at the end.
    const int thumb =
        stage.width == 0
            ? LAST_THUMB_X
            : std::max(0, static_cast<std::int16_t>(state.cursor_column * SCROLL_BAR.width()) / stage.width);
    const int x = SCROLL_BAR.x1 + std::min(thumb, LAST_THUMB_X);
    fill_rect(COLOUR_THUMB, i16(x), SCROLL_BAR.y1, i16(x + THUMB_WIDTH - 1), SCROLL_BAR.y2);
}

const char* text_or_null(const std::optional<std::string>& text) { return text ? text->c_str() : "(null)"; }

void draw_panel(const Level& level, const Stage& stage, const EditorState& state)
{
    fill_rect(COLOUR_PANEL, PANEL.x1, PANEL.y1, PANEL.x2, PANEL.y2);
    draw_text(COLOUR_POSITION_LINES, COLOUR_BACKGROUND, "POS:   %d  STAGE: %d / %d", PANEL_TEXT_X, POSITION_LINE_Y,
              state.cursor_column, state.current_stage + 1, level.stage_count);
    draw_text(COLOUR_POSITION_LINES, COLOUR_BACKGROUND, "WIDTH: %d", PANEL_TEXT_X, WIDTH_LINE_Y, stage.width - 1);
    draw_text(COLOUR_STAGE_LINES, COLOUR_BACKGROUND, "TIME: %d sec", PANEL_TEXT_X, TIME_LINE_Y,
              stage.time * TIME_STEP_SECONDS);
    draw_text(COLOUR_STAGE_LINES, COLOUR_BACKGROUND, "TASK: %s", PANEL_TEXT_X, TASK_LINE_Y, task_name(stage.task));
    draw_text(COLOUR_STAGE_LINES, COLOUR_BACKGROUND, "TITLE:  %s", PANEL_TEXT_X, TITLE_LINE_Y,
              text_or_null(level.title));
    draw_text(COLOUR_STAGE_LINES, COLOUR_BACKGROUND, "AUTHOR: %s", PANEL_TEXT_X, AUTHOR_LINE_Y,
              text_or_null(level.author));
}

// A data file that cannot be read: the start-up's one line is main()'s to
// print on the standard output; where the file was looked for goes to the
// error output here.
StartUpFailure not_loaded(const DataFileSearch& search, StartUpFailure failure)
{
    std::fprintf(stderr, "%s\n", describe_search(search).c_str());
    return failure;
}

// The tiles of the sheet at path (tile_art.h: the picture, the letter rows
// drawn over it with the current font) into far memory, the sheet's palette
// on the DAC, then the picker drawn on a cleared screen.
StartUpFailure cut_tile_sheet(Editor& editor, const char* path)
{
    clear_buffer(COLOUR_BACKGROUND);
    const auto sheet = std::make_unique<SheetTiles>();
    if (!cut_sheet_tiles(path, editor.font, *sheet))
        return StartUpFailure::TileSheet;
    set_palette_range(sheet->dac_palette.data(), 0, 255);
    for (int t = 0; t < TILE_COUNT; ++t) {
        TileBlock block(static_cast<std::uint8_t*>(far_alloc(TILE_BLOCK_BYTES)));
        if (block == nullptr)
            return StartUpFailure::TileMemory;
        fill_tile_block(block.get(), sheet->tiles[t]);
        editor.tiles[t] = std::move(block);
    }
    clear_buffer(COLOUR_BACKGROUND);
    for (int r = 0; r < PICKER_ROWS; ++r)
        for (int c = 0; c < PICKER_COLUMNS; ++c)
            draw_picker_cell(editor.tiles, c, r);
    return StartUpFailure::None;
}

// The outline of the border pixels of the 8 x 8 cell at (x, y).
void draw_cell_outline(std::uint8_t colour, int x, int y)
{
    draw_rect(colour, i16(x), i16(y), i16(x + TILE_LAST_PIXEL), i16(y + TILE_LAST_PIXEL));
}

}  // namespace

void FarBlockRelease::operator()(std::uint8_t* block) const { far_free(block); }

void draw_tile(const TileSheet& tiles, int code, int x, int y)
{
    put_block(i16(x), i16(y), code >= 0 && code < TILE_COUNT ? tiles[code].get() : UNKNOWN_TILE_BLOCK.data());
}

bool load_font_file(Editor& editor, const char* path)
{
    if (!read_font_file(path, editor.font))
        return false;
    set_font(editor.font.data());
    return true;
}

StartUpFailure load_font(Editor& editor)
{
    const DataFileSearch font = find_data_file(FONT_FILE);
    if (!font.found() || !load_font_file(editor, font.path.c_str()))
        return not_loaded(font, StartUpFailure::Font);
    return StartUpFailure::None;
}

bool load_tile_sheet_file(Editor& editor, const char* path)
{
    return cut_tile_sheet(editor, path) == StartUpFailure::None;
}

StartUpFailure load_tile_sheet(Editor& editor)
{
    const DataFileSearch sheet = find_data_file(TILE_SHEET_FILE);
    const StartUpFailure failure =
        sheet.found() ? cut_tile_sheet(editor, sheet.path.c_str()) : StartUpFailure::TileSheet;
    return failure == StartUpFailure::TileSheet ? not_loaded(sheet, failure) : failure;
}

void update_picker_cursor(const Editor& editor)
{
    const EditorState& s = editor.state;
    draw_picker_cell(editor.tiles, s.previous_picker_x, s.previous_picker_y);
    draw_cell_outline(COLOUR_PICKER_CURSOR, PICKER.x1 + TILE_SIZE * s.picker_x, PICKER.y1 + TILE_SIZE * s.picker_y);
}

void draw_screen(const Editor& editor)
{
    const Stage& stage = editor.level.stages[editor.state.current_stage];
    draw_stage_view(editor);
    // The stage ends within the view, or at its edge.
    if (stage.width <= editor.state.scroll_column + VIEW_COLUMNS)
        draw_line(COLOUR_END_MARKER, END_MARKER.x1, END_MARKER.y1, END_MARKER.x2, END_MARKER.y2);
    draw_scroll_bar(stage, editor.state);
    draw_panel(editor.level, stage, editor.state);
}

void draw_stage_cursor(const Editor& editor)
{
    const EditorState& s = editor.state;
    draw_cell_outline(COLOUR_STAGE_CURSOR, STAGE_VIEW.x1 + TILE_SIZE * (s.cursor_column - s.scroll_column),
                      STAGE_VIEW.y1 + TILE_SIZE * s.cursor_row);
}

void draw_selection(const Editor& editor, const Selection& selection)
{
    const CellRect cells = selection.rect();
    const int scroll = editor.state.scroll_column;
    const int x1 = STAGE_VIEW.x1 + TILE_SIZE * (cells.left - scroll);
    const int x2 = STAGE_VIEW.x1 + TILE_SIZE * (cells.right - scroll) + TILE_LAST_PIXEL;
    const int y1 = STAGE_VIEW.y1 + TILE_SIZE * cells.top;
    const int y2 = STAGE_VIEW.y1 + TILE_SIZE * cells.bottom + TILE_LAST_PIXEL;
    const int left = std::max(x1, int{STAGE_VIEW.x1});
    const int right = std::min(x2, int{STAGE_VIEW.x2});
    if (left > right)
        return;
    fill_rect(COLOUR_SELECTION, i16(left), i16(y1), i16(right), i16(y1));
    fill_rect(COLOUR_SELECTION, i16(left), i16(y2), i16(right), i16(y2));
    if (x1 == left)
        fill_rect(COLOUR_SELECTION, i16(x1), i16(y1), i16(x1), i16(y2));
    if (x2 == right)
        fill_rect(COLOUR_SELECTION, i16(x2), i16(y1), i16(x2), i16(y2));
}

void draw_news_line(const std::string& text)
{
    const std::string shown = text.substr(0, NEWS_COLUMNS);
    draw_text(COLOUR_NEWS, COLOUR_BACKGROUND, "%s", NEWS_LINE.x, NEWS_LINE.y, shown.c_str());
}
