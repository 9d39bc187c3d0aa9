// The help page: its rows fit the screen in glyphs the font has, it is drawn
// where and in the colours its markup says, and the picture under it comes
// back whole.
#include <set>
#include <sstream>
#include <string>

#include "editor/editor.h"
#include "editor/help_page.h"
#include "editor/key_commands.h"
#include "gfx/frame_buffer.h"
#include "tests/editor/editor_fixture.h"

namespace {

using HelpPage = EditorTest;

constexpr std::uint8_t PAGE = 0;
constexpr std::uint8_t TITLE_BAND = 16;

TEST_F(HelpPage, RowsFitTheScreenInGlyphsTheFontHas)
{
    for (const std::string_view row : HELP_TEXT) {
        SCOPED_TRACE(std::string(row));
        const std::string shown = help_row_text(row);
        EXPECT_LE(shown.size(), static_cast<std::size_t>(HELP_COLUMNS));
        for (const char c : shown) {
            ASSERT_TRUE(c >= 32 && c <= 126) << "character " << int(c);
            if (c == ' ')
                continue;
            bool inked = false;
            for (int r = 0; r < 8; ++r)
                inked = inked || font[2 + 16 * static_cast<unsigned char>(c) + r] != 0;
            EXPECT_TRUE(inked) << "STD.FNT has no glyph for '" << c << "'";
        }
        // All markup is used up: what is left is text the page draws.
        for (const char mark : {'{', '}', '^'})
            EXPECT_EQ(shown.find(mark), std::string::npos) << "unbalanced " << mark;
    }
}

// The keys the page names: the words of its cyan and pink runs. Within a
// run, a word after a chord takes the chord's modifier ("Alt+B N" names
// Alt+B and Alt+N), and "0-7" names the characters 0 to 7.
std::set<std::string> keys_on_page()
{
    constexpr std::uint8_t KEYS = 11, OTHER_KEYS = 13;
    std::set<std::string> keys;
    for (const std::string_view row : HELP_TEXT)
        for (const HelpSpan& span : help_row_spans(row)) {
            if (span.colour != KEYS && span.colour != OTHER_KEYS)
                continue;
            std::string text = span.text;
            if (span.colour == OTHER_KEYS)
                text = text.substr(1, text.size() - 2);   // inside the brackets
            std::istringstream words(text);
            std::string word, modifier;
            while (words >> word) {
                const std::size_t plus = word.rfind('+');
                if (plus != std::string::npos && plus > 0 && plus + 1 < word.size())
                    modifier = word.substr(0, plus + 1);
                else if (!modifier.empty())
                    word = modifier + word;
                if (word.size() == 3 && word[1] == '-')
                    for (char c = word[0]; c <= word[2]; ++c)
                        keys.insert(std::string(1, c));
                keys.insert(word);
            }
        }
    return keys;
}

TEST_F(HelpPage, NamesEveryKeyOfTheKeyTable)
{
    const std::set<std::string> shown = keys_on_page();
    for (const KeyBinding& binding : KEY_BINDINGS)
        for (const PcKey key : keys_reaching(binding))
            for (const std::string& name : key_names(key))
                EXPECT_EQ(shown.count(name), 1u) << name << " (" << binding.what << ") is not on the help page";
    // The letter tiles, and the window's own key.
    for (const char* name : {"A", "M", "Z", ".", ",", "?", "!", "Alt+Enter"})
        EXPECT_EQ(shown.count(name), 1u) << name;
}

TEST_F(HelpPage, SpansOfARowKeepTheirOrderAndColours)
{
    const std::vector<HelpSpan> spans = help_row_spans("^UNDO^ {Ctrl+Z} (Alt+[) undo");
    const HelpSpan want[] = {{0, 12, "UNDO"},      {4, 15, " "},   {5, 11, "Ctrl+Z"},
                             {11, 15, " "},        {12, 13, "(Alt+[)"}, {19, 15, " undo"}};
    ASSERT_EQ(spans.size(), std::size(want));
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].column, want[i].column) << i;
        EXPECT_EQ(spans[i].colour, want[i].colour) << i;
        EXPECT_EQ(spans[i].text, want[i].text) << i;
    }
    EXPECT_EQ(help_row_text("^UNDO^ {Ctrl+Z} (Alt+[) undo"), "UNDO Ctrl+Z (Alt+[) undo");
}

TEST_F(HelpPage, DrawsEveryRowInItsColoursOnAClearScreen)
{
    draw_help_page();
    flip();
    const HeadlessFrame& shown = frame();
    std::set<int> text_pixels;
    for (int r = 0; r < HELP_ROWS; ++r) {
        const std::uint8_t background = r == 0 ? TITLE_BAND : PAGE;
        for (const HelpSpan& span : help_row_spans(HELP_TEXT[static_cast<std::size_t>(r)])) {
            EXPECT_TRUE(shows_text(shown, 8 * span.column, 8 * r, span.colour, background, span.text));
            for (int y = 8 * r; y < 8 * r + 8; ++y)
                for (int x = 8 * span.column; x < 8 * (span.column + static_cast<int>(span.text.size())); ++x)
                    text_pixels.insert(y * SCREEN_WIDTH + x);
        }
    }
    // Everything else is the page's background, the title row its band.
    for (int i = 0; i < SCREEN_SIZE; ++i)
        if (text_pixels.count(i) == 0) {
            ASSERT_EQ(shown.pixels[i], i < 8 * SCREEN_WIDTH ? TITLE_BAND : PAGE)
                << "pixel (" << i % SCREEN_WIDTH << ", " << i / SCREEN_WIDTH << ")";
        }
    // All four colours of the markup are on the page.
    std::set<int> colours(shown.pixels.begin(), shown.pixels.end());
    for (const int colour : {11, 12, 13, 15})
        EXPECT_EQ(colours.count(colour), 1u) << colour;
}

TEST_F(HelpPage, TheScreenUnderThePageComesBack)
{
    run_keys("s*3 d*2 Right*4 Down Space");
    const std::vector<std::uint8_t> before(frame_buffer, frame_buffer + SCREEN_SIZE);
    const ScreenCopy copy = copy_screen();
    draw_help_page();
    ASSERT_NE(std::vector<std::uint8_t>(frame_buffer, frame_buffer + SCREEN_SIZE), before);
    restore_screen(copy);
    EXPECT_EQ(std::vector<std::uint8_t>(frame_buffer, frame_buffer + SCREEN_SIZE), before);
}

}  // namespace
