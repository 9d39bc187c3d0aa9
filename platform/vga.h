// vga.h -- the emulated VGA card of the PC the editor was written for.
//
// gfx/ is the only caller of the port and memory functions: flip() copies the
// frame buffer into vga_display_memory() and then calls vga_display_changed();
// the palette code talks to the DAC through vga_port_out()/vga_port_in().
// The host (host_sdl.cpp or host_headless.cpp) reads vga_display_memory() and
// vga_dac() to put the picture on screen.
#pragma once

#include <cstdint>
#include <vector>

constexpr int VGA_WIDTH = 320;
constexpr int VGA_HEIGHT = 200;
constexpr int VGA_MEMORY_SIZE = VGA_WIDTH * VGA_HEIGHT;
constexpr int VGA_DAC_SIZE = 768;

constexpr std::uint16_t VGA_DAC_READ_INDEX = 0x3C7;
constexpr std::uint16_t VGA_DAC_WRITE_INDEX = 0x3C8;
constexpr std::uint16_t VGA_DAC_DATA = 0x3C9;
constexpr std::uint16_t VGA_INPUT_STATUS = 0x3DA;
constexpr std::uint8_t VGA_RETRACE_BIT = 0x08;

// 64,000 bytes at what was segment 0xA000: pixel (x, y) is byte y * 320 + x.
std::uint8_t* vga_display_memory();

// The 256 DAC entries, red, green, blue, each 0..63 as the DAC holds them.
const std::uint8_t* vga_dac();

// The picture as the monitor shows it: the 64,000 pixels of display memory
// through the DAC, as 0xAARRGGBB with alpha 0xFF and each 6-bit intensity
// spread over 8 bits (v << 2 | v >> 4, so 63 is full white). The hosts call
// it to paint; out holds VGA_MEMORY_SIZE words.
void vga_picture_argb(std::uint32_t* out);

// I/O ports 0x3C7, 0x3C8, 0x3C9 and 0x3DA; other ports read 0xFF and ignore writes.
// The DAC index advances after every third data byte, as on the real card.
// Bit 3 of 0x3DA follows the host clock: about 70 frames a second, the retrace
// being the first 1,000 microseconds of each frame.
void vga_port_out(std::uint16_t port, std::uint8_t value);
std::uint8_t vga_port_in(std::uint16_t port);

// Called after display memory was written (flip): the host shows it.
void vga_display_changed();

// The video mode the BIOS last set (0x03 at power-on).
int vga_mode();
void vga_set_mode(int mode);  // bios_video() only

// Power-on state: display memory 0, DAC all black, mode 0x03, no port log.
// For tests that want a fresh machine.
void vga_reset();

// Port traffic, for tests that count DAC writes and retrace polls.
struct VgaPortEvent {
    std::uint16_t port;
    std::uint8_t value;
    bool is_write;
};
void vga_record_ports(bool on);
const std::vector<VgaPortEvent>& vga_port_log();
void vga_clear_port_log();
