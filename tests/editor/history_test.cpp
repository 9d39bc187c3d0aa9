// Undo and redo over the level: every kind of step, groups, dropping the
// redo steps, and the limits of the history.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "editor/files/project_file.h"
#include "editor/history.h"
#include "editor/level.h"
#include "tests/editor/editor_fixture.h"

namespace {

// A level someone has worked on: four stages of different widths, times and
// tasks, tiles everywhere (beyond the widths and in unused slots too), a
// title and an author; the cursor inside stage 1.
void busy_level()
{
    reset_model();
    level.stage_count = 4;
    level.title = "THE CASTLE";
    level.author = "ME";
    for (int s = 0; s < MAX_STAGES; ++s) {
        level.stages[s] = Stage{static_cast<std::uint8_t>(16 + 9 * s), static_cast<std::int16_t>(s * 3),
                                static_cast<std::int16_t>(s % 3)};
        for (int c = 0; c < GRID_COLUMNS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r)
                level.grid[s][c][r] = static_cast<TileCode>((s * 7 + c * 3 + r * 11) % 150);
    }
    editor_state.current_stage = 1;
    editor_state.cursor_column = 20;
    editor_state.scroll_column = 8;
    editor_state.cursor_row = 5;
    editor_state.selected_tile = 76;
}

int current_width() { return level.stages[editor_state.current_stage].width; }
void set_width(int width) { level.stages[editor_state.current_stage].width = static_cast<std::uint8_t>(width); }

// What the key commands do to the level, one command of each kind.
struct StepCase {
    const char* kind;
    std::function<void()> command;
};

const StepCase STEP_CASES[] = {
    {"place with its partner", [] { place_selected_tile(); }},
    {"place at the last column", [] { editor_state.cursor_column = 127; editor_state.scroll_column = 112;
                                      place_selected_tile(); }},
    {"clear", [] { clear_cell(); }},
    {"fill row", [] { editor_state.selected_tile = 3; fill_row(); }},
    {"brush", [] { stamp_brush(0); }},
    {"letter", [] { place_code(110); }},
    {"widen", [] { set_width(std::min(current_width() + 1, 112)); }},
    {"narrow", [] {
         if (current_width() > DEFAULT_STAGE_WIDTH) {
             set_width(current_width() - 1);
             --editor_state.cursor_column;
             --editor_state.scroll_column;
         }
     }},
    {"widen by moving right", [] { editor_state.cursor_column = 127; editor_state.scroll_column = 112; set_width(128); }},
    {"time", [] { level.stages[editor_state.current_stage].time = 63; }},
    {"task", [] { level.stages[editor_state.current_stage].task = 2; }},
    {"insert stage", [] { insert_stage(); }},
    {"delete stage", [] { delete_stage(); }},
    {"delete the last of twenty", [] { level.stage_count = 20; editor_state.current_stage = 19; delete_stage(); }},
    {"drop stage", [] { level.stage_count = static_cast<std::int16_t>(std::max(1, level.stage_count - 1)); }},
    {"add stage", [] { level.stage_count = static_cast<std::int16_t>(std::min(MAX_STAGES, level.stage_count + 1)); }},
    {"title and author", [] { level.title = "A NEW TITLE OF 25 LETTERS"; level.author.reset(); }},
    {"load a whole level", [] {
         Level saved = level;
         level.stage_count = 2;
         level.title = "OTHER";
         level.stages[0] = Stage{40, 1, 1};
         level.grid[0][39][7] = 149;
         ASSERT_TRUE(save_level_as(level, "OTHER").ok);
         level = saved;
         ASSERT_TRUE(load_level_from("OTHER", level).ok);
     }},
};

using History = EditorTest;

TEST_F(History, EveryKindOfStepIsUndoneAndRedoneExactly)
{
    for (const StepCase& c : STEP_CASES) {
        SCOPED_TRACE(c.kind);
        busy_level();
        const Level start = level;
        const StepPlace before = place_of(editor_state);
        UndoHistory history(start);

        c.command();
        const Level after = level;
        const StepPlace place_after = place_of(editor_state);
        ASSERT_NE(after, start) << "the command changed nothing";
        ASSERT_TRUE(history.record(level, before, place_after));
        EXPECT_EQ(history.undo_count(), 1u);

        EXPECT_EQ(history.undo(level), before);
        EXPECT_TRUE(level == start);
        EXPECT_EQ(history.undo(level), std::nullopt);
        EXPECT_EQ(history.redo(level), place_after);
        EXPECT_TRUE(level == after);
        EXPECT_EQ(history.redo(level), std::nullopt);
        // And once more, from the state the redo left.
        EXPECT_EQ(history.undo(level), before);
        EXPECT_TRUE(level == start);
    }
}

TEST_F(History, CommandsThatChangeNothingAddNoStep)
{
    const std::function<void()> idle[] = {
        [] { editor_state.cursor_column = 3; editor_state.current_stage = 2; },    // moves
        [] { level.grid[1][20][5] = level.grid[1][20][5]; },                         // same tile again
        [] { level.title = std::string("THE CASTLE"); },                            // same text, a new string
        [] { level.stages[1].time = 64; level.stages[1].time = 3; },                // there and back
    };
    busy_level();
    UndoHistory history(level);
    for (const auto& command : idle) {
        command();
        EXPECT_FALSE(history.record(level, place_of(editor_state), place_of(editor_state)));
    }
    EXPECT_EQ(history.undo_count(), 0u);
    EXPECT_EQ(history.steps_memory_bytes(), 0u);
    // An unset title is not an empty one.
    level.author.reset();
    EXPECT_TRUE(history.record(level, {}, {}));
    level.author = "";
    EXPECT_TRUE(history.record(level, {}, {}));
}

// A long run of random commands, each recorded: undoing every step gives back
// each level on the way in reverse, redoing every step each level again.
TEST_F(History, UndoingEverythingGivesBackTheStartAndRedoingTheEnd)
{
    busy_level();
    UndoHistory history(level);
    std::vector<Level> levels{level};
    std::vector<StepPlace> places{place_of(editor_state)};
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i) {
        const StepPlace before = place_of(editor_state);
        editor_state.cursor_column = static_cast<std::int16_t>(random() % 125);
        editor_state.scroll_column = static_cast<std::int16_t>(std::max(0, editor_state.cursor_column - 7));
        editor_state.cursor_row = static_cast<std::int16_t>(random() % 8);
        editor_state.selected_tile = static_cast<std::int16_t>(random() % 110);
        const StepCase& c = STEP_CASES[random() % std::size(STEP_CASES)];
        c.command();
        if (editor_state.current_stage >= level.stage_count)
            editor_state.current_stage = static_cast<std::int16_t>(level.stage_count - 1);
        if (history.record(level, before, place_of(editor_state))) {
            levels.push_back(level);
            places.push_back(place_of(editor_state));
        }
    }
    ASSERT_GT(levels.size(), 300u);
    const Level end = level;
    for (std::size_t k = levels.size() - 1; k > 0; --k) {
        ASSERT_TRUE(history.undo(level).has_value());
        ASSERT_TRUE(level == levels[k - 1]) << "after undoing step " << k;
    }
    EXPECT_FALSE(history.undo(level).has_value());
    for (std::size_t k = 1; k < levels.size(); ++k) {
        ASSERT_EQ(history.redo(level), places[k]);
        ASSERT_TRUE(level == levels[k]) << "after redoing step " << k;
    }
    EXPECT_TRUE(level == end);
}

