// key_commands.h -- which key runs which command: the editor's one key table.
//
// A key reaches the editor as an ordinary key (its character code) or as an
// extended key (0, then its PC scan code); platform/pc_keys.h names both. The
// editor looks a key up by its number alone, in one space shared by both
// kinds: the extended key whose scan code equals a character code runs that
// character's command. So F1 (scan code 59) acts as ';' (character 59),
// Ctrl+F4 as 'a', Alt+D as Space and Alt+] as Esc. Level makers' fingers know
// these twins, and every one of them stays. KEY_BINDINGS says for each
// command which of the two kinds of key reach it; key_names() tells the keys
// by name, and the key table of docs/editor.md lists them all.
//
// Before the table is asked, an ordinary upper-case letter or one of the
// marks . , ? ! types its letter tile into the stage and then acts as Right
// (tile_codes.h): those characters never reach the table themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/tile_codes.h"
#include "platform/pc_keys.h"

// Which kinds of key reach a binding. A command of the shared space listens
// to both; a newer command may listen to one kind only.
enum class KeyKinds : std::uint8_t { Ordinary = 1, Extended = 2, Both = 3 };

enum class Command : std::uint8_t {
    None,
    PlaceTile,
    WidenStage,
    NarrowStage,
    StampBrush0,
    StampBrush1,
    StampBrush2,
    StampBrush3,
    StampBrush4,
    StampBrush5,
    StampBrush6,
    StampBrush7,
    TitleAndAuthor,
    SaveLevel,
    LoadLevel,
    DeleteStage,
    InsertStage,
    PreviousStage,
    NextStage,
    DropLastStage,
    AddStage,
    CursorToStart,
    CursorUp,
    PageRight,
    CursorLeft,
    CursorRight,
    CursorToEnd,
    CursorDown,
    PageLeft,
    ClearCell,
    PickerLeft,
    PickerRight,
    FillRow,
    PickerDown,
    NextTask,
    TimeDown,
    PickerUp,
    TimeUp,
    Undo,
    Redo,
    Quit,
    ShowHelp,
    Copy,
    Cut,
    Paste,
    PasteWithHoles,  // Ctrl+V with Shift held
    FillSelection,
    BucketFill,
    DuplicateStage,
    StageEarlier,
    StageLater,
};

// The brush a StampBrush command stamps, 0..7.
constexpr int brush_of(Command command) { return static_cast<int>(command) - static_cast<int>(Command::StampBrush0); }

struct KeyBinding {
    PcCode code;     // the character code and scan code it sits at
    KeyKinds kinds;  // which keys of that code reach it
    Command command;
    std::string_view what;  // what it does, in a few words
};

