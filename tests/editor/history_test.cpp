// Undo and redo over the level: every kind of step, groups, dropping the
// redo steps, and the limits of the history.
#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <random>
#include <vector>
#include <zlib.h>

#include "editor/editing.h"
#include "editor/history.h"
#include "level/project_file.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/model_print.h"

namespace {

// How this program's uncompress, in front of zlib's, treats the next calls.
enum class Inflate { AsZlib, Fails, ComesShort };
Inflate inflate_mode = Inflate::AsZlib;
int inflate_calls = 0;

}  // namespace

// zlib's uncompress, or a packed step that no longer unpacks: a stream that
// fails half-way with junk in the output, or one that ends too soon.
extern "C" int uncompress(Bytef* dest, uLongf* dest_len, const Bytef* source, uLong source_len)
{
    ++inflate_calls;
    static const auto real =
        reinterpret_cast<int (*)(Bytef*, uLongf*, const Bytef*, uLong)>(::dlsym(RTLD_NEXT, "uncompress"));
    switch (inflate_mode) {
    case Inflate::AsZlib: return real(dest, dest_len, source, source_len);
    case Inflate::Fails:
        std::memset(dest, 0xA5, *dest_len);
        *dest_len /= 2;
        return Z_DATA_ERROR;
    case Inflate::ComesShort: {
        const int result = real(dest, dest_len, source, source_len);
        *dest_len -= 1;
        return result;
    }
    }
    return Z_STREAM_ERROR;
}

