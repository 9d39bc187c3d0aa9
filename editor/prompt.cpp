// prompt.cpp -- the one-line text entry and the title and author entry.
#include "editor/prompt.h"

#include "editor/key_input.h"
#include "editor/screen_layout.h"
#include "gfx/font.h"
#include "gfx/frame_buffer.h"
#include "gfx/shapes.h"

namespace {

// Backspace blanks the caret's cell and the three after it.
constexpr const char* BLANK_AFTER_BACKSPACE = "    ";

}  // namespace

std::optional<std::string> prompt_text(std::int16_t x, std::int16_t y, std::int16_t colour, std::int16_t max_length)
{
    const auto fg = static_cast<std::uint8_t>(colour);
    const int entry_x = x + PROMPT_LABEL_CELLS * TILE_SIZE;
    std::string typed;
    draw_text(fg, COLOUR_BACKGROUND, "NM:", x, y);
    for (;;) {
        draw_text(fg, COLOUR_BACKGROUND, "%s_", entry_x, y, typed.c_str());
        flip();
        // Only codes count: the 0 before an extended key is ignored like any
        // other unlisted code, and its scan code then arrives as a character.
        const std::int16_t c = read_char();
        if (c == KEYBOARD_CLOSED)
            return std::nullopt;
        if (c >= FIRST_PRINTABLE && c <= LAST_PRINTABLE) {
            if (static_cast<int>(typed.size()) < max_length)
                typed.push_back(static_cast<char>(c));
        } else if (c == KEY_BACKSPACE && !typed.empty()) {
            draw_text(fg, COLOUR_BACKGROUND, "%s", entry_x + TILE_SIZE * static_cast<int>(typed.size()), y,
                      BLANK_AFTER_BACKSPACE);
            flip();
            typed.pop_back();
        } else if (c == KEY_ENTER) {
            break;
        }
    }
    const ScreenRect& band = PROMPT_CLEARED_BAND;
    fill_rect(COLOUR_BACKGROUND, band.x1, band.y1, band.x2, band.y2);
    flip();
    return typed;
}

bool enter_title_and_author(Level& level)
{
    std::optional<std::string> title = prompt_text(TITLE_PROMPT.x, TITLE_PROMPT.y, COLOUR_TITLE_PROMPT, TITLE_LENGTH);
    if (!title)
        return false;
    std::optional<std::string> author =
        prompt_text(AUTHOR_PROMPT.x, AUTHOR_PROMPT.y, COLOUR_TITLE_PROMPT, AUTHOR_LENGTH);
    if (!author)
        return false;
    level.title = std::move(title);
    level.author = std::move(author);
    return true;
}
