// history.cpp -- undo and redo over the level, as steps of what changed.
#include "editor/history.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t GRID_BYTES = std::size_t{STAGE_SLOTS} * GRID_COLUMNS * GRID_ROWS;

// A run's header costs two bytes or more, so up to two unchanged bytes
// between changed ones are cheaper carried inside the run (their XOR is 0).
constexpr std::size_t RUN_MERGE_GAP = 2;
// Deltas larger than this are deflated when that makes them smaller: whole
// stages moved by an insert or a delete, or a load, mostly repeat themselves.
constexpr std::size_t PACK_THRESHOLD = 512;

std::uint8_t* grid_bytes(Level& level) { return &level.grid[0][0][0]; }
const std::uint8_t* grid_bytes(const Level& level) { return &level.grid[0][0][0]; }

std::uint64_t load_word(const std::uint8_t* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void put_count(std::vector<std::uint8_t>& out, std::size_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

std::size_t get_count(const std::uint8_t*& at)
{
    std::size_t value = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = *at++;
        value |= std::size_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0)
            return value;
    }
}

void put_flip16(std::vector<std::uint8_t>& out, std::int16_t a, std::int16_t b)
{
    const auto flip = static_cast<std::uint16_t>(a ^ b);
    out.push_back(static_cast<std::uint8_t>(flip & 0xFF));
    out.push_back(static_cast<std::uint8_t>(flip >> 8));
}

void apply_flip16(std::int16_t& field, const std::uint8_t*& at)
{
    const auto flip = static_cast<std::uint16_t>(at[0] | (at[1] << 8));
    field = static_cast<std::int16_t>(static_cast<std::uint16_t>(field) ^ flip);
    at += 2;
}

// The first byte at or after from where the grids differ; GRID_BYTES if none.
// Equal stretches are passed a stage slot, then a cache line at a time with
// memcmp, which compares many bytes a step.
std::size_t next_difference(const std::uint8_t* now, const std::uint8_t* old, std::size_t from)
{
    constexpr std::size_t SLOT = std::size_t{GRID_COLUMNS} * GRID_ROWS;
    constexpr std::size_t LINE = 64;
    while (from + SLOT <= GRID_BYTES && std::memcmp(now + from, old + from, SLOT) == 0)
        from += SLOT;
    while (from + LINE <= GRID_BYTES && std::memcmp(now + from, old + from, LINE) == 0)
        from += LINE;
    while (from + 8 <= GRID_BYTES && load_word(now + from) == load_word(old + from))
        from += 8;
    while (from < GRID_BYTES && now[from] == old[from])
        ++from;
    return from;
}

void put_grid_runs(std::vector<std::uint8_t>& out, const std::uint8_t* now, const std::uint8_t* old)
{
    std::size_t last_end = 0;
    for (std::size_t start = next_difference(now, old, 0); start < GRID_BYTES;
         start = next_difference(now, old, last_end)) {
        std::size_t end = start + 1;
        for (std::size_t j = end; j < GRID_BYTES && j - end <= RUN_MERGE_GAP; ++j) {
            if (now[j] != old[j])
                end = j + 1;
        }
        put_count(out, start - last_end);
        put_count(out, end - start);
        for (std::size_t j = start; j < end; ++j)
            out.push_back(static_cast<std::uint8_t>(now[j] ^ old[j]));
        last_end = end;
    }
}

std::size_t text_heap_bytes(const std::optional<std::string>& text)
{
    // Up to 15 characters live inside the string itself.
    constexpr std::size_t INLINE_CAPACITY = 15;
    return text && text->capacity() > INLINE_CAPACITY ? heap_bytes(text->capacity() + 1) : 0;
}

// What one element of the deque costs: its share of the 512-byte blocks
// libstdc++ allocates, and of the block pointers in the deque's map.
template <typename T>
constexpr std::size_t deque_slot_bytes()
{
    constexpr std::size_t BLOCK = 512;
    constexpr std::size_t per_block = sizeof(T) < BLOCK ? BLOCK / sizeof(T) : 1;
    return (heap_bytes(per_block * sizeof(T)) + sizeof(void*) + per_block - 1) / per_block;
}

}  // namespace

