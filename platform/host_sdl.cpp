// host_sdl.cpp -- placeholder until the window host is written.
#include "platform/host.h"
void host_video_mode(int) {}
void host_present() {}
std::uint64_t host_clock_us() { return 0; }
HostKey host_wait_key() { return {0, 0, true}; }
