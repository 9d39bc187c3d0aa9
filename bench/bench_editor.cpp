// One turn of the editor's loop with the real tile sheet and font: frame
// drawn and flipped, key read, command run. This is what every key press costs.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "editor/editor.h"
#include "editor/level.h"
#include "platform/host_headless.h"

namespace {

void BM_EditorTurn(benchmark::State& state)
{
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(SKYVANE_BIN_DIR);   // STD.FNT and TILS.PCX
    headless_reset();
    reset_model();
    editor_start_up();
    std::filesystem::current_path(home);
    bool right = true;
    for (auto _ : state) {
        // Picker and stage cursor both move, so every part of the frame is drawn.
        headless_push_key(right ? 'd' : 'a');
        editor_turn();
        headless_push_extended(right ? 0x4D : 0x4B);
        editor_turn();
        right = !right;
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_EditorTurn);

}  // namespace
