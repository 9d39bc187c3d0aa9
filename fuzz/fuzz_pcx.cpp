// Fuzz target: the PCX readers on arbitrary files, single pictures and archives,
// at positions inside and outside the screen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "fuzz/fuzz_graphics.h"
#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "platform/host_headless.h"

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "pcx: %s\n", what);
    std::abort();
}

// The screen reader draws through the clip: nothing outside it may change.
void screen_within_clip(std::int16_t x, std::int16_t y, const char* path, std::int16_t picture)
{
    static std::uint8_t before[SCREEN_SIZE];
    std::memcpy(before, frame_buffer, SCREEN_SIZE);
    load_pcx_to_screen(x, y, path, picture);
    for (int py = 0; py < SCREEN_HEIGHT; ++py)
        for (int px = 0; px < SCREEN_WIDTH; ++px) {
            const bool inside = px >= clip_rect.x1 && px <= clip_rect.x2 && py >= clip_rect.y1 && py <= clip_rect.y2;
            if (!inside && frame_buffer[py * SCREEN_WIDTH + px] != before[py * SCREEN_WIDTH + px])
                fail("the screen reader drew outside the clip rectangle");
        }
}

// Both readers decode alike: a picture the block reader took, drawn at the
// top-left of an unclipped screen, shows the block's pixels where it fits.
void same_as_screen(const std::uint8_t* block, const char* path)
{
    if (block == nullptr)
        return;
    const ClipRect clip = clip_rect;
    set_clip(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    if (load_pcx_to_screen(0, 0, path, -1) != 0)
        fail("the screen reader refused a picture the block reader took");
    const int width = (block[0] | block[1] << 8) + 1;
    const int height = (block[2] | block[3] << 8) + 1;
    for (int py = 0; py < std::min(height, SCREEN_HEIGHT); ++py)
        for (int px = 0; px < std::min(width, SCREEN_WIDTH); ++px)
            if (frame_buffer[py * SCREEN_WIDTH + px] != block[4 + py * width + px])
                fail("the screen and block readers decoded different pixels");
    set_clip(clip.x1, clip.y1, clip.x2, clip.y2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_start_graphics();
    // One scratch file per process, removed when the process ends.
    static const struct ScratchFile {
        std::string path = (std::filesystem::temp_directory_path() /
                            ("skyvane-fuzz-pcx-" + std::to_string(getpid()) + ".pcx"))
                               .string();
        ~ScratchFile() { std::remove(path.c_str()); }
    } scratch;
    const std::string& path = scratch.path;

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // The last byte (a palette byte, which no decoding depends on) picks the
    // clip: the whole screen, a wide band, or a small window that cuts
    // through small pictures drawn near the top-left corner.
    const int choice = size > 0 ? data[size - 1] : 0;
    if (choice % 3 == 1)
        set_clip(static_cast<std::int16_t>(choice - 128), 3, 200, static_cast<std::int16_t>(choice));
    else if (choice % 3 == 2)
        set_clip(static_cast<std::int16_t>(choice % 7), static_cast<std::int16_t>(choice % 5),
                 static_cast<std::int16_t>(10 + choice % 13), static_cast<std::int16_t>(4 + choice % 9));
    else
        set_clip(0, 0, 319, 199);

    static const std::int16_t positions[][2] = {{0, 0}, {-7, -300}, {310, 195}, {-32768, 32767}};
    for (const auto& p : positions)
        screen_within_clip(p[0], p[1], path.c_str(), -1);
    screen_within_clip(5, 5, path.c_str(), static_cast<std::int16_t>(choice % 3));

    std::uint8_t palette[PALETTE_SIZE];
    for (const std::int16_t picture : {std::int16_t{-1}, std::int16_t{0}, std::int16_t{1}}) {
        std::uint8_t* block = load_pcx_to_block(path.c_str(), picture, palette, picture == 0);
        if (picture == -1)
            same_as_screen(block, path.c_str());
        std::free(block);
    }
    return 0;
}
