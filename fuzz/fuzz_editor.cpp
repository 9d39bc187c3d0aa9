// Fuzz target: the editor driven by arbitrary keys on the headless host, in a
// scratch folder, prompts, saves and loads included. After every key the
// level model and the cursors must keep their bounds.
//
// Input: one key per byte. A byte of 0x80 and above is the extended key with
// scan code byte & 0x7F; any other byte is that character (0 becomes Enter,
// since a 0 would start an extended key). Escape ends the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "editor/editor.h"
#include "editor/level.h"
#include "fuzz/fuzz_support.h"
#include "platform/host_headless.h"

namespace {

// Enough Enters behind the keys to finish the two prompts of F1 and never
// let a prompt read past the end of the keys (which would end the program).
constexpr std::size_t CLOSING_ENTERS = 2;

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
    fuzz_begin_input();
    reset_model();

    for (std::size_t i = 0; i < size; ++i)
        push_byte_key(data[i]);
    for (std::size_t i = 0; i < CLOSING_ENTERS; ++i)
        headless_push_key('\r');

    // A turn starting with more than the closing Enters left reads a key of
    // the input; anything it prompts for ends at the latest on those Enters.
    while (headless_keys_left() > CLOSING_ENTERS) {
        const bool going_on = editor_turn();
        const std::string fault = fuzz_model_fault();
        if (!fault.empty()) {
            std::fprintf(stderr, "model out of bounds after a key: %s\n", fault.c_str());
            std::abort();
        }
        if (!going_on)
            break;
    }
    editor_draw_frame();
    return 0;
}
