// Undo on a full level (20 stages of width 128), and recording a step after
// its command, each step kind beside its floor: one copy of the whole Level,
// what restoring or taking a snapshot would cost. The counters also give the
// memory the step takes in the history.
#include <cstdint>
#include <cstring>
#include <functional>

#include "bench/bench_support.h"
#include "editor/history.h"
#include "editor/level.h"

namespace {

void full_level_with_cursor()
{
    fill_full_level();
    editor_state.current_stage = 9;
    editor_state.cursor_column = 60;
    editor_state.scroll_column = 50;
    editor_state.cursor_row = 6;
    editor_state.selected_tile = 76;
}

struct StepKind {
    const char* name;
    std::function<void()> command;
};

const StepKind STEP_KINDS[] = {
    {"place", [] { place_selected_tile(); }},
    {"brush", [] { stamp_brush(0); }},
    {"fill_row", [] { editor_state.selected_tile = 5; fill_row(); }},
    {"delete_stage", [] { delete_stage(); }},
};

// The history after one command of the kind; the level as the command left it.
struct OneStep {
    UndoHistory history;
    StepPlace before;
    Level after;
    Level copy;

    explicit OneStep(const StepKind& kind) : history((full_level_with_cursor(), level))
    {
        before = place_of(editor_state);
        kind.command();
        after = level;
        history.record(level, before, place_of(editor_state));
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
        state, [&] { benchmark::DoNotOptimize(step.history.undo(level)); }, [&] { step.copy_level(); },
        [&] { step.history.redo(level); });
    if (!(level == step.after))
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
        state, [&] { benchmark::DoNotOptimize(step.history.record(level, step.before, step.before)); },
        [&] { step.copy_level(); },
        [&] {
            step.history.undo(level);
            level = step.after;
        });
}
BENCHMARK(BM_RecordStepOnFullLevelOverFloor)->DenseRange(0, std::size(STEP_KINDS) - 1)->Unit(benchmark::kMicrosecond);

// What a turn that changed nothing costs the history (the level compared with
// its copy) against one compare of the two grids.
void BM_RecordUnchangedOverFloor(benchmark::State& state)
{
    full_level_with_cursor();
    UndoHistory history(level);
    const Level same = level;
    const StepPlace place = place_of(editor_state);
    time_against_floor(
        state, [&] { benchmark::DoNotOptimize(history.record(level, place, place)); },
        [&] { benchmark::DoNotOptimize(std::memcmp(&level.grid, &same.grid, sizeof level.grid)); });
}
BENCHMARK(BM_RecordUnchangedOverFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
