// help_page.cpp -- the text of the help page and its drawing.
#include "editor/help_page.h"

#include <algorithm>

#include "editor/key_input.h"
#include "editor/screen_layout.h"
#include "gfx/font.h"
#include "gfx/frame_buffer.h"
#include "gfx/shapes.h"

namespace {

// One glyph covers one tile square, so text column c is drawn at x = GLYPH_PIXELS * c.
constexpr int GLYPH_PIXELS = TILE_SIZE;

// The editor's own colours: its background, the panel's lines and band, the
// stage cursor's pink and the letter tiles' paper.
constexpr std::uint8_t COLOUR_PAGE = COLOUR_BACKGROUND;
constexpr std::uint8_t COLOUR_KEYS = COLOUR_POSITION_LINES;      // cyan
constexpr std::uint8_t COLOUR_HEADING = COLOUR_STAGE_LINES;      // yellow
constexpr std::uint8_t COLOUR_OTHER_KEYS = COLOUR_STAGE_CURSOR;  // pink
constexpr std::uint8_t COLOUR_WORDS = COLOUR_LETTER_TILE;        // off-white
constexpr std::uint8_t COLOUR_TITLE_BAND = COLOUR_PANEL;

// Braces and carets are markers only and never shown; parentheses are shown as part of the pink
// run.
constexpr char KEYS_OPEN = '{';
constexpr char KEYS_CLOSE = '}';
constexpr char OTHER_KEYS_OPEN = '(';
constexpr char OTHER_KEYS_CLOSE = ')';
constexpr char HEADING_MARK = '^';

}  // namespace

// clang-format off
const std::array<HelpPageText, HELP_PAGE_COUNT> HELP_PAGES = {{{
    " ^HELP 1/2^ {PgDn}: page 2  {Esc}, click: back",
    "^MOVING^",
    "{Left Right Up Down} cursor; Right widens",
    "{PgUp PgDn} 16 columns {Home End} stage ends",
    "{Wheel} a column  {Click on bar} go there",
    "^PAINTING^",
    "{a d w s} picker: choose the tile",
    " (Ctrl+F4 Ctrl+F7 Ctrl+Home Ctrl+Left)",
    "{Left button} place tile, drag to paint",
    "{Right button} clear  {Middle} pick tile",
    "{Space} (Alt+D) place tile  {Del} clear",
    "{l} (Alt+F5) fill the row with the tile",
    "{A-Z . , ? !} type a letter tile",
    "{0-7} stamp brush (0-5: Alt+B N M , . /)",
    "^STAGES^",
    "{+ -} (Alt+\\ Alt+X) wider, narrower",
    "{z u} (Alt+3 Ctrl+End) time up, down",
    "{t} (Ctrl+Right) next task",
    "{F5} delete  {F6} (@) insert a stage",
    "{F7 F8} previous, next  {F9 F10} drop, add",
    "^LEVEL^ {F1} (;) title and author",
    "^FILES^ {F2} (<) save  {F3} (=) load",
    "^UNDO^ {Ctrl+Z} undo  {Ctrl+Y} redo",
    "^QUIT^ {Esc} (Ctrl+[ Alt+])   ^HELP^ {F12}",
    "^WINDOW^ {Alt+Enter} full screen on, off",
}, {
    " ^HELP 2/2^ {PgUp}: page 1  {Esc}, click: back",
    "^SELECTING^",
    "{Shift+Left Right Up Down} select cells",
    "{Shift+Home End PgUp PgDn} too",
    "{Shift+drag} in the view: select cells",
    "{Shift+drag} in the picker: take a stamp",
    "Other cursor keys and clicks, another",
    "stage, a change to the level: it ends.",
    "^COPY AND PASTE^",
    "{Ctrl+C} copy the selection, or the cell",
    "{Ctrl+X} cut: copy, then empty the cells",
    "{Ctrl+V} paste, bottom-left on the cursor",
    "{Shift+Ctrl+V} paste, empty cells as holes",
    "{Ctrl+click} in the view: paste there",
    "{Ctrl+Shift+click} the same, with holes",
    "^FILLING^",
    "{Ctrl+L} fill the selection with the tile",
    "{Ctrl+B} bucket fill from the cursor",
    "{Del} with a selection: empty its cells",
    "^STAGES^",
    "{Ctrl+D} duplicate the stage, after it",
    "{Ctrl+PgUp PgDn} move it earlier, later",
    "",
    "Each change is one step of {Ctrl+Z}.",
    "",
}}};
// clang-format on

