// The key table against the keys as the editor has always taken them: every
// ordinary and every extended code, one turn each through the real loop,
// compared with a table of what each code did before the key table existed;
// the table's list of keys per command; and the key table of docs/editor.md.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "editor/key_commands.h"
#include "editor/regions.h"
#include "level/tile_codes.h"
#include "lib/key_script.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/model_print.h"

namespace {

using Effect = std::function<void(Level&, EditorState&)>;

// What one code did: its command, its effect on the model, the keys its
// prompts read, and whether it ended the loop.
struct Behaviour {
    // The defaults describe a code that does nothing: no command, an effect that changes nothing,
    // no prompt answers, and the loop goes on.
    Command command = Command::None;
    Effect effect = [](Level&, EditorState&) {};
    const char* answers = "";
    TurnResult result = TurnResult::Continue;
};

Stage& current(Level& level, const EditorState& s) { return level.stages[s.current_stage]; }

// The old Right, shared by typed letters: the cursor stops at column 127, the view scrolls once
// the cursor is more than 15 columns past the scroll, and the stage widens so the view's last
// column fits. Example: column 15, scroll 0, width 16 becomes column 16, scroll 1, width 17.
void move_right(Level& level, EditorState& s)
{
    if (s.cursor_column < 127)
        ++s.cursor_column;
    if (s.cursor_column - s.scroll_column > 15)
        ++s.scroll_column;
    Stage& stage = current(level, s);
    if (stage.width < s.scroll_column + 16)
        stage.width = static_cast<std::uint8_t>(s.scroll_column + 16);
}

// The level that L.OBJ holds, and its bytes.
constexpr int LOADED_COUNT = 2;
// Each stage is {width, time, task}, matching the order the file bytes below are written in.
const Stage LOADED_STAGES[LOADED_COUNT] = {{20, 7, 2}, {17, 1, 0}};
constexpr TileCode LOADED_TILE = 99;

// After the fixed 20-byte header, each stage is a width byte, one byte packing time + 64 × task,
// then 8 tile bytes per column; stage 0 gives 7 + 64 × 2 = 135 and 20 × 8 = 160 tile bytes.
std::vector<std::uint8_t> loaded_file()
{
    // Count, title, author, the reserved record.
    std::vector<std::uint8_t> bytes = {LOADED_COUNT, 'N',  'E',  'W',  0,    'Y',  'O',  'U', 0, 0x2D,
                                       0x2D,         0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0,   0, 0};
    for (const Stage& stage : LOADED_STAGES) {
        bytes.push_back(stage.width);
        bytes.push_back(static_cast<std::uint8_t>(stage.time + 64 * stage.task));
        bytes.insert(bytes.end(), 8u * stage.width, LOADED_TILE);
    }
    return bytes;
}

// The model that loading L.OBJ should leave: the count, names and stages from the file, each
// stage's columns up to its width filled with the tile, and the first stage current; the cursor
// and scroll are not touched.
void load_effect(Level& level, EditorState& s)
{
    level.stage_count = LOADED_COUNT;
    level.title = "NEW";
    level.author = "YOU";
    for (int i = 0; i < LOADED_COUNT; ++i) {
        level.stages[i] = LOADED_STAGES[i];
        // Filling a column sets all of its rows, matching the 8 tile bytes per column in the file.
        for (int c = 0; c < LOADED_STAGES[i].width; ++c)
            level.grid[i][c].fill(LOADED_TILE);
    }
    s.current_stage = 0;
}

// What each code did before the key table, written out from the editor's
// manual: characters and scan codes share one space, upper-case letters and
// . , ? ! type their tile and then move right.
bool is_extended(PcKey key) { return key.ascii == 0; }

// The number a key is looked up by: its character code or its scan code.
int code_of(PcKey key) { return is_extended(key) ? key.scan : key.ascii; }

// Order matters. The checks for ordinary-only and extended-only commands run before the shared
// switch, so the other kind of key with the same number falls through to the switch, which for
// those numbers returns the do-nothing default.
Behaviour today(PcKey key)
{
    // Newer than the shared space, on their ordinary keys alone; in a session
    // that has just begun there is nothing to undo or redo.
    if (!is_extended(key) && key.ascii == KEY_CTRL_Z)
        return {Command::Undo};
    if (!is_extended(key) && key.ascii == KEY_CTRL_Y)
        return {Command::Redo};
    // The region and stage commands, on their own keys alone. The busy
    // session has no selection and nothing copied: Ctrl+C copies the
    // cursor's cell, Ctrl+X empties it, Ctrl+V and Ctrl+L do nothing.
    if (!is_extended(key)) {
        switch (key.ascii) {
        case ctrl_key('c'): return {Command::Copy};
        case ctrl_key('x'):
            // With no selection, Cut acts on the cursor's cell alone and leaves it empty.
            return {Command::Cut,
                    [](Level& l, EditorState& s) { l.grid[s.current_stage][s.cursor_column][s.cursor_row] = 0; }};
        case ctrl_key('v'): return {Command::Paste};
        case ctrl_key('l'): return {Command::FillSelection};
        case ctrl_key('b'):
            return {Command::BucketFill, [](Level& l, EditorState& s) {
                        bucket_fill(l, s.current_stage, {s.cursor_column, s.cursor_row},
                                    static_cast<TileCode>(s.selected_tile));
                    }};
        case ctrl_key('d'):
            // The copy is inserted after the current stage and the editor moves on to it, so the
            // current index rises by one.
            return {Command::DuplicateStage, [](Level& l, EditorState& s) {
                        duplicate_stage(l, s.current_stage);
                        ++s.current_stage;
                    }};
        default: break;
        }
    }
    if (is_extended(key) && (key.scan == SCAN_CTRL_PAGE_UP || key.scan == SCAN_CTRL_PAGE_DOWN)) {
        const bool earlier = key.scan == SCAN_CTRL_PAGE_UP;
        // The stage moves one place and the current index follows it, so the same stage stays in
        // view.
        return {earlier ? Command::StageEarlier : Command::StageLater, [earlier](Level& l, EditorState& s) {
                    move_stage(l, s.current_stage, earlier ? StageMove::Earlier : StageMove::Later);
                    s.current_stage = static_cast<std::int16_t>(s.current_stage + (earlier ? -1 : 1));
                }};
    }
    // F12 alone shows the help page; here Escape closes it, and does
    // nothing else.
    if (is_extended(key) && key.scan == SCAN_F12)
        return {Command::ShowHelp, [](Level&, EditorState&) {}, "Esc"};
    if (!is_extended(key)) {
        const char c = static_cast<char>(key.ascii);
        int tile = -1;
        // 'A' (65) becomes tile 110 and 'Z' becomes 135; the four punctuation marks take 136 to
        // 139.
        if (c >= 'A' && c <= 'Z')
            tile = c + 45;
        else if (c == '.' || c == ',' || c == '?' || c == '!')
            tile = c == '.' ? 136 : c == ',' ? 137 : c == '?' ? 138 : 139;
        if (tile >= 0)
            return {Command::CursorRight, [tile](Level& level, EditorState& s) {
                        level.grid[s.current_stage][s.cursor_column][s.cursor_row] = static_cast<TileCode>(tile);
                        move_right(level, s);
                    }};
    }
    // From here an ordinary key and an extended key with the same number do the same thing; e.g.
    // extended 0x20 places a tile just as Space does.
    switch (code_of(key)) {
    case 0x1B: return {Command::Quit, [](Level&, EditorState&) {}, "", TurnResult::Quit};
    case 0x20: return {Command::PlaceTile, [](Level& l, EditorState& s) { place_selected_tile(l, s); }};
    case 0x2B:
        return {Command::WidenStage, [](Level& l, EditorState& s) {
                    // Widening stops at 112 columns.
                    if (current(l, s).width < 112)
                        ++current(l, s).width;
                }};
    case 0x2D:
        // Narrowing stops at 16 columns. Each narrowing also pulls the scroll and the cursor back
        // one column while they are above 0.
        return {Command::NarrowStage, [](Level& l, EditorState& s) {
                    if (current(l, s).width <= 16)
                        return;
                    --current(l, s).width;
                    if (s.scroll_column > 0)
                        --s.scroll_column;
                    if (s.cursor_column > 0)
                        --s.cursor_column;
                }};
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x33:
    case 0x34:
    case 0x35:
    case 0x36:
    case 0x37: {
        const int brush = code_of(key) - 0x30;
        // Relies on the eight brush commands following StampBrush0 in order, so code 0x33 selects
        // StampBrush0 + 3.
        return {static_cast<Command>(static_cast<int>(Command::StampBrush0) + brush),
                [brush](Level& l, EditorState& s) { stamp_brush(l, s, brush); }};
    }
    case 0x3B:
        return {Command::TitleAndAuthor,
                [](Level& l, EditorState&) {
                    l.title = "TT";
                    l.author = "AA";
                },
                "\"TT\" Enter \"AA\" Enter"};
    case 0x3C:
        return {Command::SaveLevel,
                [](Level&, EditorState& s) {
                    s.current_stage = 0;
                    s.cursor_column = 0;
                    s.scroll_column = 0;
                },
                "\"S\" Enter"};
    // Answering L reads the L.OBJ written at the start of the test.
    case 0x3D: return {Command::LoadLevel, load_effect, "\"L\" Enter"};
    case 0x3F: return {Command::DeleteStage, [](Level& l, EditorState& s) { delete_stage(l, s); }};
    case 0x40: return {Command::InsertStage, [](Level& l, EditorState& s) { insert_stage(l, s); }};
    case 0x41:
        return {Command::PreviousStage, [](Level&, EditorState& s) {
                    // Only a move to a real stage resets the view to column 0; at either end
                    // nothing changes.
                    if (s.current_stage > 0) {
                        --s.current_stage;
                        s.scroll_column = 0;
                        s.cursor_column = 0;
                    }
                }};
    case 0x42:
        return {Command::NextStage, [](Level& l, EditorState& s) {
                    if (s.current_stage < l.stage_count - 1) {
                        ++s.current_stage;
                        s.scroll_column = 0;
                        s.cursor_column = 0;
                    }
                }};
    case 0x43:
        return {Command::DropLastStage, [](Level& l, EditorState&) {
                    // The stage count stays within 1..20; the grid of a dropped stage is not
                    // cleared.
                    if (l.stage_count > 1)
                        --l.stage_count;
                }};
    case 0x44:
        return {Command::AddStage, [](Level& l, EditorState&) {
                    if (l.stage_count < 20)
                        ++l.stage_count;
                }};
    case 0x47:
        return {Command::CursorToStart, [](Level&, EditorState& s) {
                    s.cursor_column = 0;
                    s.scroll_column = 0;
                }};
    case 0x48:
        return {Command::CursorUp, [](Level&, EditorState& s) {
                    if (s.cursor_row > 0)
                        --s.cursor_row;
                }};
    case 0x49:
        // Example: from column 0 the cursor jumps to 16, the scroll becomes 1 and the width 17.
        // From 112 or beyond the cursor stays put and only the scroll is set, to 97 at column 112.
        return {Command::PageRight, [](Level& l, EditorState& s) {
                    if (s.cursor_column < 112)
                        s.cursor_column = static_cast<std::int16_t>(s.cursor_column + 16);
                    s.scroll_column = static_cast<std::int16_t>(s.cursor_column - 15);
                    if (current(l, s).width < s.scroll_column + 16)
                        current(l, s).width = static_cast<std::uint8_t>(s.scroll_column + 16);
                }};
    case 0x4B:
        return {Command::CursorLeft, [](Level&, EditorState& s) {
                    if (s.cursor_column > 0)
                        --s.cursor_column;
                    if (s.cursor_column < s.scroll_column && s.scroll_column > 0)
                        --s.scroll_column;
                }};
    case 0x4D: return {Command::CursorRight, move_right};
    case 0x4F:
        // The cursor goes to the stage's last column and the view shows its last 16, e.g. width 40
        // gives column 39 and scroll 24.
        return {Command::CursorToEnd, [](Level& l, EditorState& s) {
                    s.cursor_column = static_cast<std::int16_t>(current(l, s).width - 1);
                    s.scroll_column = static_cast<std::int16_t>(current(l, s).width - 16);
                }};
    case 0x50:
        return {Command::CursorDown, [](Level&, EditorState& s) {
                    if (s.cursor_row < 7)
                        ++s.cursor_row;
                }};
    case 0x51:
        // Example: column 20 becomes 4 and the scroll follows to 4; at 15 or below the cursor
        // stays and only the scroll moves to it, so column 10 gives scroll 10.
        return {Command::PageLeft, [](Level&, EditorState& s) {
                    if (s.cursor_column > 15)
                        s.cursor_column = static_cast<std::int16_t>(s.cursor_column - 16);
                    s.scroll_column = s.cursor_column;
                }};
    case 0x53:
        return {Command::ClearCell,
                [](Level& l, EditorState& s) { l.grid[s.current_stage][s.cursor_column][s.cursor_row] = 0; }};
    case 0x61:
        return {Command::PickerLeft, [](Level&, EditorState& s) {
                    if (s.picker_x > 0)
                        --s.picker_x;
                }};
    case 0x64:
        return {Command::PickerRight, [](Level&, EditorState& s) {
                    // The picker spans columns 0..9 and rows 0..10; each move is clamped to that
                    // range.
                    if (s.picker_x < 9)
                        ++s.picker_x;
                }};
    case 0x6C: return {Command::FillRow, [](Level& l, EditorState& s) { fill_row(l, s); }};
    case 0x73:
        return {Command::PickerDown, [](Level&, EditorState& s) {
                    if (s.picker_y < 10)
                        ++s.picker_y;
                }};
    case 0x74:
        return {Command::NextTask, [](Level& l, EditorState& s) {
                    Stage& stage = current(l, s);
                    // The task cycles 0, 1, 2 and back to 0.
                    stage.task = static_cast<std::int16_t>(stage.task >= 2 ? 0 : stage.task + 1);
                }};
    case 0x75:
        return {Command::TimeDown, [](Level& l, EditorState& s) {
                    Stage& stage = current(l, s);
                    // The time wraps downward from 0 to 63, and TimeUp below wraps 63 back to 0.
                    stage.time = static_cast<std::int16_t>(stage.time <= 0 ? 63 : stage.time - 1);
                }};
    case 0x77:
        return {Command::PickerUp, [](Level&, EditorState& s) {
                    if (s.picker_y > 0)
                        --s.picker_y;
                }};
    case 0x7A:
        return {Command::TimeUp, [](Level& l, EditorState& s) {
                    Stage& stage = current(l, s);
                    stage.time = static_cast<std::int16_t>(stage.time >= 63 ? 0 : stage.time + 1);
                }};
    default: return {};
    }
}

// Every key there is: ordinary keys 1..255 (0 starts an extended key) and
// extended keys 0..255.
std::vector<PcKey> every_key()
{
    // 255 ordinary keys in code order, then 256 extended keys, 511 in all; that order is the order
    // the binding test expects from keys_reaching.
    std::vector<PcKey> keys;
    for (int code = 1; code < 256; ++code)
        keys.push_back(ordinary_key(static_cast<PcCode>(code)));
    for (int code = 0; code < 256; ++code)
        keys.push_back(extended_key(static_cast<PcCode>(code)));
    return keys;
}

std::string describe(PcKey key)
{
    std::ostringstream out;
    out << (is_extended(key) ? "extended " : "ordinary ") << code_of(key);
    return out.str();
}

// The busy session of the fixture, where every command changes something.
using KeyTable = EditorTest;

// One turn per key, from the same busy session, against the old behaviour.
TEST_F(KeyTable, EveryKeyDoesWhatItsCodeAlwaysDid)
{
    // Written once before the loop; set_busy_model resets only the model, so every load turn reads
    // the same file.
    const std::vector<std::uint8_t> file = loaded_file();
    std::ofstream("L.OBJ", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    for (const PcKey key : every_key()) {
        SCOPED_TRACE(describe(key));
        const Behaviour expected = today(key);
        set_busy_model();
        Level want_level = level;
        EditorState want_state = editor_state;
        // The effect runs on copies, so the expected model is the busy session changed exactly as
        // the old behaviour would change it.
        expected.effect(want_level, want_state);
        // The editor recomputes the selected tile from the picker after every key, so the
        // expectation must too.
        want_state.selected_tile = static_cast<std::int16_t>(want_state.picker_y * 10 + want_state.picker_x);

        if (is_extended(key))
            headless_push_extended(key.scan);
        else
            headless_push_key(key.ascii);
        std::vector<HostEvent> answers;
        std::string error;
        // Commands without prompts have an empty answer string, which parses to no keys.
        ASSERT_TRUE(parse_key_script(expected.answers, answers, error));
        push_script_keys(answers);
        EXPECT_EQ(editor_turn(editor), expected.result);
        // An empty queue shows the command's prompts read exactly the answers given, neither fewer
        // nor more.
        EXPECT_EQ(headless_keys_left(), 0u);
        EXPECT_EQ(level, want_level);
        EXPECT_EQ(editor_state, want_state);
        // Besides the effect, the table's own lookup must name the same command as the old
        // behaviour.
        EXPECT_EQ(command_for_key(key), expected.command);
    }
    EXPECT_TRUE(std::filesystem::exists("S.OBJ"));
}

// Shift and Ctrl held change no key's effect on the level and the cursors:
// Shift only stretches a selection with the cursor keys and makes holes of
// a paste, which in the busy session has nothing to paste.
TEST_F(KeyTable, ShiftAndCtrlHeldLeaveEveryKeyAsItWas)
{
    const std::vector<std::uint8_t> file = loaded_file();
    std::ofstream("L.OBJ", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Two shift states: left Shift alone, and right Shift together with Ctrl.
    for (const std::uint8_t held :
         {std::uint8_t{SHIFT_FLAG_LEFT_SHIFT}, std::uint8_t{SHIFT_FLAG_RIGHT_SHIFT | SHIFT_FLAG_CTRL}})
        for (const PcKey key : every_key()) {
            SCOPED_TRACE(describe(key) + " with shift state " + std::to_string(held));
            const Behaviour expected = today(key);
            set_busy_model();
            Level want_level = level;
            EditorState want_state = editor_state;
            expected.effect(want_level, want_state);
            want_state.selected_tile = static_cast<std::int16_t>(want_state.picker_y * 10 + want_state.picker_x);

            // The fourth field carries the held shift state with the key.
            headless_push_event({HostInput::key, key, {}, held});
            std::vector<HostEvent> answers;
            std::string error;
            ASSERT_TRUE(parse_key_script(expected.answers, answers, error));
            push_script_keys(answers);
            EXPECT_EQ(editor_turn(editor), expected.result);
            EXPECT_EQ(headless_keys_left(), 0u);
            EXPECT_EQ(level, want_level);
            EXPECT_EQ(editor_state, want_state);
        }
}

// Each binding's keys are exactly the keys whose code ran its command.
TEST_F(KeyTable, EachBindingListsExactlyTheKeysThatReachIt)
{
    for (const KeyBinding& binding : KEY_BINDINGS) {
        SCOPED_TRACE(binding.what);
        std::vector<PcKey> reaching;
        for (const PcKey key : every_key())
            if (today(key).command == binding.command && !typed_tile(key))
                reaching.push_back(key);
        EXPECT_EQ(keys_reaching(binding), reaching);
        for (const PcKey key : reaching)
            EXPECT_EQ(find_binding(key), &binding) << describe(key);
    }
}

// Commands that came after the shared space listen to the exact key only:
// Ctrl+Z and not the extended code 26, F12 and not the character 134.
TEST(KeyKindsOfABinding, OneKindOfKeyReachesWhatListensToItAlone)
{
    // A binding here is a code, which kinds of key reach it, a command and a description; only the
    // kinds are under test.
    const KeyBinding ordinary_only{KEY_CTRL_Z, KeyKinds::Ordinary, Command::None, ""};
    EXPECT_EQ(keys_reaching(ordinary_only), std::vector<PcKey>{ordinary_key(KEY_CTRL_Z)});
    const KeyBinding extended_only{SCAN_F12, KeyKinds::Extended, Command::None, ""};
    EXPECT_EQ(keys_reaching(extended_only), std::vector<PcKey>{extended_key(SCAN_F12)});
    const KeyBinding both{SCAN_F12, KeyKinds::Both, Command::None, ""};
    // With both kinds, the ordinary key comes before the extended one that shares its code.
    EXPECT_EQ(keys_reaching(both), (std::vector<PcKey>{ordinary_key(SCAN_F12), extended_key(SCAN_F12)}));
}

TEST_F(KeyTable, KeysHaveTheNamesAPcKeyboardGivesThem)
{
    struct Case {
        PcKey key;
        std::vector<std::string> names;
    };
    // One key can have several names (Esc is also Ctrl+[), and some codes have none, such as
    // ordinary 200 and extended 0x36.
    const Case cases[] = {
        {ordinary_key('a'), {"a"}},
        {ordinary_key(32), {"Space"}},
        {ordinary_key(27), {"Esc", "Ctrl+["}},
        {ordinary_key(8), {"Backspace", "Ctrl+H"}},
        {ordinary_key(26), {"Ctrl+Z"}},
        {ordinary_key(200), {}},
        {extended_key(0x3B), {"F1"}},
        {extended_key(0x1B), {"Alt+]"}},
        {extended_key(0x20), {"Alt+D"}},
        {extended_key(0x2B), {"Alt+\\"}},
        {extended_key(0x61), {"Ctrl+F4"}},
        {extended_key(0x7A), {"Alt+3"}},
        {extended_key(0x73), {"Ctrl+Left"}},
        {extended_key(0x03), {"Ctrl+2"}},
        {extended_key(0x36), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_names(c.key), c.names) << describe(c.key);
}

// The key table of docs/editor.md, as the table above makes it: for each binding its
// keys (unmodified extended keys first, then the character, then chords).
std::string key_cell(const KeyBinding& binding)
{
    std::vector<std::string> plain, character, chords;
    for (const PcKey key : keys_reaching(binding)) {
        std::vector<std::string> names = key_names(key);
        // A key without a name falls back to a script token, e.g. extended 0x36 appears as
        // ext:0x36, with hex digits in upper case.
        if (names.empty()) {
            std::ostringstream token;
            token << "ext:0x" << std::hex << std::uppercase << code_of(key);
            names.push_back(token.str());
        }
        for (const std::string& name : names) {
            // rfind at position 0 is a starts-with test, so only names beginning with a modifier
            // or "ext:" count as chords.
            const bool chord = name.rfind("Ctrl+", 0) == 0 || name.rfind("Alt+", 0) == 0 ||
                               name.rfind("Shift+", 0) == 0 || name.rfind("ext:", 0) == 0;
            (chord ? chords : is_extended(key) ? plain : character).push_back("`" + name + "`");
        }
    }
    std::string cell;
    // Groups are joined in plain, character, chord order with single spaces and no leading space.
    for (const auto* group : {&plain, &character, &chords})
        for (const std::string& name : *group)
            cell += (cell.empty() ? "" : " ") + name;
    return cell;
}

std::string expected_docs_table()
{
    std::string table = "| Keys | What they do |\n|---|---|\n";
    // Typed letters belong to no binding, so their row is written out by hand before the table's
    // rows.
    table += "| `A`–`Z` `.` `,` `?` `!` | type the letter tile (110–139) into the cell, then act as Right |\n";
    for (const KeyBinding& binding : KEY_BINDINGS)
        table += "| " + key_cell(binding) + " | " + std::string(binding.what) + " |\n";
    return table;
}

TEST(KeyTableDocs, ListsEveryKeyOfEveryCommand)
{
    // The source-directory macro is glued to the path as adjacent string literals, so the page is
    // found wherever the test runs.
    std::ifstream page(SKYVANE_SOURCE_DIR "/docs/editor.md");
    ASSERT_TRUE(page);
    const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    const std::string begin = "<!-- key table -->\n";
    const std::string end = "<!-- end of key table -->\n";
    const std::size_t from = text.find(begin);
    const std::size_t to = text.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // Takes the text after the opening marker's newline up to the start of the closing marker, so
    // the markers themselves are not compared.
    const std::string shown = text.substr(from + begin.size(), to - from - begin.size());
    // On a mismatch the message prints the whole expected table, ready to paste between the
    // markers.
    EXPECT_EQ(shown, expected_docs_table()) << "docs/editor.md's key table should read:\n" << expected_docs_table();
}

}  // namespace