namespace {

// The level and cursors the commands work on.
struct Model {
    Level level;
    EditorState state;
};

// A level someone has worked on: four stages of different widths, times and
// tasks, tiles everywhere (beyond the widths and in unused slots too), a
// title and an author; the cursor inside stage 1.
Model busy_model()
{
    Model m;
    m.level.stage_count = 4;
    m.level.title = "THE CASTLE";
    m.level.author = "ME";
    for (int s = 0; s < MAX_STAGES; ++s) {
        m.level.stages[s] = Stage{static_cast<std::uint8_t>(16 + 9 * s), static_cast<std::int16_t>(s * 3),
                                  static_cast<std::int16_t>(s % 3)};
        for (int c = 0; c < GRID_COLUMNS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r)
                m.level.grid[s][c][r] = static_cast<TileCode>((s * 7 + c * 3 + r * 11) % 150);
    }
    m.state.current_stage = 1;
    m.state.cursor_column = 20;
    m.state.scroll_column = 8;
    m.state.cursor_row = 5;
    m.state.selected_tile = 76;
    return m;
}

Stage& current(Model& m) { return m.level.stages[m.state.current_stage]; }

void set_width(Model& m, int width) { current(m).width = static_cast<std::uint8_t>(width); }

// What the key commands do to the level, one command of each kind.
struct StepCase {
    const char* kind;
    std::function<void(Model&)> command;
};

const StepCase STEP_CASES[] = {
    {"place with its partner", [](Model& m) { place_selected_tile(m.level, m.state); }},
    {"place at the last column",
     [](Model& m) {
         m.state.cursor_column = 127;
         m.state.scroll_column = 112;
         place_selected_tile(m.level, m.state);
     }},
    {"clear", [](Model& m) { clear_cell(m.level, m.state); }},
    {"fill row",
     [](Model& m) {
         m.state.selected_tile = 3;
         fill_row(m.level, m.state);
     }},
    {"brush", [](Model& m) { stamp_brush(m.level, m.state, 0); }},
    {"letter", [](Model& m) { place_code(m.level, m.state, 110); }},
    {"widen", [](Model& m) { set_width(m, std::min(current(m).width + 1, MAX_WIDENED_WIDTH)); }},
    {"narrow",
     [](Model& m) {
         if (current(m).width > MIN_STAGE_WIDTH) {
             set_width(m, current(m).width - 1);
             --m.state.cursor_column;
             --m.state.scroll_column;
         }
     }},
    {"widen by moving right",
     [](Model& m) {
         m.state.cursor_column = 127;
         m.state.scroll_column = 112;
         set_width(m, 128);
     }},
    {"time", [](Model& m) { current(m).time = 63; }},
    {"task", [](Model& m) { current(m).task = 2; }},
    {"insert stage", [](Model& m) { insert_stage(m.level, m.state); }},
    {"delete stage", [](Model& m) { delete_stage(m.level, m.state); }},
    {"delete the last of twenty",
     [](Model& m) {
         m.level.stage_count = 20;
         m.state.current_stage = 19;
         delete_stage(m.level, m.state);
     }},
    {"drop stage",
     [](Model& m) { m.level.stage_count = static_cast<std::int16_t>(std::max(1, m.level.stage_count - 1)); }},
    {"add stage",
     [](Model& m) { m.level.stage_count = static_cast<std::int16_t>(std::min(MAX_STAGES, m.level.stage_count + 1)); }},
    {"title and author",
     [](Model& m) {
         m.level.title = "A NEW TITLE OF 25 LETTERS";
         m.level.author.reset();
     }},
    {"load a whole level",
     [](Model& m) {
         Level other = m.level;
         other.stage_count = 2;
         other.title = "OTHER";
         other.stages[0] = Stage{40, 1, 1};
         other.grid[0][39][7] = 149;
         ASSERT_TRUE(save_level_as(other, "OTHER").ok());
         ASSERT_TRUE(load_level_from("OTHER", m.level).ok());
         m.state.current_stage = 0;
     }},
};

// The load case reads and writes a file: each test has a folder of its own.
using History = EditorTest;

TEST_F(History, EveryKindOfStepIsUndoneAndRedoneExactly)
{
    for (const StepCase& c : STEP_CASES) {
        SCOPED_TRACE(c.kind);
        Model m = busy_model();
        const Level start = m.level;
        const StepPlace before = place_of(m.state);
        UndoHistory history(start);

        c.command(m);
        const Level after = m.level;
        const StepPlace place_after = place_of(m.state);
        ASSERT_NE(after, start) << "the command changed nothing";
        ASSERT_TRUE(history.record(m.level, before, place_after));
        EXPECT_EQ(history.undo_count(), 1u);

        EXPECT_EQ(history.undo(m.level), before);
        EXPECT_EQ(m.level, start);
        EXPECT_EQ(history.undo(m.level), std::nullopt);
        EXPECT_EQ(history.redo(m.level), place_after);
        EXPECT_EQ(m.level, after);
        EXPECT_EQ(history.redo(m.level), std::nullopt);
        // And once more, from the state the redo left.
        EXPECT_EQ(history.undo(m.level), before);
        EXPECT_EQ(m.level, start);
    }
}

TEST_F(History, CommandsThatChangeNothingAddNoStep)
{
    const std::function<void(Model&)> idle[] = {
        [](Model& m) {
            m.state.cursor_column = 3;
            m.state.current_stage = 2;
        },                                                                  // moves
        [](Model& m) { m.level.grid[1][20][5] = m.level.grid[1][20][5]; },  // the same tile again
        [](Model& m) { m.level.title = std::string("THE CASTLE"); },        // the same text, a new string
        [](Model& m) {
            m.level.stages[1].time = 64;
            m.level.stages[1].time = 3;
        },  // there and back
    };
    Model m = busy_model();
    UndoHistory history(m.level);
    for (const auto& command : idle) {
        command(m);
        EXPECT_FALSE(history.record(m.level, place_of(m.state), place_of(m.state)));
    }
    EXPECT_EQ(history.undo_count(), 0u);
    EXPECT_EQ(history.steps_memory_bytes(), 0u);
    // An unset text is not an empty one.
    m.level.author.reset();
    EXPECT_TRUE(history.record(m.level, {}, {}));
    m.level.author = "";
    EXPECT_TRUE(history.record(m.level, {}, {}));
}

// A long run of random commands, each recorded: undoing every step gives back
// each level on the way in reverse, redoing every step each level again.
TEST_F(History, UndoingEverythingGivesBackTheStartAndRedoingTheEnd)
{
    Model m = busy_model();
    UndoHistory history(m.level);
    std::vector<Level> levels{m.level};
    std::vector<StepPlace> places{place_of(m.state)};
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i) {
        const StepPlace before = place_of(m.state);
        m.state.cursor_column = static_cast<std::int16_t>(random() % 125);
        m.state.scroll_column = static_cast<std::int16_t>(std::max(0, m.state.cursor_column - 7));
        m.state.cursor_row = static_cast<std::int16_t>(random() % 8);
        m.state.selected_tile = static_cast<std::int16_t>(random() % 110);
        STEP_CASES[random() % std::size(STEP_CASES)].command(m);
        if (m.state.current_stage >= m.level.stage_count)
            m.state.current_stage = static_cast<std::int16_t>(m.level.stage_count - 1);
        if (history.record(m.level, before, place_of(m.state))) {
            levels.push_back(m.level);
            places.push_back(place_of(m.state));
        }
    }
    ASSERT_GT(levels.size(), 300u);
    const Level end = m.level;
    for (std::size_t k = levels.size() - 1; k > 0; --k) {
        ASSERT_TRUE(history.undo(m.level).has_value());
        ASSERT_EQ(m.level, levels[k - 1]) << "after undoing step " << k;
    }
    EXPECT_FALSE(history.undo(m.level).has_value());
    for (std::size_t k = 1; k < levels.size(); ++k) {
        ASSERT_EQ(history.redo(m.level), places[k]);
        ASSERT_EQ(m.level, levels[k]) << "after redoing step " << k;
    }
    EXPECT_EQ(m.level, end);
}

