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

// Every row of every page.
std::vector<std::string_view> all_rows()
{
    std::vector<std::string_view> rows;
    for (const HelpPageText& page : HELP_PAGES)
        rows.insert(rows.end(), page.begin(), page.end());
    return rows;
}

TEST_F(HelpPage, RowsFitTheScreenInGlyphsTheFontHas)
{
    for (const std::string_view row : all_rows()) {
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
    for (const std::string_view row : all_rows())
        for (const HelpSpan& span : help_row_spans(row)) {
            if (span.colour != KEYS && span.colour != OTHER_KEYS)
                continue;
            std::string text = span.text;
            if (span.colour == OTHER_KEYS)
                text = text.substr(1, text.size() - 2);  // inside the brackets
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
    // Keys and gestures that Shift and Ctrl make of others.
    for (const char* name :
         {"Shift+Left", "Shift+Right", "Shift+Up", "Shift+Down", "Shift+Home", "Shift+End", "Shift+PgUp", "Shift+PgDn",
          "Shift+Ctrl+V", "Shift+drag", "Ctrl+click", "Ctrl+Shift+click", "Del"})
        EXPECT_EQ(shown.count(name), 1u) << name;
}

TEST_F(HelpPage, SpansOfARowKeepTheirOrderAndColours)
{
    const std::vector<HelpSpan> spans = help_row_spans("^UNDO^ {Ctrl+Z} (Alt+[) undo");
    const HelpSpan want[] = {{0, 12, "UNDO"}, {4, 15, " "},        {5, 11, "Ctrl+Z"},
                             {11, 15, " "},   {12, 13, "(Alt+[)"}, {19, 15, " undo"}};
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
    for (int page = 0; page < HELP_PAGE_COUNT; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        draw_help_page(page);
        flip();
        const HeadlessFrame& shown = frame();
        std::set<int> text_pixels;
        for (int r = 0; r < HELP_ROWS; ++r) {
            const std::uint8_t background = r == 0 ? TITLE_BAND : PAGE;
            for (const HelpSpan& span :
                 help_row_spans(HELP_PAGES[static_cast<std::size_t>(page)][static_cast<std::size_t>(r)])) {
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
        for (const int colour : {11, 12, page == 0 ? 13 : 15, 15})
            EXPECT_EQ(colours.count(colour), 1u) << colour;
    }
}

// F12 opens the first page; PgDn and PgUp turn them, and stay at the ends;
// any other key closes them. Each page's top row says so.
TEST_F(HelpPage, PgDnAndPgUpTurnThePagesAndTheTopRowSaysHow)
{
    EXPECT_NE(help_row_text(HELP_PAGES[0][0]).find("PgDn: page 2"), std::string::npos);
    EXPECT_NE(help_row_text(HELP_PAGES[1][0]).find("PgUp: page 1"), std::string::npos);
    for (const HelpPageText& page : HELP_PAGES)
        EXPECT_NE(help_row_text(page[0]).find("Esc, click: back"), std::string::npos);

    run_keys("d");
    const std::vector<std::uint8_t> before(frame().pixels.begin(), frame().pixels.end());
    const Level level_before = level;
    const EditorState state_before = editor_state;
    const auto page_shown = [&](int page) {
        return shows_text(frame(), 8, 0, 12, TITLE_BAND, "HELP " + std::to_string(page) + "/2");
    };
    headless_push_extended(SCAN_F12);
    headless_push_extended(SCAN_PAGE_DOWN);
    ASSERT_EQ(editor_turn(editor), TurnResult::Closed);  // the pages wait for more
    EXPECT_TRUE(page_shown(2));
    headless_push_extended(SCAN_F12);
    headless_push_extended(SCAN_PAGE_DOWN);
    ASSERT_EQ(editor_turn(editor), TurnResult::Closed);
    EXPECT_TRUE(page_shown(2));  // the last page stays
    headless_push_extended(SCAN_F12);
    for (const PcCode scan : {SCAN_PAGE_DOWN, SCAN_PAGE_UP, SCAN_PAGE_UP})
        headless_push_extended(scan);
    ASSERT_EQ(editor_turn(editor), TurnResult::Closed);
    EXPECT_TRUE(page_shown(1));

    run_keys("F12 PgDn PgUp PgDn Esc");
    EXPECT_EQ(std::vector<std::uint8_t>(frame().pixels.begin(), frame().pixels.end()), before);
    EXPECT_EQ(level, level_before);
    EXPECT_EQ(editor_state, state_before);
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
