// prompt.h -- the editor's one-line text entry, and the title and author
// entry (F1) built on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "level/level.h"

// Asks for one line of text: "NM:" at (x, y), the typed characters and a
// caret three cells to the right, in colour on the background. Takes 0 to
// max_length characters in 32..126; Backspace erases, Enter ends it, and
// nothing cancels it. Empty (no text at all) when the keyboard closed while
// asking: the caller ends what it was doing, and the editor ends.
std::optional<std::string> prompt_text(std::int16_t x, std::int16_t y, std::int16_t colour, std::int16_t max_length);

// The longest title and author F1 takes.
constexpr int TITLE_LENGTH = 25;
constexpr int AUTHOR_LENGTH = 30;

// F1: asks for the title, then the author, over their panel lines, and sets
// both (possibly to empty texts). False, with the level unchanged, when the
// keyboard closed while asking.
bool enter_title_and_author(Level& level);
