// history.h -- undo and redo over the level.
//
// The history keeps its own copy of the level as it last saw it. After every
// command the editor hands it the level: when anything differs, what changed
// becomes one step (the grid as runs of changed bytes, the stage records,
// the stage count and the texts that changed, never a whole copy), together
// with where the view stood before and after, so that undo and redo can show
// the place. A command that changes nothing adds no step; a new step after an
// undo drops the steps that could have been redone. Several commands can be
// made one step with begin_group() / end_group() (a drag of the mouse, the
// title and author prompts).
//
// Steps live in memory, newest last; when the steps exceed their count or
// memory limit the oldest are dropped first. Until a step is dropped,
// undoing every step gives back exactly the level the history started with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editing.h"

// Where the view stands: the current stage, the stage cursor and the first
// column shown.
struct StepPlace {
    std::int16_t stage = 0;
    std::int16_t cursor_column = 0;
    std::int16_t cursor_row = 0;
    std::int16_t scroll_column = 0;

    bool operator==(const StepPlace&) const = default;
};

// The place of an editor state.
StepPlace place_of(const EditorState& state);

// How much the history may hold. A step that places one tile takes about a
// hundred bytes, so the memory limit holds the step limit many times over;
// only steps that rewrite whole stages (loading, inserting or deleting a
// stage on a full level) take kilobytes and push old steps out sooner.
constexpr std::size_t HISTORY_MAX_STEPS = 100'000;
constexpr std::size_t HISTORY_MAX_BYTES = std::size_t{64} << 20;

struct HistoryLimits {
    std::size_t max_steps = HISTORY_MAX_STEPS;
    std::size_t max_bytes = HISTORY_MAX_BYTES;
};

// An estimate of the heap memory one allocation of n bytes takes: glibc's
// malloc adds an 8-byte header and rounds chunks up to 16 bytes, 32 at least.
constexpr std::size_t heap_bytes(std::size_t n)
{
    constexpr std::size_t HEADER = 8;
    constexpr std::size_t ALIGN = 16;
    constexpr std::size_t SMALLEST = 32;
    const std::size_t chunk = (n + HEADER + ALIGN - 1) / ALIGN * ALIGN;
    return chunk < SMALLEST ? SMALLEST : chunk;
}

class UndoHistory {
public:
    explicit UndoHistory(const Level& start, HistoryLimits limits = {});

    // Starts again from level with no steps (a new session, a recovered level).
    void reset(const Level& level);

    // After a command: everything that differs between level and the level
    // last seen becomes one step, which happened with the view at before and
    // left it at after. Inside a group nothing is recorded until the group
    // ends. True when a step was added.
    bool record(const Level& level, const StepPlace& before, const StepPlace& after);

    // Groups nest; the outermost end records one step of everything that
    // changed since the outermost begin, from its before place to the after
    // place given at the end.
    void begin_group(const StepPlace& before);
    bool end_group(const Level& level, const StepPlace& after);
    bool in_group() const { return group_depth_ > 0; }

    // Takes back the newest step, or does again the step undone last, on
    // level, which must be the level as the history last saw it (an open
    // group is ended first, at the last place recorded in it). Returns the
    // place to show: where the view stood before the step (undo) or after it
    // (redo); nullopt when there is nothing to undo or redo, or when the
    // step's packed bytes no longer unpack (the level is then untouched).
    std::optional<StepPlace> undo(Level& level);
    std::optional<StepPlace> redo(Level& level);

    std::size_t undo_count() const { return applied_; }
    std::size_t redo_count() const { return steps_.size() - applied_; }
    // The steps' memory, allocation overhead included; the history's own copy
    // of the level and its work buffer come on top (fixed_memory_bytes()).
    std::size_t steps_memory_bytes() const { return steps_bytes_; }
    std::size_t fixed_memory_bytes() const;
    // The memory the newest step takes (0 without steps).
    std::size_t newest_step_bytes() const;

private:
    // The level's texts (its title and author), in the order of its fields;
    // before and after are kept only for those that changed.
    static constexpr std::size_t LEVEL_TEXTS = 2;
    struct TextChange {
        std::array<bool, LEVEL_TEXTS> changed{};
        std::array<std::optional<std::string>, LEVEL_TEXTS> before, after;
    };
    struct Step {
        StepPlace before;
        StepPlace after;
        std::int16_t count_flip = 0;       // old stage count XOR new count
        std::uint32_t stages_changed = 0;  // bit s: stage record s changed
        bool packed = false;               // delta is deflated
        std::uint32_t delta_size = 0;      // bytes of delta before packing
        // The changed stage records (each field XOR its new value, in stage
        // order), then the grid as runs: bytes skipped, run length, and the
        // run's bytes XOR their new values (all counts as LEB128).
        std::vector<std::uint8_t> delta;
        std::unique_ptr<TextChange> texts;  // only when the title or author changed
    };

    void add_step(Step step);
    void drop_over_limits();
    static std::size_t step_bytes(const Step& step);
    // Brings the history's copy of the level to level, which the step has
    // just been applied to.
    void follow_applied_step(const Step& step, const Level& level, bool forward);
    // The step's delta as it was made (unpacked into scratch_ when packed);
    // null when packed bytes do not unpack to exactly the size recorded.
    const std::vector<std::uint8_t>* delta_of(const Step& step);
    // XORs the step's numbers into target; its texts go to their state
    // before (undo) or after (redo).
    static void apply(const Step& step, const std::vector<std::uint8_t>& delta, Level& target, bool forward);

    HistoryLimits limits_;
    Level seen_;
    std::deque<Step> steps_;
    std::size_t applied_ = 0;  // steps_[0, applied_) can be undone, the rest redone
    std::size_t steps_bytes_ = 0;
    int group_depth_ = 0;
    StepPlace group_before_;
    StepPlace group_last_;
    std::vector<std::uint8_t> scratch_;
};
