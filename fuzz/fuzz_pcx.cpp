// Fuzz target: the PCX readers on arbitrary files, single pictures and archives,
// at positions inside and outside the screen.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "platform/host_headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        headless_reset();
        init_graphics();
        return true;
    }();
    (void)ready;
    static const std::string path = "/tmp/skyvane_fuzz_pcx_" + std::to_string(getpid()) + ".pcx";

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // The first byte picks the clip rectangle, so clipping is fuzzed as well.
    const int choice = size > 0 ? data[0] : 0;
    if (choice & 1)
        set_clip(static_cast<std::int16_t>(choice - 128), 3, 200, static_cast<std::int16_t>(choice));
    else
        set_clip(0, 0, 319, 199);

    static const std::int16_t positions[][2] = {{0, 0}, {-7, -300}, {310, 195}, {-32768, 32767}};
    for (const auto& p : positions)
        load_pcx_to_screen(p[0], p[1], path.c_str(), -1);
    load_pcx_to_screen(5, 5, path.c_str(), static_cast<std::int16_t>(choice % 3));

    std::uint8_t palette[PALETTE_SIZE];
    for (const std::int16_t picture : {std::int16_t{-1}, std::int16_t{0}, std::int16_t{1}}) {
        std::uint8_t* block = load_pcx_to_block(path.c_str(), picture, palette, picture == 0);
        std::free(block);
    }
    return 0;
}