// Every key the editor knows, by code. Codes not listed do nothing.
// clang-format off
inline constexpr KeyBinding KEY_BINDINGS[] = {
    {KEY_ESCAPE,     KeyKinds::Both, Command::Quit,           "quit (closing the window does too)"},
    {KEY_SPACE,      KeyKinds::Both, Command::PlaceTile,      "place the selected tile (69–79 store their even partner; 76 and 103 also place 78 / 104 to their right)"},
    {'+',            KeyKinds::Both, Command::WidenStage,     "widen the stage by one column, up to 112"},
    {'-',            KeyKinds::Both, Command::NarrowStage,    "narrow the stage by one column, down to 16; the view and the cursor slide left with it"},
    {'0',            KeyKinds::Both, Command::StampBrush0,    "stamp brush 0, its bottom-left corner on the cursor"},
    {'1',            KeyKinds::Both, Command::StampBrush1,    "stamp brush 1"},
    {'2',            KeyKinds::Both, Command::StampBrush2,    "stamp brush 2"},
    {'3',            KeyKinds::Both, Command::StampBrush3,    "stamp brush 3"},
    {'4',            KeyKinds::Both, Command::StampBrush4,    "stamp brush 4"},
    {'5',            KeyKinds::Both, Command::StampBrush5,    "stamp brush 5"},
    {'6',            KeyKinds::Both, Command::StampBrush6,    "stamp brush 6"},
    {'7',            KeyKinds::Both, Command::StampBrush7,    "stamp brush 7"},
    {SCAN_F1,        KeyKinds::Both, Command::TitleAndAuthor, "type the title (up to 25 characters), then the author (up to 30); Enter ends each, Backspace erases"},
    {SCAN_F2,        KeyKinds::Both, Command::SaveLevel,      "save: asks for a name (up to 8 characters) and writes NAME.OBJ, the build inputs and MKLVL.BAT"},
    {SCAN_F3,        KeyKinds::Both, Command::LoadLevel,      "load: asks for a name and reads NAME.OBJ"},
    {SCAN_F5,        KeyKinds::Both, Command::DeleteStage,    "delete the current stage"},
    {SCAN_F6,        KeyKinds::Both, Command::InsertStage,    "insert an empty stage before the current one"},
    {SCAN_F7,        KeyKinds::Both, Command::PreviousStage,  "previous stage"},
    {SCAN_F8,        KeyKinds::Both, Command::NextStage,      "next stage"},
    {SCAN_F9,        KeyKinds::Both, Command::DropLastStage,  "drop the last stage (its tiles are kept)"},
    {SCAN_F10,       KeyKinds::Both, Command::AddStage,       "add a stage at the end"},
    {SCAN_HOME,      KeyKinds::Both, Command::CursorToStart,  "stage cursor to the first column"},
    {SCAN_UP,        KeyKinds::Both, Command::CursorUp,       "stage cursor one row up"},
    {SCAN_PAGE_UP,   KeyKinds::Both, Command::PageRight,      "stage cursor 16 columns right, widening like Right"},
    {SCAN_LEFT,      KeyKinds::Both, Command::CursorLeft,     "stage cursor one column left"},
    {SCAN_RIGHT,     KeyKinds::Both, Command::CursorRight,    "stage cursor one column right; scrolls the view, and widens the stage up to 128 columns when the view would pass its end"},
    {SCAN_END,       KeyKinds::Both, Command::CursorToEnd,    "stage cursor to the stage's last column"},
    {SCAN_DOWN,      KeyKinds::Both, Command::CursorDown,     "stage cursor one row down"},
    {SCAN_PAGE_DOWN, KeyKinds::Both, Command::PageLeft,       "stage cursor 16 columns left"},
    {SCAN_DELETE,    KeyKinds::Both, Command::ClearCell,      "clear the cell; with a selection, empty its cells"},
    {'a',            KeyKinds::Both, Command::PickerLeft,     "picker cursor left: selects the tile"},
    {'d',            KeyKinds::Both, Command::PickerRight,    "picker cursor right"},
    {'l',            KeyKinds::Both, Command::FillRow,        "fill the cursor's row of the stage with the selected tile, as it is"},
    {'s',            KeyKinds::Both, Command::PickerDown,     "picker cursor down"},
    {'t',            KeyKinds::Both, Command::NextTask,       "next task: NONE, COLLECT SKYVANE, TASK 2"},
    {'u',            KeyKinds::Both, Command::TimeDown,       "time limit down by 4 seconds (0–252, wrapping)"},
    {'w',            KeyKinds::Both, Command::PickerUp,       "picker cursor up"},
    {'z',            KeyKinds::Both, Command::TimeUp,         "time limit up by 4 seconds"},
    // Newer than the shared space: the ordinary keys alone, not the extended
    // keys of scan codes 26 and 25 (Alt+[ and Alt+P).
    {KEY_CTRL_Z,     KeyKinds::Ordinary, Command::Undo,       "undo the last change to the level, and show where it was"},
    {KEY_CTRL_Y,     KeyKinds::Ordinary, Command::Redo,       "redo what Ctrl+Z undid"},
    {SCAN_F12,       KeyKinds::Extended, Command::ShowHelp,   "help: every key and what the mouse does, on two pages; PgDn and PgUp turn them, any other key or a click goes back"},
    // Regions and stages, on their own keys alone: the control characters
    // and Ctrl+PgUp / Ctrl+PgDn, not the extended keys of the same numbers
    // (Ctrl+2 is extended 3) nor the characters ('v' is 0x76).
    {ctrl_key('c'),       KeyKinds::Ordinary, Command::Copy,           "copy the selection (none: the cursor's cell) into the clipboard"},
    {ctrl_key('x'),       KeyKinds::Ordinary, Command::Cut,            "copy, then empty the copied cells"},
    {ctrl_key('v'),       KeyKinds::Ordinary, Command::Paste,          "paste the clipboard, its bottom-left cell on the cursor, empty cells too; Shift+Ctrl+V leaves the cells under empty ones"},
    {ctrl_key('l'),       KeyKinds::Ordinary, Command::FillSelection,  "fill the selection with the selected tile, as it is"},
    {ctrl_key('b'),       KeyKinds::Ordinary, Command::BucketFill,     "bucket fill: the cells joined to the cursor's that hold its tile, within the stage, get the selected tile"},
    {ctrl_key('d'),       KeyKinds::Ordinary, Command::DuplicateStage, "duplicate the stage: the copy goes right after it and is shown"},
    {SCAN_CTRL_PAGE_UP,   KeyKinds::Extended, Command::StageEarlier,   "move the stage one place earlier"},
    {SCAN_CTRL_PAGE_DOWN, KeyKinds::Extended, Command::StageLater,     "move the stage one place later"},
};
// clang-format on

// The tile an ordinary key types before it acts as Right: upper-case
// letters and . , ? !. The loop asks this first.
std::optional<TileCode> typed_tile(PcKey key);

// The binding a key reaches, or nullptr when the code has no command.
const KeyBinding* find_binding(PcKey key);

// What a key runs: its typed tile's Right, its binding's command, or Command::None.
Command command_for_key(PcKey key);

// The keys that reach a binding: the ordinary key of its character and the
// extended key of its scan code, as its kinds allow, less the characters
// that type a tile instead.
std::vector<PcKey> keys_reaching(const KeyBinding& binding);

// The names a person knows a key by, as the host produces it: "a", "Space",
// "Esc", "Ctrl+[", "F1", "Alt+D", "Ctrl+Left". Empty when no key of a PC
// keyboard gives this code.
std::vector<std::string> key_names(PcKey key);
