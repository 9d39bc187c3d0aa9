// host_headless.cpp -- a machine without a screen: keys come from a queue,
// time is virtual and every presented picture is kept for inspection.
#include "platform/host_headless.h"

#include <cstring>
#include <deque>

#include "platform/keyboard.h"
#include "platform/vga.h"

namespace {

struct HeadlessHost {
    std::deque<HostKey> keys;
    std::vector<HeadlessFrame> frames;
    bool keep_all = false;
    bool capture = true;
    int presents = 0;
    int mode = 0x03;
    std::uint64_t clock = 0;
    std::uint64_t clock_step = 50;
};

HeadlessHost host;

}  // namespace

void host_video_mode(int mode) { host.mode = mode; }

void host_present()
{
    ++host.presents;
    if (!host.capture)
        return;
    if (!host.keep_all)
        host.frames.clear();
    HeadlessFrame& frame = host.frames.emplace_back();
    std::memcpy(frame.pixels.data(), vga_display_memory(), frame.pixels.size());
    std::memcpy(frame.dac.data(), vga_dac(), frame.dac.size());
}

std::uint64_t host_clock_us()
{
    host.clock += host.clock_step;
    return host.clock;
}

HostKey host_wait_key()
{
    if (host.keys.empty())
        return {0, 0, true};
    const HostKey key = host.keys.front();
    host.keys.pop_front();
    return key;
}

void headless_reset()
{
    host = HeadlessHost{};
    vga_reset();
    kbd_reset();
}

void headless_push_key(std::uint8_t ascii) { host.keys.push_back({ascii, 0, false}); }
void headless_push_extended(std::uint8_t scan) { host.keys.push_back({0, scan, false}); }
void headless_push_text(std::string_view text)
{
    for (const char c : text)
        headless_push_key(static_cast<std::uint8_t>(c));
}
std::size_t headless_keys_left() { return host.keys.size(); }

void headless_keep_all_frames(bool keep_all) { host.keep_all = keep_all; }
void headless_capture_frames(bool on) { host.capture = on; }
const std::vector<HeadlessFrame>& headless_frames() { return host.frames; }
int headless_present_count() { return host.presents; }
int headless_mode() { return host.mode; }
void headless_set_clock_step(std::uint64_t us) { host.clock_step = us; }
