// host_headless.cpp -- a machine without a screen: input comes from a queue,
// time is virtual and every presented picture is kept for inspection.
#include "platform/host_headless.h"

#include <cstring>
#include <deque>

#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/vga.h"

namespace {

// Every control below and every host_ call share this one state; headless_reset() puts back these
// defaults.
struct HeadlessHost {
    std::deque<HostEvent> input;
    std::vector<HeadlessFrame> frames;
    std::string title;
    bool keep_all = false;
    bool capture = true;
    int presents = 0;
    int mode = 0x03;
    std::uint64_t clock = 0;
    std::uint64_t clock_step = 50;
};

HeadlessHost host;

}  // namespace

bool host_video_mode(int mode)
{
    host.mode = mode;
    return true;
}

std::string host_video_failure() { return ""; }

void host_present()
{
    ++host.presents;
    if (!host.capture)
        return;
    // Without keep_all the vector is emptied first, so it holds just the newest frame.
    if (!host.keep_all)
        host.frames.clear();
    HeadlessFrame& frame = host.frames.emplace_back();
    // Copies 64000 bytes of display memory and the 768-byte DAC, so later drawing leaves this
    // frame unchanged.
    std::memcpy(frame.pixels.data(), vga_display_memory(), frame.pixels.size());
    std::memcpy(frame.dac.data(), vga_dac(), frame.dac.size());
}

void host_set_title(const char* title) { host.title = title; }

std::uint64_t host_clock_us()
{
    // Time moves only when read: with the default step of 50, the first read gives 50 and the
    // second 100.
    host.clock += host.clock_step;
    return host.clock;
}

HostEvent host_wait_event()
{
    // An empty queue reports the window closed, so a run ends once its scripted input is used up.
    if (host.input.empty())
        return {HostInput::closed, NO_KEY, {}};
    const HostEvent event = host.input.front();
    host.input.pop_front();
    return event;
}

void headless_reset()
{
    // Also puts the clock step back to 50 and turns capture on again.
    host = HeadlessHost{};
    vga_reset();
    kbd_reset();
    mouse_reset();
}

void headless_push_event(const HostEvent& event) { host.input.push_back(event); }
void headless_push_key(std::uint8_t ascii) { headless_push_event({HostInput::key, ordinary_key(ascii), {}}); }
void headless_push_extended(std::uint8_t scan) { headless_push_event({HostInput::key, extended_key(scan), {}}); }
void headless_push_text(std::string_view text)
{
    for (const char c : text)
        headless_push_key(static_cast<std::uint8_t>(c));
}
void headless_push_mouse(const HostMouse& mouse) { headless_push_event({HostInput::mouse, NO_KEY, mouse}); }
// Counts queued mouse events as well as keys.
std::size_t headless_keys_left() { return host.input.size(); }

const std::string& headless_title() { return host.title; }

void headless_keep_all_frames(bool keep_all) { host.keep_all = keep_all; }
void headless_capture_frames(bool on) { host.capture = on; }
const std::vector<HeadlessFrame>& headless_frames() { return host.frames; }
int headless_present_count() { return host.presents; }
int headless_mode() { return host.mode; }
void headless_set_clock_step(std::uint64_t us) { host.clock_step = us; }
