// Undo on a full level (20 stages of width 128), and recording a step after
// its command, each step kind beside its floor: one copy of the whole Level,
// what restoring or taking a snapshot would cost. The counters also give the
// memory the step takes in the history.
#include <cstdint>
#include <cstring>
#include <functional>

#include "bench/bench_support.h"
#include "editor/editing.h"
#include "editor/history.h"

namespace {

// A full level, the cursor inside stage 10, tile 76 (with its partner) selected.
struct FullLevel {
    Level level;
    EditorState state;
    FullLevel()
    {
        fill_full_level(level);
        state.current_stage = 9;
        state.cursor_column = 60;
        state.scroll_column = 50;
        state.cursor_row = 6;
        state.selected_tile = 76;
    }
};

struct StepKind {
    const char* name;
    std::function<void(Level&, EditorState&)> command;
};

const StepKind STEP_KINDS[] = {
    {"place", [](Level& l, EditorState& s) { place_selected_tile(l, s); }},
    {"brush", [](Level& l, EditorState& s) { stamp_brush(l, s, 0); }},
    {"fill_row",
     [](Level& l, EditorState& s) {
         s.selected_tile = 5;
         fill_row(l, s);
     }},
    {"delete_stage", [](Level& l, EditorState& s) { delete_stage(l, s); }},
};

// The history after one command of the kind; the level as the command left it.
struct OneStep : FullLevel {
    UndoHistory history{level};
    StepPlace before = place_of(state);
    Level after;
    Level copy;

    explicit OneStep(const StepKind& kind)
    {
        kind.command(level, state);
        after = level;
        history.record(level, before, place_of(state));
    }
    void copy_level()
    {
        copy = after;
        benchmark::DoNotOptimize(&copy);
        benchmark::ClobberMemory();
    }
};

void BM_UndoOnFullLevelOverFloor(benchmark::State& state)
{
    const StepKind& kind = STEP_KINDS[state.range(0)];
    state.SetLabel(kind.name);
    OneStep step(kind);
    time_against_floor(
        state, [&] { benchmark::DoNotOptimize(step.history.undo(step.level)); }, [&] { step.copy_level(); },
        [&] { step.history.redo(step.level); });
    if (step.level != step.after)
        state.SkipWithError("undo and redo did not give the level back");
    state.counters["step_bytes"] = static_cast<double>(step.history.newest_step_bytes());
    state.counters["level_bytes"] = static_cast<double>(sizeof(Level));
}
BENCHMARK(BM_UndoOnFullLevelOverFloor)->DenseRange(0, std::size(STEP_KINDS) - 1)->Unit(benchmark::kMicrosecond);

// Recording runs after the command, on the frame of its key: the compare, the
// diff, and packing when the step is large.
void BM_RecordStepOnFullLevelOverFloor(benchmark::State& state)
{
    const StepKind& kind = STEP_KINDS[state.range(0)];
    state.SetLabel(kind.name);
    OneStep step(kind);
    time_against_floor(
        state, [&] { benchmark::DoNotOptimize(step.history.record(step.level, step.before, step.before)); },
        [&] { step.copy_level(); },
        [&] {
            step.history.undo(step.level);
            step.level = step.after;
        });
}
BENCHMARK(BM_RecordStepOnFullLevelOverFloor)->DenseRange(0, std::size(STEP_KINDS) - 1)->Unit(benchmark::kMicrosecond);

// What a turn that changed nothing costs the history (the level compared with
// its copy) against one compare of the two grids.
void BM_RecordUnchangedOverFloor(benchmark::State& state)
{
    const FullLevel full;
    UndoHistory history(full.level);
    const Level same = full.level;
    const StepPlace place = place_of(full.state);
    time_against_floor(
        state, [&] { benchmark::DoNotOptimize(history.record(full.level, place, place)); },
        [&] { benchmark::DoNotOptimize(std::memcmp(&full.level.grid, &same.grid, sizeof same.grid)); });
}
BENCHMARK(BM_RecordUnchangedOverFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