TEST_F(History, ANewStepAfterUndoDropsTheRedoSteps)
{
    busy_level();
    UndoHistory history(level);
    const Level start = level;
    for (TileCode code : {TileCode{1}, TileCode{2}, TileCode{3}}) {
        place_code(code);
        history.record(level, {}, {});
    }
    const std::size_t three_steps = history.steps_memory_bytes();
    history.undo(level);
    history.undo(level);
    EXPECT_EQ(history.redo_count(), 2u);
    editor_state.cursor_row = 0;
    clear_cell();
    ASSERT_TRUE(history.record(level, {}, {}));
    const Level newest = level;
    EXPECT_EQ(history.redo_count(), 0u);
    EXPECT_EQ(history.undo_count(), 2u);
    EXPECT_LT(history.steps_memory_bytes(), three_steps);
    EXPECT_FALSE(history.redo(level).has_value());
    history.undo(level);
    EXPECT_EQ(level.grid[1][20][5], 1);
    history.undo(level);
    EXPECT_TRUE(level == start);
    history.redo(level);
    history.redo(level);
    EXPECT_TRUE(level == newest);
}

TEST_F(History, AGroupIsOneStepFromItsFirstPlaceToItsLast)
{
    busy_level();
    UndoHistory history(level);
    const Level start = level;
    const StepPlace first{1, 20, 5, 8};
    const StepPlace last{1, 30, 2, 15};
    history.begin_group(first);
    level.title = "DRAGGED";
    EXPECT_FALSE(history.record(level, first, first));
    history.begin_group(first);   // nested: still the one group
    level.author = "BY HAND";
    EXPECT_FALSE(history.end_group(level, first));
    for (int column = 20; column <= 30; ++column) {
        level.grid[1][column][2] = 9;
        EXPECT_FALSE(history.record(level, first, StepPlace{1, static_cast<std::int16_t>(column), 2, 15}));
    }
    EXPECT_TRUE(history.end_group(level, last));
    const Level after = level;
    EXPECT_EQ(history.undo_count(), 1u);
    EXPECT_EQ(history.undo(level), first);
    EXPECT_TRUE(level == start);
    EXPECT_EQ(history.redo(level), last);
    EXPECT_TRUE(level == after);

    // A group that changed nothing is no step; undo inside an open group ends it first.
    history.begin_group(first);
    EXPECT_FALSE(history.end_group(level, last));
    history.begin_group(first);
    level.grid[0][0][0] = 77;
    history.record(level, first, last);
    EXPECT_EQ(history.undo(level), first);
    EXPECT_TRUE(level == after);
    EXPECT_FALSE(history.in_group());
    EXPECT_EQ(history.undo_count(), 1u);
}

