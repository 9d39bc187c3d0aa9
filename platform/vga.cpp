// vga.cpp -- display memory, the DAC and the input status register.
#include "platform/vga.h"

#include <algorithm>
#include <array>

#include "platform/host.h"

namespace {

// The division is done on integers, so a frame lasts 14,285 microseconds.
constexpr std::uint64_t FRAME_US = 1'000'000 / 70;
constexpr std::uint64_t RETRACE_US = 1'000;

// Reading and writing the DAC keep separate indices and components, so reading back a palette
// never moves the write position.
struct VgaCard {
    std::array<std::uint8_t, VGA_MEMORY_SIZE> memory{};
    std::array<std::uint8_t, VGA_DAC_SIZE> dac{};
    std::uint8_t write_index = 0;
    std::uint8_t read_index = 0;
    int write_component = 0;
    int read_component = 0;
    int mode = 0x03;
    bool recording = false;
    std::vector<VgaPortEvent> log;
};

VgaCard vga;

// Nothing is logged unless recording is on; when it is, the log keeps growing until
// vga_clear_port_log().
void record(std::uint16_t port, std::uint8_t value, bool is_write)
{
    if (vga.recording)
        vga.log.push_back({port, value, is_write});
}

}  // namespace

std::uint8_t* vga_display_memory() { return vga.memory.data(); }
const std::uint8_t* vga_dac() { return vga.dac.data(); }
int vga_mode() { return vga.mode; }

void vga_picture_argb(std::uint32_t* out)
{
    // The 256 colours are built once per call and each pixel is then a single lookup. Red goes to
    // bits 16..23, green to 8..15 and blue to 0..7. Worked example: v = 32 gives 128 | 2 = 130.
    std::array<std::uint32_t, 256> colours;
    for (int i = 0; i < 256; ++i) {
        std::uint32_t argb = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t v = vga.dac[i * 3 + c];
            argb |= ((v << 2) | (v >> 4)) << (16 - 8 * c);
        }
        colours[i] = argb;
    }
    // Eight pixels a step: the loop's own count and test cost as much as a lookup.
    static_assert(VGA_MEMORY_SIZE % 8 == 0);
    const std::uint8_t* in = vga.memory.data();
    for (int i = 0; i < VGA_MEMORY_SIZE; i += 8) {
        out[i + 0] = colours[in[i + 0]];
        out[i + 1] = colours[in[i + 1]];
        out[i + 2] = colours[in[i + 2]];
        out[i + 3] = colours[in[i + 3]];
        out[i + 4] = colours[in[i + 4]];
        out[i + 5] = colours[in[i + 5]];
        out[i + 6] = colours[in[i + 6]];
        out[i + 7] = colours[in[i + 7]];
    }
}

void vga_port_out(std::uint16_t port, std::uint8_t value)
{
    record(port, value, true);
    switch (port) {
    case VGA_DAC_WRITE_INDEX:
        vga.write_index = value;
        vga.write_component = 0;
        break;
    case VGA_DAC_READ_INDEX:
        vga.read_index = value;
        vga.read_component = 0;
        break;
    case VGA_DAC_DATA:
        // The DAC keeps 6 bits per intensity.
        vga.dac[vga.write_index * 3 + vga.write_component] = value & 0x3F;
        // After the blue byte the next entry starts. Because write_index is 8-bit, it wraps from
        // 255 to 0, so the offset never passes 767.
        if (++vga.write_component == 3) {
            vga.write_component = 0;
            ++vga.write_index;  // wraps at 256 like the card's register
        }
        break;
    default: break;
    }
}

std::uint8_t vga_port_in(std::uint16_t port)
{
    std::uint8_t value = 0xFF;
    switch (port) {
    case VGA_DAC_DATA:
        value = vga.dac[vga.read_index * 3 + vga.read_component];
        if (++vga.read_component == 3) {
            vga.read_component = 0;
            ++vga.read_index;
        }
        break;
    // Clock 15,000 gives 15,000 mod 14,285 = 715, which is below 1,000, so the retrace bit is set;
    // clock 20,000 gives 5,715, so it is clear.
    case VGA_INPUT_STATUS: value = (host_clock_us() % FRAME_US) < RETRACE_US ? VGA_RETRACE_BIT : 0; break;
    default: break;
    }
    // The event is recorded after the value is known, so the log shows what the program read.
    record(port, value, false);
    return value;
}

void vga_display_changed() { host_present(); }

void vga_set_mode(int mode)
{
    vga.mode = mode;
    // For any other mode only the number is stored, and display memory and the DAC keep their
    // contents.
    if (mode != 0x13)
        return;
    // Setting mode 0x13 clears display memory and loads the BIOS's default
    // colours: the sixteen text colours, then a grey ramp, the rest black.
    vga.memory.fill(0);
    vga.dac.fill(0);
    for (int i = 0; i < 16; ++i) {
        // Bit 3 adds 0x15 to all three components, and bits 2, 1 and 0 add 0x2A to red, green and
        // blue. Worked example: i = 9 gives red 0x15, green 0x15, blue 0x3F.
        const int intensity = (i & 8) ? 0x15 : 0;
        vga.dac[i * 3 + 0] = static_cast<std::uint8_t>(((i & 4) ? 0x2A : 0) + intensity);
        vga.dac[i * 3 + 1] = static_cast<std::uint8_t>(((i & 2) ? 0x2A : 0) + intensity);
        vga.dac[i * 3 + 2] = static_cast<std::uint8_t>(((i & 1) ? 0x2A : 0) + intensity);
    }
    // Entry 6 has red 0x2A, and its green is lowered from 0x2A to 0x15.
    vga.dac[6 * 3 + 1] = 0x15;  // brown, not dark yellow
    // Entries 16..31 form a grey ramp of i * 63 / 15, which gives 0, 4, 8, 12 ... 63.
    for (int i = 0; i < 16; ++i)
        std::fill_n(vga.dac.begin() + (16 + i) * 3, 3, static_cast<std::uint8_t>(i * 63 / 15));
}

void vga_reset() { vga = VgaCard{}; }

void vga_record_ports(bool on) { vga.recording = on; }
const std::vector<VgaPortEvent>& vga_port_log() { return vga.log; }
void vga_clear_port_log() { vga.log.clear(); }
