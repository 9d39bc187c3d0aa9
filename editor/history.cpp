// history.cpp -- undo and redo over the level, as steps of what changed.
#include "editor/history.h"

// A build without zlib (SKYVANE_UNDO_UNPACKED, the web page) keeps every
// step as made; the memory limit counts them all the same.
#if !SKYVANE_UNDO_UNPACKED
#include <zlib.h>
#endif

#include <algorithm>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

constexpr std::size_t GRID_BYTES = std::size_t{STAGE_SLOTS} * GRID_COLUMNS * GRID_ROWS;

// A run's header costs two bytes or more, so up to two unchanged bytes
// between changed ones are cheaper carried inside the run (their XOR is 0).
constexpr std::size_t RUN_MERGE_GAP = 2;
// Deltas larger than this are deflated when that makes them smaller: whole
// stages moved by an insert or a delete, or a load, mostly repeat themselves.
constexpr std::size_t PACK_THRESHOLD = 512;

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

// A field's XOR with its new value, little-endian, in as many bytes as the field has.
template <typename Field>
void put_flip(std::vector<std::uint8_t>& out, Field now, Field old)
{
    static_assert(std::is_integral_v<Field>, "a stage record holds numbers only");
    const auto flip = static_cast<std::make_unsigned_t<Field>>(now ^ old);
    for (std::size_t i = 0; i < sizeof(Field); ++i)
        out.push_back(static_cast<std::uint8_t>(flip >> (8 * i)));
}