// Alternating placements of one tile: the step an editor makes most.
void record_placements(UndoHistory& history, int count)
{
    for (int i = 0; i < count; ++i) {
        editor_state.cursor_column = static_cast<std::int16_t>(i % GRID_COLUMNS);
        editor_state.cursor_row = static_cast<std::int16_t>(i / GRID_COLUMNS % GRID_ROWS);
        place_code(static_cast<TileCode>(1 + i % 100));
        history.record(level, place_of(editor_state), place_of(editor_state));
    }
}

bool allocations_measurable()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#endif
#endif
    return true;
}

TEST_F(History, TenThousandStepsFitWellInSixtyFourMegabytes)
{
    reset_model();
    const std::size_t heap_before = allocations_measurable() ? mallinfo2().uordblks : 0;
    UndoHistory history(level);
    record_placements(history, 10'000);
    ASSERT_EQ(history.undo_count(), 10'000u);
    const std::size_t counted = history.steps_memory_bytes() + history.fixed_memory_bytes();
    EXPECT_LE(counted, HISTORY_MAX_BYTES);
    EXPECT_LE(history.steps_memory_bytes() / 10'000, 128u) << "a placement should take about a hundred bytes";
    if (allocations_measurable()) {
        // The estimate is honest: it covers what malloc really handed out.
        const std::size_t heap_used = mallinfo2().uordblks - heap_before;
        EXPECT_GE(counted, heap_used);
        EXPECT_LE(counted, heap_used + heap_used / 4);
    }
    for (int i = 0; i < 10'000; ++i)
        ASSERT_TRUE(history.undo(level).has_value());
    Level fresh = level;
    reset_model();
    EXPECT_TRUE(fresh == level);
}

TEST_F(History, TheOldestStepsAreDroppedFirst)
{
    reset_model();
    std::vector<Level> levels{level};
    UndoHistory by_count(level, HistoryLimits{5, HISTORY_MAX_BYTES});
    for (int i = 0; i < 8; ++i) {
        level.grid[0][i][0] = static_cast<TileCode>(i + 1);
        by_count.record(level, {}, {});
        levels.push_back(level);
    }
    EXPECT_EQ(by_count.undo_count(), 5u);
    while (by_count.undo(level)) {
    }
    EXPECT_TRUE(level == levels[3]);

    // By memory: whole stages rewritten are large steps; the history never
    // holds more than its limit and keeps the newest.
    busy_level();
    const std::size_t limit = 16 * 1024;
    UndoHistory by_memory(level, HistoryLimits{HISTORY_MAX_STEPS, limit});
    std::mt19937 random(3);
    levels.assign(1, level);
    for (int i = 0; i < 60; ++i) {
        for (auto& column : level.grid[i % MAX_STAGES])
            for (TileCode& cell : column)
                cell = static_cast<TileCode>(random());
        by_memory.record(level, {}, {});
        levels.push_back(level);
        EXPECT_LE(by_memory.steps_memory_bytes(), limit);
    }
    const std::size_t kept = by_memory.undo_count();
    EXPECT_GT(kept, 10u);
    EXPECT_LT(kept, 60u);
    while (by_memory.undo(level)) {
    }
    EXPECT_TRUE(level == levels[60 - kept]);
}

}  // namespace
