// Fuzz target: F3 on an arbitrary project file, in a scratch folder. The load
// either refuses, says why and changes nothing, or gives a level within the
// model's bounds that F2 saves back to the very bytes it read (the reserved
// record and anything behind the last stage aside). The decoder, run on the
// bytes directly, agrees with the load, and says where and why it refused.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "editor/editing.h"
#include "editor/editor.h"
#include "editor/file_commands.h"
#include "fuzz/fuzz_support.h"
#include "level/level_format.h"
#include "platform/host_headless.h"

namespace {

// What fits the editor's bottom line beside a few words of its own.
constexpr std::size_t MAX_REASON_LENGTH = 30;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "project file: %s\n", what);
    std::abort();
}

void write_file(const char* path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        fail("cannot write the scratch file");
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        fail("cannot write the scratch file");
    std::fclose(file);
}

Bytes read_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A model unlike the fresh one, so that a load which touches too much shows:
// every stage and every cell holds something of its own.
void fill_model(Editor& editor)
{
    Level& level = editor.level;
    level = Level{};
    editor.state = EditorState{};
    level.stage_count = 7;
    level.title = "OLD TITLE";
    level.author = "OLD AUTHOR";
    for (int s = 0; s < MAX_STAGES; ++s) {
        level.stages[s] = Stage{static_cast<std::uint8_t>(16 + 5 * s), static_cast<std::int16_t>(s * 3),
                                static_cast<std::int16_t>(s % 3)};
        for (int c = 0; c < GRID_COLUMNS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r)
                level.grid[s][c][r] = static_cast<TileCode>(s * 31 + c * 7 + r);
    }
    editor.state.current_stage = 4;
    editor.state.cursor_column = 40;
    editor.state.scroll_column = 30;
    editor.state.cursor_row = 5;
}

// What a load may change: the count, the texts, and stages 0..N-1 up to their
// new widths. The cursors stay; the current stage becomes 0.
void check_untouched_parts(const Editor& editor, const Level& before, const EditorState& state_before)
{
    const Level& level = editor.level;
    for (int s = level.stage_count; s < MAX_STAGES; ++s) {
        if (level.stages[s] != before.stages[s] || level.grid[s] != before.grid[s])
            fail("a stage behind the loaded ones changed");
    }
    for (int s = 0; s < level.stage_count; ++s)
        for (int c = level.stages[s].width; c < GRID_COLUMNS; ++c)
            if (level.grid[s][c] != before.grid[s][c])
                fail("a column behind a loaded stage's width changed");
    for (int s = MAX_STAGES; s < STAGE_SLOTS; ++s)
        if (level.grid[s] != before.grid[s])
            fail("the spare slot changed");
    EditorState expected = state_before;
    expected.current_stage = 0;
    if (editor.state != expected)
        fail("the cursors changed");
}

// The offsets of the bytes that steer the loader, found by walking the file as
// it would: the stage count, the two terminators, and each stage's width and
// time-and-task byte, as far as the file reaches.
std::vector<std::size_t> field_offsets(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::size_t> fields;
    if (size == 0)
        return fields;
    fields.push_back(0);
    std::size_t at = 1;
    for (int text = 0; text < 2; ++text) {
        while (at < size && data[at] != 0)
            ++at;
        if (at >= size)
            return fields;
        fields.push_back(at++);
    }
    at += sizeof RESERVED_RECORD;
    for (int stage = 0; stage < data[0] && at + 1 < size; ++stage) {
        fields.push_back(at);
        fields.push_back(at + 1);
        at += 2 + 8 * static_cast<std::size_t>(data[at]);
    }
    return fields;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

// Half the time a byte-level mutation; otherwise one field set to a value at
// or next to a limit of the model, so that off-by-one limits get tried at
// the right place, sometimes with eight bytes more or less behind it.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed)
{
    std::minstd_rand random(seed);
    const std::vector<std::size_t> fields = field_offsets(data, size);
    if (fields.empty() || random() % 2 == 0)
        return LLVMFuzzerMutate(data, size, max_size);
    static constexpr std::uint8_t LIMITS[] = {0,  1,   2,   15,  16,  17,  19,  20,  21,  63,  64,
                                              99, 100, 111, 112, 113, 127, 128, 129, 191, 192, 255};
    const std::size_t field = fields[random() % fields.size()];
    data[field] = LIMITS[random() % std::size(LIMITS)];
    switch (random() % 4) {
    case 0: return std::min(size + 8, max_size);  // the bytes behind keep what they held
    case 1: return size >= 8 ? size - 8 : size;
    default: return size;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Editor& editor = fuzz_begin_input();
    const Level& level = editor.level;
    fill_model(editor);
    write_file("IN.OBJ", data, size);

    static Level before;
    before = level;
    const EditorState state_before = editor.state;

    // The input lies in a buffer of exactly its size, so that a read past its
    // end shows under the address sanitizer.
    const DecodedProject decoded = decode_project(std::span(data, size));
    if (!decoded.project) {
        const DecodeError& error = decoded.error;
        if (error.offset > size)
            fail("the decoder's fault lies past the end of the bytes");
        if (error.reason.empty() || error.reason.size() > MAX_REASON_LENGTH)
            fail("the decoder's reason is empty or too long for a status line");
        if (error.found.empty() || error.expected.empty())
            fail("the decoder does not say what it found and expected");
    } else if (decoded.project->size > size) {
        fail("the decoder took more bytes than there are");
    }

    fuzz_push_name("IN");
    const std::optional<Result<void>> loaded = load_level(editor);
    if (!loaded)
        fail("the name prompt did not see its Enter");
    if (headless_keys_left() != 0)
        fail("the name prompt left keys unread");

    if (loaded->ok() != decoded.project.has_value())
        fail("the load and the decoder disagree");
    if (!loaded->ok()) {
        if (loaded->why().empty())
            fail("a refused load does not say why");
        if (level != before || editor.state != state_before)
            fail("a refused load changed the model");
        return 0;
    }

    fuzz_check_bounds(editor, "after a load");
    check_untouched_parts(editor, before, state_before);

    fuzz_push_name("OUT");
    const std::optional<Result<void>> saved_result = save_level(editor);
    if (!saved_result || !saved_result->ok())
        fail("saving the loaded level failed");
    const Bytes saved = read_file("OUT.OBJ");
    if (saved.size() > size)
        fail("the saved file is longer than the one loaded");
    if (saved != encode_project(level))
        fail("the saved file is not the encoded level");
    if (saved.size() != decoded.project->size)
        fail("the saved file is not as long as the part the decoder read");

    // The reserved record lies behind the two texts and their terminators.
    if (!level.title || !level.author)
        fail("a loaded level has no title or author");
    const std::size_t reserved_at = 3 + level.title->size() + level.author->size();
    if (saved.size() < reserved_at + sizeof RESERVED_RECORD ||
        !std::equal(std::begin(RESERVED_RECORD), std::end(RESERVED_RECORD), saved.begin() + reserved_at))
        fail("the saved head has no reserved record where it belongs");
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const bool reserved = i >= reserved_at && i < reserved_at + sizeof RESERVED_RECORD;
        if (!reserved && saved[i] != data[i])
            fail("the saved file differs from the bytes the load accepted");
    }
    return 0;
}
