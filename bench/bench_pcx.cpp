// PCX decoding of 320 x 200 pictures that Pillow wrote, against Pillow's own
// Image.open(...).load() of the same file timed in the same run by
// /usr/bin/python3. Three kinds of content, since each exercises the run-length
// code differently: random pixels (nearly every code a lone pixel, a quarter
// of them two-byte runs of one), smooth gradients across and down (short and
// long runs) and tile art (the editor's tile sheet repeated). Goal: at least
// three times Pillow's speed on every one. Each benchmark first checks that
// both decoders give the same pixels and refuses to time ours otherwise.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "platform/host_headless.h"

namespace {

// pillow_pcx.py KIND writes KIND.PCX (a 320 x 200 picture of that kind, saved
// by Pillow) and KIND.RAW (its pixels as Pillow reads them back), then prints
// the best microseconds of one Image.open(...).load() of the file.
constexpr const char* PILLOW_SCRIPT = R"(
import random, sys, timeit
from PIL import Image
kind = sys.argv[1]
width, height = 320, 200
grey = [level for level in range(256) for _ in range(3)]
if kind == "tile_art":
    tiles = Image.open("TILS.PCX")
    tiles.load()
    picture = Image.new("P", (width, height))
    picture.putpalette(tiles.getpalette())
    for y in range(0, height, tiles.height):
        for x in range(0, width, tiles.width):
            picture.paste(tiles, (x, y))
else:
    if kind == "random_pixels":
        pixels = random.Random(86).randbytes(width * height)
        palette = list(random.Random(85).randbytes(768))
    elif kind == "gradient_across":
        pixels = bytes(x * 256 // width for y in range(height) for x in range(width))
        palette = grey
    elif kind == "gradient_down":
        pixels = bytes(y * 256 // height for y in range(height) for x in range(width))
        palette = grey
    else:
        sys.exit("unknown kind " + kind)
    picture = Image.frombytes("P", (width, height), pixels)
    picture.putpalette(palette)
picture.save(kind + ".PCX")
with open(kind + ".RAW", "wb") as raw:
    raw.write(Image.open(kind + ".PCX").tobytes())
def once():
    Image.open(kind + ".PCX").load()
runs = 200
print(min(timeit.repeat(once, number=runs, repeat=5)) / runs * 1e6)
)";

// Writes the picture of this kind and gives Pillow's time per load in
// microseconds, or a negative number when Pillow could not be run.
double run_pillow(const std::string& kind)
{
    if (!write_text("pillow_pcx.py", PILLOW_SCRIPT))
        return -1;
    std::FILE* pipe = ::popen(("/usr/bin/python3 pillow_pcx.py " + kind).c_str(), "r");
    if (pipe == nullptr)
        return -1;
    double microseconds = -1;
    if (std::fscanf(pipe, "%lf", &microseconds) != 1)
        microseconds = -1;
    return ::pclose(pipe) == 0 ? microseconds : -1;
}

bool block_matches(const std::uint8_t* block, const Bytes& raw)
{
    if (block == nullptr || raw.size() != static_cast<std::size_t>(SCREEN_SIZE))
        return false;
    const int width = (block[0] | block[1] << 8) + 1;
    const int height = (block[2] | block[3] << 8) + 1;
    return width == SCREEN_WIDTH && height == SCREEN_HEIGHT && std::equal(raw.begin(), raw.end(), block + 4);
}

void BM_PcxDecodeOverPillow(benchmark::State& state, const std::string& kind)
{
    const AssetScratch scratch("bench-pcx");
    const double pillow_us = run_pillow(kind);
    if (pillow_us <= 0) {
        state.SkipWithError("Pillow could not write or time the picture");
        return;
    }
    const std::string file = kind + ".PCX";
    std::uint8_t palette[PALETTE_SIZE];
    std::uint8_t* first = load_pcx_to_block(file.c_str(), -1, palette, 0);
    const bool same = block_matches(first, read_bytes(kind + ".RAW"));
    std::free(first);
    if (!same) {
        state.SkipWithError("our pixels differ from Pillow's");
        return;
    }
    double ours_us = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::uint8_t* block = load_pcx_to_block(file.c_str(), -1, palette, 0);
        benchmark::DoNotOptimize(block);
        std::free(block);
        ours_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    ours_us /= static_cast<double>(state.iterations());
    // Pillow's best against our mean, so the ratio errs on Pillow's side (goal: at least 3).
    state.counters["ours_us"] = ours_us;
    state.counters["pillow_us"] = pillow_us;
    state.counters["speedup"] = ours_us > 0 ? pillow_us / ours_us : 0;
}
BENCHMARK_CAPTURE(BM_PcxDecodeOverPillow, random_pixels, std::string("random_pixels"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PcxDecodeOverPillow, gradient_across, std::string("gradient_across"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PcxDecodeOverPillow, gradient_down, std::string("gradient_down"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PcxDecodeOverPillow, tile_art, std::string("tile_art"))->Unit(benchmark::kMicrosecond);

// The same files drawn onto the screen, as the editor loads its tile sheet.
void BM_PcxToScreen(benchmark::State& state, const std::string& kind)
{
    const AssetScratch scratch("bench-pcx");
    if (run_pillow(kind) <= 0) {
        state.SkipWithError("Pillow could not write the picture");
        return;
    }
    static const bool ready = [] {
        if (frame_buffer == nullptr) {
            headless_reset();
            init_graphics();
        }
        return true;
    }();
    (void)ready;
    const std::string file = kind + ".PCX";
    for (auto _ : state)
        benchmark::DoNotOptimize(load_pcx_to_screen(0, 0, file.c_str(), -1));
}
BENCHMARK_CAPTURE(BM_PcxToScreen, random_pixels, std::string("random_pixels"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PcxToScreen, tile_art, std::string("tile_art"))->Unit(benchmark::kMicrosecond);

}  // namespace