StepPlace place_of(const EditorState& state)
{
    return StepPlace{state.current_stage, state.cursor_column, state.cursor_row, state.scroll_column};
}

UndoHistory::UndoHistory(const Level& start, HistoryLimits limits) : limits_(limits), seen_(start) {}

void UndoHistory::reset(const Level& level)
{
    seen_ = level;
    steps_.clear();
    applied_ = 0;
    steps_bytes_ = 0;
    group_depth_ = 0;
}

std::size_t UndoHistory::fixed_memory_bytes() const
{
    return sizeof(UndoHistory) + text_heap_bytes(seen_.title) + text_heap_bytes(seen_.author) +
           (scratch_.capacity() > 0 ? heap_bytes(scratch_.capacity()) : 0);
}

std::size_t UndoHistory::step_bytes(const Step& step)
{
    std::size_t bytes = deque_slot_bytes<Step>();
    if (step.delta.capacity() > 0)
        bytes += heap_bytes(step.delta.capacity());
    if (step.texts) {
        const TextChange& t = *step.texts;
        bytes += heap_bytes(sizeof(TextChange)) + text_heap_bytes(t.title_before) +
                 text_heap_bytes(t.title_after) + text_heap_bytes(t.author_before) +
                 text_heap_bytes(t.author_after);
    }
    return bytes;
}

std::size_t UndoHistory::newest_step_bytes() const
{
    return steps_.empty() ? 0 : step_bytes(steps_.back());
}

bool UndoHistory::record(const Level& level, const StepPlace& before, const StepPlace& after)
{
    if (in_group()) {
        group_last_ = after;
        return false;
    }
    if (level == seen_)
        return false;

    Step step;
    step.before = before;
    step.after = after;
    step.stage_count_flip = static_cast<std::int16_t>(level.stage_count ^ seen_.stage_count);

    std::vector<std::uint8_t>& delta = scratch_;
    delta.clear();
    for (int s = 0; s < MAX_STAGES; ++s) {
        const Stage& now = level.stages[s];
        const Stage& old = seen_.stages[s];
        if (now == old)
            continue;
        step.stages_changed |= std::uint32_t{1} << s;
        delta.push_back(static_cast<std::uint8_t>(now.width ^ old.width));
        put_flip16(delta, now.time, old.time);
        put_flip16(delta, now.task, old.task);
    }
    put_grid_runs(delta, grid_bytes(level), grid_bytes(seen_));
    step.delta_size = static_cast<std::uint32_t>(delta.size());

    if (delta.size() > PACK_THRESHOLD) {
        uLongf packed_size = compressBound(static_cast<uLong>(delta.size()));
        std::vector<std::uint8_t> packed(packed_size);
        if (compress2(packed.data(), &packed_size, delta.data(), static_cast<uLong>(delta.size()), 1) == Z_OK &&
            packed_size < delta.size()) {
            step.packed = true;
            step.delta.assign(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed_size));
        }
    }
    if (!step.packed)
        step.delta.assign(delta.begin(), delta.end());   // exactly as large as needed

    if (level.title != seen_.title || level.author != seen_.author) {
        step.texts = std::make_unique<TextChange>();
        TextChange& t = *step.texts;
        t.title_changed = level.title != seen_.title;
        t.author_changed = level.author != seen_.author;
        if (t.title_changed) {
            t.title_before = seen_.title;
            t.title_after = level.title;
        }
        if (t.author_changed) {
            t.author_before = seen_.author;
            t.author_after = level.author;
        }
    }

    apply(step, delta, seen_, true);
    add_step(std::move(step));
    return true;
}

void UndoHistory::begin_group(const StepPlace& before)
{
    if (group_depth_++ == 0) {
        group_before_ = before;
        group_last_ = before;
    }
}

