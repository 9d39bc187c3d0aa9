// Fuzz target: the editor driven by arbitrary mouse events mixed with keys on
// the headless host: clicks, drags, the wheel and releases anywhere on the
// picture, in any order (a release without its press, two buttons at once),
// inside prompts and over the help page. After every event the level model
// and the cursors must keep their bounds; after the events, undoing every
// step (a stroke of the mouse is one) must give back the level they started
// from, and redoing them all the level they ended with.
//
// Input: three bytes per event, OP A B. OP % 8 says what happens, and OP / 32
// which modifier keys are held with it (bit 0 Shift, bit 1 Ctrl), so that
// Shift+drags, Ctrl+clicks, Shift with the cursor keys and Shift+Ctrl+V come
// up among the rest:
//   0 1 2   the left, right, middle button pressed at pixel (A, B)
//   3       a button released at (A, B): left, right, middle by OP / 8 % 3
//   4       the pointer moved to (A, B)
//   5       the wheel turned A notches (a signed byte: negative is up)
//   6       the ordinary key of character A (0 becomes Enter)
//   7       the extended key of scan code A (F12 is 0x86)
// Pixel (A, B) is x = A * 319 / 255, y = B * 199 / 255, so both edges of the
// picture are reached. A short last event is dropped.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "editor/editor.h"
#include "editor/mouse_actions.h"
#include "fuzz/fuzz_support.h"
#include "platform/host_headless.h"

namespace {

constexpr std::size_t EVENT_BYTES = 3;
constexpr int OPS = 8;

constexpr MouseButton BUTTONS[] = {MouseButton::left, MouseButton::right, MouseButton::middle};
constexpr int MODIFIER_SHIFT = 5;  // OP's bits 5 and 6: Shift, Ctrl

std::uint8_t held_with(std::uint8_t op)
{
    const int held = op >> MODIFIER_SHIFT;
    return static_cast<std::uint8_t>(((held & 1) != 0 ? SHIFT_FLAG_LEFT_SHIFT : 0) |
                                     ((held & 2) != 0 ? SHIFT_FLAG_CTRL : 0));
}

void push_mouse(MouseAction action, MouseButton button, std::uint8_t a, std::uint8_t b, std::uint8_t held,
                int wheel = 0)
{
    headless_push_event({HostInput::mouse,
                         NO_KEY,
                         {action, button, static_cast<std::int16_t>(a * 319 / 255),
                          static_cast<std::int16_t>(b * 199 / 255), static_cast<std::int16_t>(wheel)},
                         held});
}

void push_event(std::uint8_t op, std::uint8_t a, std::uint8_t b)
{
    const std::uint8_t held = held_with(op);
    switch (op % OPS) {
    case 0:
    case 1:
    case 2: push_mouse(MouseAction::press, BUTTONS[op % OPS], a, b, held); break;
    case 3: push_mouse(MouseAction::release, BUTTONS[op / OPS % 3], a, b, held); break;
    case 4: push_mouse(MouseAction::move, MouseButton::none, a, b, held); break;
    case 5: push_mouse(MouseAction::wheel, MouseButton::none, b, b, held, static_cast<std::int8_t>(a)); break;
    case 6: headless_push_event({HostInput::key, ordinary_key(a == 0 ? '\r' : a), {}, held}); break;
    case 7: headless_push_event({HostInput::key, extended_key(a), {}, held}); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Editor& editor = fuzz_begin_input();
    editor.level = Level{};
    editor.state = EditorState{};
    editor.stroke = MouseStroke{};
    editor.selection.reset();
    editor.clipboard = Clipboard{};
    show_work(editor, begin_work(editor.work, editor.level));
    const Level start = editor.level;

    for (std::size_t i = 0; i + EVENT_BYTES <= size; i += EVENT_BYTES)
        push_event(data[i], data[i + 1], data[i + 2]);
    fuzz_run_turns(editor, "after an event");
    end_stroke(editor);  // a button still held at the end lets go
    fuzz_check_undo_redo(editor, start);
    editor_draw_frame(editor);
    return 0;
}