template <typename Field>
void apply_flip(Field& field, const std::uint8_t*& at)
{
    std::make_unsigned_t<Field> flip = 0;
    for (std::size_t i = 0; i < sizeof(Field); ++i)
        flip = static_cast<std::make_unsigned_t<Field>>(flip | std::make_unsigned_t<Field>{*at++} << (8 * i));
    field = static_cast<Field>(static_cast<std::make_unsigned_t<Field>>(field) ^ flip);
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

// Kept out of record(): inlined into it, the loop runs about a tenth slower.
[[gnu::noinline]] void put_grid_runs(std::vector<std::uint8_t>& out, const std::uint8_t* now, const std::uint8_t* old)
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

// The runs put_grid_runs() wrote, from at to end, XORed into grid.
void apply_grid_runs(std::uint8_t* grid, const std::uint8_t* at, const std::uint8_t* const end)
{
    std::size_t offset = 0;
    while (at < end) {
        offset += get_count(at);
        const std::size_t length = get_count(at);
        for (std::size_t j = 0; j < length; ++j)
            grid[offset + j] ^= at[j];
        at += length;
        offset += length;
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

// ---- The fields of a level, listed once -----------------------------------
// The history compares levels, makes a step and takes it back or does it
// again by walking these two lists, so whatever counts as a change is also
// restored. Each list is a structured binding, which has to name every
// field: a field added to Level or Stage stops it compiling until it is
// listed here, and record() checks that a step has room for each.

// A stage record's fields, in the order a step's delta holds them.
template <typename S>  // Stage or const Stage
auto stage_fields(S& stage)
{
    auto& [width, time, task] = stage;
    return std::tie(width, time, task);
}

// A level's fields, in the order a step holds them: the stage count, the
// stage records, the grid, the title, the author.
template <typename L>  // Level or const Level
auto level_fields(L& level)
{
    auto& [stage_count, stages, grid, title, author] = level;
    return std::tie(stage_count, stages, grid, title, author);
}

// visit(field of a, field of b) for each pair of matching fields, in order.
template <typename FieldsA, typename FieldsB, typename Visit>
void for_each_field_pair(const FieldsA& a, const FieldsB& b, Visit&& visit)
{
    [&]<std::size_t... I>(std::index_sequence<I...>) { (visit(std::get<I>(a), std::get<I>(b)), ...); }
    (std::make_index_sequence<std::tuple_size_v<FieldsA>>{});
}

// visit(field) for each field, in order.
template <typename Fields, typename Visit>
void for_each_field(const Fields& fields, Visit&& visit)
{
    std::apply([&](auto&... field) { (visit(field), ...); }, fields);
}

using StageRecords = decltype(Level::stages);
using Grid = decltype(Level::grid);
using Text = std::optional<std::string>;

// How many of the fields are of type Wanted.
template <typename Wanted, typename Fields>
constexpr std::size_t fields_of = []<std::size_t... I>(std::index_sequence<I...>)
{
    return (std::size_t{std::is_same_v<std::remove_cvref_t<std::tuple_element_t<I, Fields>>, Wanted>} + ... + 0);
}
(std::make_index_sequence<std::tuple_size_v<Fields>>{});

bool same_stage(const Stage& a, const Stage& b)
{
    return std::apply(
        [&](auto... x) { return std::apply([&](auto... y) { return ((x == y) && ...); }, stage_fields(b)); },
        stage_fields(a));
}

// Whether two levels hold the same, field by field; the grid as one block of
// bytes, many times faster than cell by cell.
bool same_level(const Level& a, const Level& b)
{
    static_assert(sizeof(Grid) == GRID_BYTES, "the grid is one block of bytes");
    bool same = true;
    for_each_field_pair(level_fields(a), level_fields(b), [&](const auto& x, const auto& y) {
        using Field = std::remove_cvref_t<decltype(x)>;
        if (!same)
            return;
        if constexpr (std::is_same_v<Field, Grid>)
            same = std::memcmp(x.data(), y.data(), sizeof(Grid)) == 0;
        else if constexpr (std::is_same_v<Field, StageRecords>)
            same = std::equal(x.begin(), x.end(), y.begin(), same_stage);
        else
            same = x == y;
    });
    return same;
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
    std::size_t bytes = sizeof(UndoHistory) + (scratch_.capacity() > 0 ? heap_bytes(scratch_.capacity()) : 0);
    for_each_field(level_fields(seen_), [&](const auto& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, Text>)
            bytes += text_heap_bytes(field);
    });
    return bytes;
}

std::size_t UndoHistory::step_bytes(const Step& step)
{
    std::size_t bytes = deque_slot_bytes<Step>();
    if (step.delta.capacity() > 0)
        bytes += heap_bytes(step.delta.capacity());
    if (step.texts) {
        bytes += heap_bytes(sizeof(TextChange));
        for (std::size_t slot = 0; slot < LEVEL_TEXTS; ++slot)
            bytes += text_heap_bytes(step.texts->before[slot]) + text_heap_bytes(step.texts->after[slot]);
    }
    return bytes;
}

std::size_t UndoHistory::newest_step_bytes() const { return steps_.empty() ? 0 : step_bytes(steps_.back()); }

bool UndoHistory::record(const Level& level, const StepPlace& before, const StepPlace& after)
{
    if (in_group()) {
        group_last_ = after;
        return false;
    }
    if (same_level(level, seen_))
        return false;
    // A step has room for one number of the level (the stage count), its
    // stage records, its grid and LEVEL_TEXTS texts.
    using Fields = decltype(level_fields(level));
    static_assert(fields_of<decltype(Step::count_flip), Fields> == 1 && fields_of<StageRecords, Fields> == 1 &&
                      fields_of<Grid, Fields> == 1 && fields_of<Text, Fields> == LEVEL_TEXTS &&
                      std::tuple_size_v<Fields> == 3 + LEVEL_TEXTS,
                  "a step carries each field of Level, and only once");

    Step step;
    step.before = before;
    step.after = after;

    std::vector<std::uint8_t>& delta = scratch_;
    delta.clear();
    std::size_t text = 0;
    for_each_field_pair(level_fields(level), level_fields(seen_), [&](const auto& now, const auto& old) {
        using Field = std::remove_cvref_t<decltype(now)>;
        if constexpr (std::is_integral_v<Field>) {
            step.count_flip = static_cast<Field>(now ^ old);
        } else if constexpr (std::is_same_v<Field, StageRecords>) {
            for (int s = 0; s < MAX_STAGES; ++s) {
                if (same_stage(now[s], old[s]))
                    continue;
                step.stages_changed |= std::uint32_t{1} << s;
                for_each_field_pair(stage_fields(now[s]), stage_fields(old[s]),
                                    [&](auto n, auto o) { put_flip(delta, n, o); });
            }
        } else if constexpr (std::is_same_v<Field, Grid>) {
            put_grid_runs(delta, &now[0][0][0], &old[0][0][0]);
        } else {
            const std::size_t slot = text++;
            if (now != old) {
                if (!step.texts)
                    step.texts = std::make_unique<TextChange>();
                step.texts->changed[slot] = true;
                step.texts->before[slot] = old;
                step.texts->after[slot] = now;
            }
        }
    });
    step.delta_size = static_cast<std::uint32_t>(delta.size());

#if !SKYVANE_UNDO_UNPACKED
    if (delta.size() > PACK_THRESHOLD) {
        uLongf packed_size = compressBound(static_cast<uLong>(delta.size()));
        std::vector<std::uint8_t> packed(packed_size);
        if (compress2(packed.data(), &packed_size, delta.data(), static_cast<uLong>(delta.size()), 1) == Z_OK &&
            packed_size < delta.size()) {
            step.packed = true;
            step.delta.assign(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed_size));
        }
    }
#endif
    if (!step.packed)
        step.delta.assign(delta.begin(), delta.end());  // exactly as large as needed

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
#if SKYVANE_UNDO_UNPACKED
    return nullptr;  // nothing is packed where nothing can unpack it
#else
    scratch_.resize(step.delta_size);
    uLongf size = step.delta_size;
    // Bytes that do not unpack whole would XOR stale scratch into the level.
    if (uncompress(scratch_.data(), &size, step.delta.data(), static_cast<uLong>(step.delta.size())) != Z_OK ||
        size != step.delta_size)
        return nullptr;
    return &scratch_;
#endif
}

void UndoHistory::apply(const Step& step, const std::vector<std::uint8_t>& delta, Level& target, bool forward)
{
    const std::uint8_t* at = delta.data();
    const std::uint8_t* const end = at + delta.size();
    std::size_t text = 0;
    for_each_field(level_fields(target), [&](auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_integral_v<Field>) {
            field = static_cast<Field>(field ^ step.count_flip);
        } else if constexpr (std::is_same_v<Field, StageRecords>) {
            for (int s = 0; s < MAX_STAGES; ++s) {
                if ((step.stages_changed >> s & 1u) != 0)
                    for_each_field(stage_fields(field[s]), [&](auto& stage_field) { apply_flip(stage_field, at); });
            }
        } else if constexpr (std::is_same_v<Field, Grid>) {
            apply_grid_runs(&field[0][0][0], at, end);
            at = end;
        } else {
            const std::size_t slot = text++;
            if (step.texts && step.texts->changed[slot])
                field = forward ? step.texts->after[slot] : step.texts->before[slot];
        }
    });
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
