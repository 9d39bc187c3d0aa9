// frame_buffer.h -- the off-screen picture, its clip rectangle and single pixels.
//
// Everything draws into the one 320 x 200 frame_buffer of palette indices;
// flip() copies it to display memory in one piece. Only put_pixel() clips, and
// everything drawn through it (lines, outlines, clipped sprites, glyphs) is
// clipped pixel by pixel against clip_rect; the PCX screen reader cuts each of
// its rows to the same rectangle.
// Call init_graphics() once, before anything else of the library.
#pragma once

#include <cstdint>

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 200;
constexpr int SCREEN_SIZE = SCREEN_WIDTH * SCREEN_HEIGHT;

// Inclusive edges: a pixel is inside when x1 <= x <= x2 and y1 <= y <= y2.
// x1 > x2 or y1 > y2 is allowed and simply empty.
struct ClipRect {
    std::int16_t x1, y1, x2, y2;
};

// Pixel (x, y) is frame_buffer[y * 320 + x]. Null until init_graphics().
extern std::uint8_t* frame_buffer;
extern ClipRect clip_rect;

// How init_graphics() went. The library prints nothing: the program says
// why (NO_FRAME_BUFFER_MEMORY_LINE, or the host's own line) and ends.
enum class GraphicsStart {
    Ready,
    NoMemory,   // no far memory for the buffer; the display is left as it was
    NoDisplay,  // the machine cannot show mode 0x13 (no window)
};
constexpr const char* NO_FRAME_BUFFER_MEMORY_LINE = "Not enough memory for doublebuffer\n";

// Takes the frame buffer from far memory, resets the clip rectangle to the
// whole screen, clears the buffer to 0 and switches to mode 0x13.
GraphicsStart init_graphics();

// x1 and y1 below 0 become 0, x2 above 319 becomes 319, y2 above 199 becomes 199.
void set_clip(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

void put_pixel(std::uint8_t colour, std::int16_t x, std::int16_t y);  // clipped
std::uint8_t get_pixel(std::int16_t x, std::int16_t y);               // unchecked
void clear_buffer(std::uint8_t colour);
void flip();        // frame buffer -> display memory; does not wait for retrace
int vga_present();  // 1 when the video BIOS reports a VGA
void text_mode();   // back to 80 x 25 text
