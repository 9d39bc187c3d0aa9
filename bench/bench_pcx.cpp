// PCX decoding of a 320 x 200 picture that Pillow wrote, against Pillow's own
// Image.open(...).load() of the same file timed in the same run by
// /usr/bin/python3. Goal: at least three times Pillow's speed. The benchmark
// also checks that both decoders give the same pixels.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "platform/host_headless.h"

namespace {

// Writes PICTURE.PCX (the tile sheet repeated over 320 x 200, saved by
// Pillow) and PICTURE.RAW (its pixels as Pillow reads them back), then prints
// the best microseconds of one Image.open(...).load() of the file.
constexpr const char* PILLOW_SCRIPT = R"(
import sys, timeit
from PIL import Image
tiles = Image.open("TILS.PCX")
tiles.load()
picture = Image.new("P", (320, 200))
picture.putpalette(tiles.getpalette())
for y in range(0, 200, tiles.height):
    for x in range(0, 320, tiles.width):
        picture.paste(tiles, (x, y))
picture.save("PICTURE.PCX")
with open("PICTURE.RAW", "wb") as raw:
    raw.write(Image.open("PICTURE.PCX").tobytes())
def once():
    Image.open("PICTURE.PCX").load()
runs = 200
print(min(timeit.repeat(once, number=runs, repeat=5)) / runs * 1e6)
)";

std::vector<std::uint8_t> file_bytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pillow's time per load in microseconds, or a negative number when Pillow
// could not be run.
double run_pillow()
{
    std::ofstream("pillow_pcx.py") << PILLOW_SCRIPT;
    std::FILE* pipe = ::popen("/usr/bin/python3 pillow_pcx.py", "r");
    if (pipe == nullptr)
        return -1;
    double microseconds = -1;
    if (std::fscanf(pipe, "%lf", &microseconds) != 1)
        microseconds = -1;
    return ::pclose(pipe) == 0 ? microseconds : -1;
}

bool block_matches(const std::uint8_t* block, const std::vector<std::uint8_t>& raw)
{
    if (block == nullptr || raw.size() != static_cast<std::size_t>(SCREEN_SIZE))
        return false;
    const int width = (block[0] | block[1] << 8) + 1;
    const int height = (block[2] | block[3] << 8) + 1;
    return width == SCREEN_WIDTH && height == SCREEN_HEIGHT && std::equal(raw.begin(), raw.end(), block + 4);
}

void BM_PcxDecodeOverPillow(benchmark::State& state)
{
    const BenchScratch scratch;
    const double pillow_us = run_pillow();
    if (pillow_us <= 0) {
        state.SkipWithError("Pillow could not write or time the picture");
        return;
    }
    std::uint8_t palette[PALETTE_SIZE];
    std::uint8_t* first = load_pcx_to_block("PICTURE.PCX", -1, palette, 0);
    const bool same = block_matches(first, file_bytes("PICTURE.RAW"));
    std::free(first);
    if (!same) {
        state.SkipWithError("our pixels differ from Pillow's");
        return;
    }
    double ours_us = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::uint8_t* block = load_pcx_to_block("PICTURE.PCX", -1, palette, 0);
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
BENCHMARK(BM_PcxDecodeOverPillow)->Unit(benchmark::kMicrosecond);

// The same file drawn onto the screen, as the editor loads its tile sheet.
void BM_PcxToScreen(benchmark::State& state)
{
    const BenchScratch scratch;
    if (run_pillow() <= 0) {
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
    for (auto _ : state)
        benchmark::DoNotOptimize(load_pcx_to_screen(0, 0, "PICTURE.PCX", -1));
}
BENCHMARK(BM_PcxToScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
