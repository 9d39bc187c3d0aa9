// frame_buffer.cpp -- the off-screen picture, the clip rectangle, single pixels
// and the mode switches.
#include "gfx/frame_buffer.h"

#include <cstdint>
#include <cstring>

#include "platform/bios.h"
#include "platform/far_memory.h"
#include "platform/vga.h"

std::uint8_t* frame_buffer = nullptr;
ClipRect clip_rect = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};

namespace {

// The buffer starts on the first paragraph boundary strictly above the block,
// so the request carries one paragraph more than the picture needs.
constexpr std::size_t PARAGRAPH = 16;
constexpr std::size_t FRAME_REQUEST = SCREEN_SIZE + PARAGRAPH;

}  // namespace

GraphicsStart init_graphics()
{
    auto* block = static_cast<std::uint8_t*>(far_alloc(FRAME_REQUEST));
    if (block == nullptr)
        return GraphicsStart::NoMemory;
    clip_rect = {0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    frame_buffer = block + (PARAGRAPH - address % PARAGRAPH);
    std::memset(frame_buffer, 0, SCREEN_SIZE);
    if (bios_video(0x0013) == BIOS_MODE_NOT_SHOWN)
        return GraphicsStart::NoDisplay;
    return GraphicsStart::Ready;
}

void set_clip(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    clip_rect.x1 = x1 < 0 ? std::int16_t{0} : x1;
    clip_rect.y1 = y1 < 0 ? std::int16_t{0} : y1;
    clip_rect.x2 = x2 > SCREEN_WIDTH - 1 ? std::int16_t{SCREEN_WIDTH - 1} : x2;
    clip_rect.y2 = y2 > SCREEN_HEIGHT - 1 ? std::int16_t{SCREEN_HEIGHT - 1} : y2;
}

void put_pixel(std::uint8_t colour, std::int16_t x, std::int16_t y)
{
    if (x < clip_rect.x1 || x > clip_rect.x2 || y < clip_rect.y1 || y > clip_rect.y2)
        return;
    frame_buffer[y * 256 + y * 64 + x] = colour;
}

// No clip test; an offset outside the buffer reads 0 instead of stray memory.
std::uint8_t get_pixel(std::int16_t x, std::int16_t y)
{
    const int offset = y * 256 + y * 64 + x;
    return offset >= 0 && offset < SCREEN_SIZE ? frame_buffer[offset] : 0;
}

void clear_buffer(std::uint8_t colour) { std::memset(frame_buffer, colour, SCREEN_SIZE); }

void flip()
{
    std::memcpy(vga_display_memory(), frame_buffer, SCREEN_SIZE);
    vga_display_changed();
}

int vga_present() { return (bios_video(0x1A00) & 0xFF) == 0x1A ? 1 : 0; }

void text_mode() { bios_video(0x0003); }