std::vector<HelpSpan> help_row_spans(std::string_view row)
{
    // One pass over the row; each marker closes the current run and switches the colour. Columns
    // advance only by shown text, so "{F2} (<) save" gives F2 at column 0 in cyan, " " at 2, "(<)"
    // at 3 in pink, and " save" at 6.
    std::vector<HelpSpan> spans;
    int column = 0;
    std::uint8_t colour = COLOUR_WORDS;
    std::string text;
    // An empty run is not pushed, but the colour still switches.
    const auto close_span = [&](std::uint8_t next_colour) {
        if (!text.empty()) {
            spans.push_back({column, colour, text});
            column += static_cast<int>(text.size());
            text.clear();
        }
        colour = next_colour;
    };
    for (const char c : row) {
        if (c == KEYS_OPEN) {
            close_span(COLOUR_KEYS);
        } else if (c == KEYS_CLOSE) {
            close_span(COLOUR_WORDS);
        } else if (c == HEADING_MARK) {
            // A caret toggles between heading and words, so ^LEVEL^ opens and closes with the same
            // mark.
            close_span(colour == COLOUR_HEADING ? COLOUR_WORDS : COLOUR_HEADING);
        } else if (c == OTHER_KEYS_OPEN) {
            close_span(COLOUR_OTHER_KEYS);
            // The opening bracket starts the pink run, and the closing one is added before that
            // run closes, so both brackets are drawn pink.
            text.push_back(c);
        } else if (c == OTHER_KEYS_CLOSE) {
            text.push_back(c);
            close_span(COLOUR_WORDS);
        } else {
            text.push_back(c);
        }
    }
    // Flushes the text left after the last marker.
    close_span(COLOUR_WORDS);
    return spans;
}

std::string help_row_text(std::string_view row)
{
    std::string shown;
    for (const HelpSpan& span : help_row_spans(row)) {
        // Each span starts where the last one ended, so the string has the same columns as the row
        // draw_help_page() draws.
        shown.resize(static_cast<std::size_t>(span.column), ' ');
        shown += span.text;
    }
    return shown;
}

void draw_help_page(int page)
{
    // An out-of-range page is clamped: -1 shows page 0 and 5 shows the last page.
    const HelpPageText& text = HELP_PAGES[static_cast<std::size_t>(std::clamp(page, 0, HELP_PAGE_COUNT - 1))];
    clear_buffer(COLOUR_PAGE);
    // The band fills the whole width of row 0, and row 0's text is drawn on the same colour, so
    // the title row is one unbroken strip.
    fill_rect(COLOUR_TITLE_BAND, 0, 0, SCREEN_WIDTH - 1, GLYPH_PIXELS - 1);
    for (int r = 0; r < HELP_ROWS; ++r) {
        const std::uint8_t background = r == 0 ? COLOUR_TITLE_BAND : COLOUR_PAGE;
        for (const HelpSpan& span : help_row_spans(text[static_cast<std::size_t>(r)]))
            draw_text(span.colour, background, "%s", GLYPH_PIXELS * span.column, GLYPH_PIXELS * r, span.text.c_str());
    }
}

// Copies all SCREEN_SIZE bytes of the frame buffer.
ScreenCopy copy_screen() { return {std::vector<std::uint8_t>(frame_buffer, frame_buffer + SCREEN_SIZE)}; }

void restore_screen(const ScreenCopy& copy) { std::copy(copy.pixels.begin(), copy.pixels.end(), frame_buffer); }

bool show_help_page()
{
    // Taken before the first page is drawn, so restoring it gives back the editor's picture.
    const ScreenCopy under = copy_screen();
    int page = 0;
    // -1 forces the first draw; after that a page is redrawn and flipped only when it changes, so
    // PgDn on the last page draws nothing.
    int shown = -1;
    for (;;) {
        if (page != shown) {
            draw_help_page(page);
            flip();
            shown = page;
        }
        const Input input = read_input();
        // Only a button press closes the pages; pointer moves, releases and the wheel are skipped.
        if (input.kind == Input::Kind::Mouse && input.mouse.action != MouseAction::press)
            continue;
        if (input.kind == Input::Kind::Key && input.key == extended_key(SCAN_PAGE_DOWN)) {
            page = std::min(page + 1, HELP_PAGE_COUNT - 1);
            continue;
        }
        if (input.kind == Input::Kind::Key && input.key == extended_key(SCAN_PAGE_UP)) {
            page = std::max(page - 1, 0);
            continue;
        }
        restore_screen(under);
        // Any other input closes the pages and is not passed on; the result is false only when the
        // keyboard closed.
        return input.kind != Input::Kind::Closed;
    }
}
