// shapes.h -- lines, rectangles, image blocks and small integer helpers.
//
// A Block is caller memory: two little-endian signed 16-bit words, width - 1
// and height - 1, then width * height pixel bytes row by row. An 8 x 8 tile
// needs 68 bytes.
//
// Clipped (through put_pixel): draw_line, draw_rect, draw_sprite_clipped.
// Unclipped (the caller keeps them inside 320 x 200): fill_rect, put_block,
// grab_block, regrab_block, draw_sprite_unclipped.
#pragma once

#include <cstdint>

void draw_line(std::uint8_t colour, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void draw_rect(std::uint8_t colour, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void fill_rect(std::uint8_t colour, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

void put_block(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void grab_block(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t* block);
void regrab_block(std::int16_t x, std::int16_t y, const std::uint8_t* size_block, std::uint8_t* block);
void draw_sprite_clipped(std::int16_t x, std::int16_t y, const std::uint8_t* block);
void draw_sprite_unclipped(std::int16_t x, std::int16_t y, const std::uint8_t* block);

// Source first, destination second; lowest address upward.
void copy_bytes(const void* source, void* destination, std::uint16_t count);
void copy_words(const void* source, void* destination, std::uint16_t count);
void set_word_bytes(std::uint16_t* word, std::uint8_t low, std::uint8_t high);
std::uint8_t low_byte(std::uint16_t value);
std::uint8_t high_byte(std::uint16_t value);
void swap_int(std::int16_t* a, std::int16_t* b);
std::int16_t abs_int(std::int16_t value);  // abs_int(-32768) is -32768
// An int wrapped to a signed 16-bit value, as 16-bit arithmetic left it.
std::int16_t wrap16(int value);
int boxes_overlap(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, const std::int16_t* size);