// A large step is kept packed; when its bytes no longer unpack whole, undo
// and redo refuse it and leave the level as it is, rather than apply what
// is left in the work buffer.
TEST_F(History, AStepThatDoesNotUnpackIsRefusedWithTheLevelUntouched)
{
    Model m = busy_model();
    const Level start = m.level;
    UndoHistory history(m.level);
    const StepPlace here = place_of(m.state);
    for (int c = 0; c < GRID_COLUMNS; ++c)
        for (int s = 0; s < 4; ++s)
            m.level.grid[s][c].fill(0);
    ASSERT_TRUE(history.record(m.level, here, here));
    const Level changed = m.level;

    for (const Inflate fault : {Inflate::Fails, Inflate::ComesShort}) {
        SCOPED_TRACE(fault == Inflate::Fails ? "fails" : "comes short");
        inflate_mode = fault;
        inflate_calls = 0;
        EXPECT_EQ(history.undo(m.level), std::nullopt);
        inflate_mode = Inflate::AsZlib;
        ASSERT_GT(inflate_calls, 0) << "the step is not packed";
        EXPECT_EQ(m.level, changed) << "the level changed";
        EXPECT_EQ(history.undo_count(), 1u);

        ASSERT_TRUE(history.undo(m.level).has_value());
        ASSERT_EQ(m.level, start);
        inflate_mode = fault;
        EXPECT_EQ(history.redo(m.level), std::nullopt);
        inflate_mode = Inflate::AsZlib;
        EXPECT_EQ(m.level, start) << "the level changed";
        EXPECT_EQ(history.redo_count(), 1u);
        ASSERT_TRUE(history.redo(m.level).has_value());
        ASSERT_EQ(m.level, changed);
    }
}

TEST_F(History, ANewStepAfterUndoDropsTheRedoSteps)
{
    Model m = busy_model();
    UndoHistory history(m.level);
    const Level start = m.level;
    for (TileCode code : {TileCode{1}, TileCode{2}, TileCode{3}}) {
        place_code(m.level, m.state, code);
        history.record(m.level, {}, {});
    }
    const std::size_t three_steps = history.steps_memory_bytes();
    history.undo(m.level);
    history.undo(m.level);
    EXPECT_EQ(history.redo_count(), 2u);
    m.state.cursor_row = 0;
    clear_cell(m.level, m.state);
    ASSERT_TRUE(history.record(m.level, {}, {}));
    const Level newest = m.level;
    EXPECT_EQ(history.redo_count(), 0u);
    EXPECT_EQ(history.undo_count(), 2u);
    EXPECT_LT(history.steps_memory_bytes(), three_steps);
    EXPECT_FALSE(history.redo(m.level).has_value());
    history.undo(m.level);
    EXPECT_EQ(m.level.grid[1][20][5], 1);
    history.undo(m.level);
    EXPECT_EQ(m.level, start);
    history.redo(m.level);
    history.redo(m.level);
    EXPECT_EQ(m.level, newest);
}