bool UndoHistory::end_group(const Level& level, const StepPlace& after)
{
    if (group_depth_ == 0 || --group_depth_ > 0)
        return false;
    return record(level, group_before_, after);
}

std::optional<StepPlace> UndoHistory::undo(Level& level)
{
    if (in_group()) {
        group_depth_ = 1;
        end_group(level, group_last_);
    }
    if (applied_ == 0)
        return std::nullopt;
    const Step& step = steps_[applied_ - 1];
    const std::vector<std::uint8_t>* delta = delta_of(step);
    if (delta == nullptr)
        return std::nullopt;
    apply(step, *delta, level, false);
    follow_applied_step(step, level, false);
    --applied_;
    return step.before;
}

std::optional<StepPlace> UndoHistory::redo(Level& level)
{
    if (in_group()) {
        group_depth_ = 1;
        end_group(level, group_last_);
    }
    if (applied_ == steps_.size())
        return std::nullopt;
    const Step& step = steps_[applied_];
    const std::vector<std::uint8_t>* delta = delta_of(step);
    if (delta == nullptr)
        return std::nullopt;
    apply(step, *delta, level, true);
    follow_applied_step(step, level, true);
    ++applied_;
    return step.after;
}

void UndoHistory::follow_applied_step(const Step& step, const Level& level, bool forward)
{
    // Large steps are cheaper copied than applied a second time; small ones
    // are never packed.
    if (step.delta_size > PACK_THRESHOLD)
        seen_ = level;
    else
        apply(step, step.delta, seen_, forward);
}

const std::vector<std::uint8_t>* UndoHistory::delta_of(const Step& step)
{
    if (!step.packed)
        return &step.delta;
    scratch_.resize(step.delta_size);
    uLongf size = step.delta_size;
    // Bytes that do not unpack whole would XOR stale scratch into the level.
    if (uncompress(scratch_.data(), &size, step.delta.data(), static_cast<uLong>(step.delta.size())) != Z_OK ||
        size != step.delta_size)
        return nullptr;
    return &scratch_;
}

void UndoHistory::apply(const Step& step, const std::vector<std::uint8_t>& delta, Level& target, bool forward)
{
    target.stage_count = static_cast<std::int16_t>(target.stage_count ^ step.stage_count_flip);

    const std::uint8_t* at = delta.data();
    const std::uint8_t* const end = at + delta.size();
    for (int s = 0; s < MAX_STAGES; ++s) {
        if ((step.stages_changed >> s & 1u) == 0)
            continue;
        Stage& stage = target.stages[s];
        stage.width = static_cast<std::uint8_t>(stage.width ^ *at++);
        apply_flip16(stage.time, at);
        apply_flip16(stage.task, at);
    }
    std::uint8_t* grid = grid_bytes(target);
    std::size_t offset = 0;
    while (at < end) {
        offset += get_count(at);
        const std::size_t length = get_count(at);
        for (std::size_t j = 0; j < length; ++j)
            grid[offset + j] ^= at[j];
        at += length;
        offset += length;
    }

    if (step.texts) {
        const TextChange& t = *step.texts;
        if (t.title_changed)
            target.title = forward ? t.title_after : t.title_before;
        if (t.author_changed)
            target.author = forward ? t.author_after : t.author_before;
    }
}

void UndoHistory::add_step(Step step)
{
    while (steps_.size() > applied_) {
        steps_bytes_ -= step_bytes(steps_.back());
        steps_.pop_back();
    }
    steps_bytes_ += step_bytes(step);
    steps_.push_back(std::move(step));
    applied_ = steps_.size();
    drop_over_limits();
}

void UndoHistory::drop_over_limits()
{
    while (!steps_.empty() && (steps_.size() > limits_.max_steps || steps_bytes_ > limits_.max_bytes)) {
        steps_bytes_ -= step_bytes(steps_.front());
        steps_.pop_front();
        --applied_;
    }
}
