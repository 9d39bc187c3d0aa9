// Fuzz target: the editor driven by arbitrary keys on the headless host, in a
// scratch folder, prompts, saves and loads, undo and redo included. After
// every key the level model and the cursors must keep their bounds; after the
// keys, undoing every step must give back the level the keys started from,
// and redoing them all the level they ended with, the view in bounds at
// every step.
//
// Input: one key per byte. A byte of 0x80 and above is the extended key with
// scan code byte & 0x7F; any other byte is that character (0 becomes Enter,
// since a 0 would start an extended key). Escape ends the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "editor/editor.h"
#include "fuzz/fuzz_support.h"
#include "platform/host_headless.h"

namespace {

void push_byte_key(std::uint8_t byte)
{
    if (byte >= 0x80)
        headless_push_extended(static_cast<std::uint8_t>(byte & 0x7F));
    else
        headless_push_key(byte == 0 ? '\r' : byte);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Started once per process: each input begins with a fresh model and
    // keyboard; the picture left by the last one feeds nothing back.
    Editor& editor = fuzz_begin_input();
    editor.level = Level{};
    editor.state = EditorState{};
    editor.selection.reset();
    editor.clipboard = Clipboard{};
    show_work(editor, begin_work(editor.work, editor.level));
    const Level start = editor.level;

    for (std::size_t i = 0; i < size; ++i)
        push_byte_key(data[i]);
    fuzz_run_turns(editor, "after a key");
    fuzz_check_undo_redo(editor, start);
    editor_draw_frame(editor);
    return 0;
}