TEST_F(History, AGroupIsOneStepFromItsFirstPlaceToItsLast)
{
    Model m = busy_model();
    Level& level = m.level;
    UndoHistory history(level);
    const Level start = level;
    const StepPlace first{1, 20, 5, 8};
    const StepPlace last{1, 30, 2, 15};
    history.begin_group(first);
    level.title = "DRAGGED";
    EXPECT_FALSE(history.record(level, first, first));
    history.begin_group(first);  // nested: still the one group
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
    EXPECT_EQ(level, start);
    EXPECT_EQ(history.redo(level), last);
    EXPECT_EQ(level, after);

    // A group that changed nothing is no step; undo inside an open group ends it first.
    history.begin_group(first);
    EXPECT_FALSE(history.end_group(level, last));
    history.begin_group(first);
    level.grid[0][0][0] = 77;
    history.record(level, first, last);
    EXPECT_EQ(history.undo(level), first);
    EXPECT_EQ(level, after);
    EXPECT_FALSE(history.in_group());
    EXPECT_EQ(history.undo_count(), 1u);
}

// Placements of one tile after another: the step an editor makes most.
void record_placements(Model& m, UndoHistory& history, int count)
{
    for (int i = 0; i < count; ++i) {
        m.state.cursor_column = static_cast<std::int16_t>(i % GRID_COLUMNS);
        m.state.cursor_row = static_cast<std::int16_t>(i / GRID_COLUMNS % GRID_ROWS);
        place_code(m.level, m.state, static_cast<TileCode>(1 + i % 100));
        history.record(m.level, place_of(m.state), place_of(m.state));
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
    Model m;
    const std::size_t heap_before = allocations_measurable() ? mallinfo2().uordblks : 0;
    UndoHistory history(m.level);
    record_placements(m, history, 10'000);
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
        ASSERT_TRUE(history.undo(m.level).has_value());
    EXPECT_EQ(m.level, Level{});
}

TEST_F(History, TheOldestStepsAreDroppedFirst)
{
    Model m;
    std::vector<Level> levels{m.level};
    UndoHistory by_count(m.level, HistoryLimits{5, HISTORY_MAX_BYTES});
    for (int i = 0; i < 8; ++i) {
        m.level.grid[0][i][0] = static_cast<TileCode>(i + 1);
        by_count.record(m.level, {}, {});
        levels.push_back(m.level);
    }
    EXPECT_EQ(by_count.undo_count(), 5u);
    while (by_count.undo(m.level)) {}
    EXPECT_EQ(m.level, levels[3]);

    // By memory: whole stages rewritten are large steps; the history never
    // holds more than its limit and keeps the newest.
    m = busy_model();
    const std::size_t limit = 16 * 1024;
    UndoHistory by_memory(m.level, HistoryLimits{HISTORY_MAX_STEPS, limit});
    std::mt19937 random(3);
    levels.assign(1, m.level);
    for (int i = 0; i < 60; ++i) {
        for (auto& column : m.level.grid[i % MAX_STAGES])
            for (TileCode& cell : column)
                cell = static_cast<TileCode>(random());
        by_memory.record(m.level, {}, {});
        levels.push_back(m.level);
        EXPECT_LE(by_memory.steps_memory_bytes(), limit);
    }
    const std::size_t kept = by_memory.undo_count();
    EXPECT_GT(kept, 10u);
    EXPECT_LT(kept, 60u);
    while (by_memory.undo(m.level)) {}
    EXPECT_EQ(m.level, levels[60 - kept]);
}

}  // namespace
