// host_headless.h -- controls of the headless host, for tests and the
// headless runner. Only programs linked with host_headless.cpp may include it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

// One presented picture: display memory and the DAC at the moment of host_present().
struct HeadlessFrame {
    std::array<std::uint8_t, 64000> pixels;
    std::array<std::uint8_t, 768> dac;
};

// Start over: empty input queue, no frames, no title, clock at 0, mode 0x03,
// fresh VGA, keyboard and mouse driver.
void headless_reset();

// Input to deliver, keys and mouse events in one queue, in order. An ordinary
// key is its character code; an extended key is given as its scan code with
// headless_push_extended(). Mouse positions are picture pixels.
void headless_push_key(std::uint8_t ascii);
void headless_push_extended(std::uint8_t scan);
void headless_push_text(std::string_view text);
void headless_push_mouse(const HostMouse& mouse);
void headless_push_event(const HostEvent& event);
// Input events (keys and mouse) not yet delivered.
std::size_t headless_keys_left();

// The window title last set with host_set_title(); empty until one is set.
const std::string& headless_title();

// Frames: by default only the last one is kept; keep_all keeps every one.
void headless_keep_all_frames(bool keep_all);
// Off: presents are still counted but no frame is copied, as a window host
// that paints straight from display memory (the benchmarks). On by default.
void headless_capture_frames(bool on);
const std::vector<HeadlessFrame>& headless_frames();
int headless_present_count();
int headless_mode();

// Virtual clock: microseconds added at every host_clock_us() read.
void headless_set_clock_step(std::uint64_t us);
